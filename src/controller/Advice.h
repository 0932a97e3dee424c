#pragma once

#include <string>
#include <vector>

// How every box that advises is laid out, lines separated by CR: its fixed first lines, the
// path on a line of its own, what happened and what palkeep looked at, then "What you can do:"
// and the ways out, one a line.
namespace palkeep {

// At start, palkeep starts again once the cause is mended; after a failed save, it SAVEs again.
enum class Moment { Start, Save };

// What a box says below its first lines: what happened and what palkeep looked at, a line
// each, then the ways out.
struct Advice {
    std::vector<std::string> said;
    std::vector<std::string> ways;

    Advice& operator+=(const Advice& more)
    {
        said.insert(said.end(), more.said.begin(), more.said.end());
        ways.insert(ways.end(), more.ways.begin(), more.ways.end());
        return *this;
    }
};

// A box: its first lines, then the advice laid out.
std::string laidOut(std::string head, const Advice& advice);

// The way that ends most advice: "start Palkeep again" or "SAVE again".
std::string again(Moment moment);

} // namespace palkeep

#include "controller/Advice.h"

namespace palkeep {

namespace {

// The ways out of a failure, one a line, as every box that advises ends.
std::string whatYouCanDo(const std::vector<std::string>& ways)
{
    std::string text = "What you can do:";
    for (const std::string& way : ways)
        text += "\r- " + way;
    return text;
}

} // namespace

// A box: its first lines, then the advice laid out, lines separated by CR.
std::string laidOut(std::string head, const Advice& advice)
{
    const auto line = [&head](const std::string& text) {
        if (!text.empty())
            head += (head.empty() ? "" : "\r") + text;
    };
    for (const std::string& text : advice.said)
        line(text);
    if (!advice.ways.empty())
        line(whatYouCanDo(advice.ways));
    return head;
}

std::string again(Moment moment)
{
    return moment == Moment::Start ? "start Palkeep again" : "SAVE again";
}

} // namespace palkeep

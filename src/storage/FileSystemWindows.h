#pragma once

#include <string>
#include <vector>

// What only the Windows file layer offers its tests.
namespace palkeep::fs::testing {

// The next scratch names end in these, in order, before random ones are drawn again: a test
// can make a name clash with a file that is already there.
void useScratchSuffixes(std::vector<std::string> suffixes);

} // namespace palkeep::fs::testing

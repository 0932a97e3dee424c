#pragma once

#include <string>

namespace palkeep {

// The console's help text laid out for a message box, which wraps lines itself in a
// proportional font: each usage line and each option on a line of its own as
// "OPTION – what it does", the console's hard line breaks inside a sentence undone, no
// columns aligned with spaces, the blank lines between paragraphs kept.
std::string helpBoxText(const std::string& consoleHelp);

} // namespace palkeep

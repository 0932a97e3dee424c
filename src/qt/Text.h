#pragma once

#include <QString>

#include <string_view>

namespace palkeep::qt {

// A name from the friends file (Windows-1252 bytes) as the characters it stands for, cut
// after maxChars characters with an ellipsis: a list row or a message cannot lay out
// millions of characters in reasonable time.
QString fromFileText(std::string_view bytes, std::size_t maxChars);

} // namespace palkeep::qt

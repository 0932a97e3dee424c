#pragma once

#include <QString>

#include <string_view>

namespace palkeep::qt {

// A name from the friends file (Windows-1252 bytes) as the characters it stands for, cut
// after maxChars characters with an ellipsis: a list row or a message cannot lay out
// millions of characters in reasonable time.
QString fromFileText(std::string_view bytes, std::size_t maxChars);

// The most characters of a name a message shows.
constexpr int longestNameInMessages = 64;

// The name as a message shows it: one longer than longestNameInMessages characters is cut
// with an ellipsis. A character here is what the reader sees as one, so the cut never
// splits a surrogate pair or a letter from its accents.
QString nameForMessage(const QString& name);

// The first character the friends file's code page cannot hold (with its accents), or
// an empty text when it can hold them all.
QString firstCharacterOutsideCodePage(const QString& text);

} // namespace palkeep::qt

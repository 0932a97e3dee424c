/*
 * Converts between the friends file's single-byte code page and Qt text, and shortens names for
 * display. On the file side a length is counted in bytes, each of which is one character. On the
 * display side it is counted in grapheme clusters.
 */
#include "qt/Text.h"

#include "friends/Cp1252.h"

#include <QTextBoundaryFinder>

namespace palkeep::qt {

QString fromFileText(std::string_view bytes, std::size_t maxChars)
{
    // substr clamps the count, so a maxChars beyond the length keeps every byte. For example, 10
    // bytes with maxChars 4 give 4 characters plus an ellipsis.
    const std::string_view shown = bytes.substr(0, maxChars);
    QString text(static_cast<qsizetype>(shown.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : shown)
        *out++ = QChar(cp1252::toUnicode(static_cast<unsigned char>(byte)));
    if (shown.size() < bytes.size())
        text += QChar(0x2026);
    return text;
}

QString nameForMessage(const QString& name)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype keep = 0; // where the cut goes if there is one: after one character fewer, for the ellipsis
    while (characters.toNextBoundary() != -1) {
        ++count;
        // With the limit of 64, keep is the end of the 63rd character. Reaching a 65th character
        // returns those 63 plus the ellipsis, which makes 64. A name of exactly 64 characters
        // comes back whole.
        if (count == longestNameInMessages - 1)
            keep = characters.position();
        if (count > longestNameInMessages)
            return name.left(keep) + QChar(0x2026);
    }
    return name;
}

QString firstCharacterOutsideCodePage(const QString& text)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each pass covers one character, from start to end. Any UTF-16 unit in it that the code page
    // cannot map returns the whole character, accents included.
    for (qsizetype end = characters.toNextBoundary(); end != -1; start = end, end = characters.toNextBoundary()) {
        for (qsizetype i = start; i < end; ++i) {
            if (!cp1252::fromUnicode(text.at(i).unicode()))
                return text.mid(start, end - start);
        }
    }
    return {};
}

} // namespace palkeep::qt

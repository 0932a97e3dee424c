/*
 * Turns Windows-1252 bytes into a QString, one character per byte; the second overload cuts longer
 * text short.
 */
#include "ui/Text.h"

#include "friends/Cp1252.h"

namespace palkeep::ui {

QString fromFileText(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(cp1252::toUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QString fromFileText(std::string_view bytes, std::size_t maxChars)
{
    if (bytes.size() <= maxChars)
        return fromFileText(bytes);
    // Cut at maxChars bytes with an ellipsis added: for maxChars 3, "Friend" becomes "Fri…".
    return fromFileText(bytes.substr(0, maxChars)) + QChar(0x2026);
}

} // namespace palkeep::ui

#include "qt/Text.h"

#include "friends/Cp1252.h"

namespace palkeep::qt {

QString fromFileText(std::string_view bytes, std::size_t maxChars)
{
    const std::string_view shown = bytes.substr(0, maxChars);
    QString text(static_cast<qsizetype>(shown.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : shown)
        *out++ = QChar(cp1252::toUnicode(static_cast<unsigned char>(byte)));
    if (shown.size() < bytes.size())
        text += QChar(0x2026);
    return text;
}

} // namespace palkeep::qt

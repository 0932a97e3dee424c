/*
 * Breaks tooltip text into lines that fit over a widget's screen. The width comes from the
 * screen's free area less the tooltip label's margins. layout::lineStarts then chooses break
 * offsets, measuring the text in the tooltip font. A newline is inserted at each of those offsets.
 */
#include "qt/ToolTip.h"

#include "layout/TextFit.h"

#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include <climits>
#include <functional>
#include <string_view>

namespace palkeep::qt {

int toolTipTextWidth(const QWidget* over)
{
    const QScreen* screen = over->screen();
    // Without a screen, a huge width stands in as practically no limit. Dividing by four keeps the
    // arithmetic clear of overflow.
    const int area = screen ? screen->availableGeometry().width() : INT_MAX / 4;
    // A tooltip's label keeps a margin of 1 and its frame's width on each side.
    const int margin = 1 + over->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, over);
    // Clamped to at least 1, so a tiny screen never yields a zero or negative width.
    return std::max(1, area - 2 * margin);
}

QString toolTipLines(const QString& text, const QWidget* over)
{
    const QFontMetrics metrics(QToolTip::font());
    // A view over the QString's own UTF-16 units, without copying. It stays valid because text
    // outlives the call.
    const std::u16string_view all(reinterpret_cast<const char16_t*>(text.utf16()),
                                  static_cast<std::size_t>(text.size()));
    const std::function<int(std::u16string_view)> widthOf = [&metrics](std::u16string_view part) {
        return metrics.horizontalAdvance(QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())));
    };
    QString lines;
    std::size_t from = 0;
    for (const std::size_t start : layout::lineStarts(all, toolTipTextWidth(over), widthOf)) {
        lines += text.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(start - from)) + QLatin1Char('\n');
        from = start;
    }
    return lines + text.mid(static_cast<qsizetype>(from));
}

} // namespace palkeep::qt

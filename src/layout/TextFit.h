#pragma once

#include "layout/Fit.h"
#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

// Whether a window's texts fit its layout, and how far the layout must grow for them to, over
// what the front-end has measured once in each control's font. The front-ends only measure.
namespace palkeep::layout {

// What a control's text needs of the control. The text does not change as the layout grows,
// so it is measured once; only the room grows.
struct TextNeed {
    PixelSize text{}; // the text on its one line
    PixelSize kept{}; // what the control keeps for itself around it: its edges, a button's padding
    // For a list whose rows wrap: the height of all its rows at a width, its edges included;
    // neverFits where a word is wider than a row. Null for one whose rows do not wrap.
    std::function<int(int width)> rows;
};

// Whether every text of `table` fits with its layout grown by scale at dpi, `needs` following
// the table (a line's is not looked at). Only the part of a control inside the client area is
// seen: some labels reach past the window's edge. With `rows`, a list whose rows wrap must
// show them all at once, each whole, with nothing to scroll either way.
inline bool textsFit(const WindowTable& table, const std::vector<TextNeed>& needs, double dpi, double scale,
                     bool rows = true)
{
    const auto at = [&](int twips) { return twipsToPixels(twips, dpi, scale); };
    const PixelSize client{at(table.frame.width), at(table.frame.height)};
    for (std::size_t i = 0; i < table.controlCount; ++i) {
        const ControlTable& control = table.controls[i];
        if (control.kind == ControlKind::Line)
            continue;
        const TextNeed& need = needs[i];
        const TwipsRect& t = control.place;
        const int left = at(t.left);
        const int top = at(t.top);
        const int width = std::min(left + at(t.width), client.width) - left;
        const int height = std::min(top + at(t.height), client.height) - top;
        if (need.text.width > width - need.kept.width || need.text.height > height - need.kept.height)
            return false;
        if (rows && need.rows && need.rows(at(t.width)) > at(t.height))
            return false;
    }
    return true;
}

// The smallest factor, 1 or more, by which the layout of `table` must grow at dpi for every
// text to fit (see textsFit).
inline double textScale(const WindowTable& table, const std::vector<TextNeed>& needs, double dpi, bool rows = true)
{
    return smallestFittingScale([&](double scale) { return textsFit(table, needs, dpi, scale, rows); });
}

// What a control whose text stays on its one line needs in height at a width: its text's
// height and what it keeps, where the text and what it keeps fit the width. Nothing for a
// control with no text to show.
inline HeightNeed oneLineNeed(const TextNeed& need)
{
    if (need.text.width <= 0 || need.text.height <= 0)
        return {};
    return {[need](int width) {
                return need.text.width + need.kept.width <= width ? need.text.height + need.kept.height : neverFits;
            },
            {}};
}

// The width a wrapped row's text may take in a list `width` pixels wide whose edges take
// `edges` (both sides), a vertical scroll bar `scrollBar` and each side of a row `margin`. Room
// for the scroll bar is always kept, so rows do not wrap anew when it comes and goes.
inline int rowTextWidth(int width, int edges, int scrollBar, int margin)
{
    return width - edges - scrollBar - 2 * margin;
}

// The height of a row whose wrapped text is `textHeight` high, `padding` above and below it;
// neverFits for a text that does not fit its row.
inline int rowHeight(int textHeight, int padding)
{
    return textHeight >= neverFits ? neverFits : textHeight + 2 * padding;
}

struct RowsHeight {
    int all;     // every row at once
    int tallest; // the tallest row alone: what the list needs at least once its rows scroll
};

// The height of a list whose wrapped rows' texts are `textHeights` high (neverFits for one with
// a word wider than the row), `padding` above and below each, `edges` for the list's own edges
// (top and bottom together); neverFits for both where a row does not fit.
inline RowsHeight rowsHeight(const std::vector<int>& textHeights, int padding, int edges)
{
    int all = edges;
    int tallest = 0;
    for (const int text : textHeights) {
        const int height = rowHeight(text, padding);
        if (height >= neverFits)
            return {neverFits, neverFits};
        all += height;
        tallest = std::max(tallest, height);
    }
    return {all, tallest + edges};
}

namespace detail {

// Whether a line may start at `at`: not inside a character (a UTF-8 continuation byte, the
// second half of a UTF-16 surrogate pair).
template <class Char> bool characterStartsAt(std::basic_string_view<Char> text, std::size_t at)
{
    if (at == 0 || at >= text.size())
        return true;
    const auto unit = static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(text[at]));
    return sizeof(Char) == 1 ? (unit & 0xC0) != 0x80 : !(unit >= 0xDC00 && unit <= 0xDFFF);
}

} // namespace detail

// Where a text on one line is broken so that no line is wider than `width` pixels, as
// `widthOf` measures a part of it: after the last path separator ('\\' or '/') or space
// that keeps the line within the width, else, in a name longer than the width, between two
// characters. A line holds one character at least. The start of each line after the first.
// A tooltip wraps only at spaces, and a path has none.
template <class Char>
std::vector<std::size_t> lineStarts(std::basic_string_view<Char> text, int width,
                                    const std::function<int(std::basic_string_view<Char>)>& widthOf)
{
    std::vector<std::size_t> starts;
    std::size_t start = 0;
    while (start < text.size() && widthOf(text.substr(start)) > width) {
        // The longest part from `start` that fits, found by halving: widths only grow.
        std::size_t fits = start; // its end
        std::size_t low = start + 1;
        std::size_t high = text.size();
        while (low <= high) {
            const std::size_t middle = low + (high - low) / 2;
            if (widthOf(text.substr(start, middle - start)) <= width) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        while (fits > start && !detail::characterStartsAt(text, fits))
            --fits;
        std::size_t end = fits;
        while (end > start && text[end - 1] != Char('\\') && text[end - 1] != Char('/') && text[end - 1] != Char(' '))
            --end;
        if (end == start)
            end = fits;
        if (end == start) { // not even one character fits: it has a line of its own
            end = start + 1;
            while (!detail::characterStartsAt(text, end))
                ++end;
        }
        if (end >= text.size())
            break;
        starts.push_back(end);
        start = end;
    }
    return starts;
}

} // namespace palkeep::layout

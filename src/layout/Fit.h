#pragma once

#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <numeric>
#include <vector>

// How a window fits a screen's free area too small for its layout grown evenly: its texts wrap
// onto more lines, each control taller by what its lines need and what lies below it moved
// down, and a list's rows scroll only where nothing else will do.
namespace palkeep::layout {

// More than any control can be: what a text needs where no height will do (a word wider than
// its control, a button's text wider than the button).
inline constexpr int neverFits = INT_MAX / 8;

// What a control needs, as the front-end measures it in the control's own font and style.
struct HeightNeed {
    // The least height, in pixels, at which the control shows all it holds at `width` pixels
    // wide, its own edges included; neverFits where no height will do. Null: nothing to show.
    std::function<int(int width)> whole;
    // For a control whose content scrolls (a list's rows): the least height at which each part
    // still shows whole once scrolled to. Null for one that cannot scroll.
    std::function<int(int width)> scrolled;
};

// Where each control of a window goes, and how large its client area is, in pixels.
struct Placement {
    double scale = 1;
    PixelSize client{};
    std::vector<PixelRect> places; // in the window table's order; a line 0 high at its y
    bool wraps = false;            // laid out by the fit: labels wrap at their width
    bool scrolls = false;          // a list then shows only part of its rows at once
};

// The window table's layout grown evenly by scale at dpi. A label that reaches past the
// window's edge ends at it: only that part ever showed, and its text wraps within it.
inline Placement placedEvenly(const WindowTable& table, double dpi, double scale)
{
    const auto at = [&](int twips) { return twipsToPixels(twips, dpi, scale); };
    Placement placement;
    placement.scale = scale;
    placement.client = {at(table.frame.width), at(table.frame.height)};
    for (const ControlTable& control : table) {
        const TwipsRect& t = control.place;
        const int left = at(t.left);
        placement.places.push_back(
            {left, at(t.top), std::max(0, std::min(left + at(t.width), placement.client.width) - left), at(t.height)});
    }
    return placement;
}

namespace detail {

// The layout grown by scale, each control as tall as `needOf` asks (never less than its own
// place), and what lies wholly below a control moved down by its growth. Empty places where
// a control cannot show what it holds at that scale.
inline Placement grownBy(const WindowTable& table, double dpi, double scale,
                         const std::function<int(std::size_t, int)>& needOf)
{
    Placement placement = placedEvenly(table, dpi, scale);
    const std::size_t count = table.controlCount;
    std::vector<int> growth(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRect& place = placement.places[i];
        const int need = needOf(i, place.width);
        if (need >= neverFits)
            return {};
        growth[i] = std::max(0, need - place.height);
    }
    // In order from the top; a control lies below another when its top is at or below that
    // one's bottom, in twips, whatever the rounding.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto bottom = [&](std::size_t i) { return table.controls[i].place.top + table.controls[i].place.height; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return table.controls[a].place.top < table.controls[b].place.top;
    });
    std::vector<int> shift(count, 0);
    int added = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = order[n];
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t above = order[m];
            if (bottom(above) <= table.controls[i].place.top)
                shift[i] = std::max(shift[i], shift[above] + growth[above]);
        }
        placement.places[i].top += shift[i];
        placement.places[i].height += growth[i];
        added = std::max(added, shift[i] + growth[i]);
    }
    placement.client.height += added;
    placement.wraps = true;
    return placement;
}

} // namespace detail

// Where a window's controls go for it to lie whole on the screen's free area `area`, its frame
// adding `frame` around the client area. At `textScale`, the even growth at which every text
// fits on its lines as drawn, the window is as it has always been wherever it fits the area.
// Where it does not, the layout grows by the largest factor, from textScale down to 1, at
// which the window fits with its texts wrapped onto more lines; failing that, by the largest
// at which it fits with a list's rows scrolling, the list given all the height left. Where
// nothing fits, the smallest factor at which every text shows whole, the window then larger
// than the area. `needs` follows the table, one for each control.
inline Placement fitWithinArea(const WindowTable& table, const std::vector<HeightNeed>& needs, double dpi,
                               double textScale, PixelSize frame, PixelSize area)
{
    const Placement even = placedEvenly(table, dpi, textScale);
    const auto onArea = [&](const Placement& placement) {
        return !placement.places.empty() && placement.client.width + frame.width <= area.width
            && placement.client.height + frame.height <= area.height;
    };
    if (onArea(even))
        return even;

    const auto whole = [&](std::size_t i, int width) { return needs[i].whole ? needs[i].whole(width) : 0; };
    const auto scrolled = [&](std::size_t i, int width) {
        return needs[i].scrolled ? needs[i].scrolled(width) : whole(i, width);
    };
    // The largest factor, in steps of 1/64 from textScale down, at which the window fits. It
    // only grows taller than the even layout, so the search starts where that fits.
    constexpr double step = 1.0 / 64;
    const double evenFits = std::min((area.width - frame.width) / (table.frame.width * dpi / 1440.0),
                                     (area.height - frame.height) / (table.frame.height * dpi / 1440.0));
    const double first = std::min(textScale, evenFits + step);
    const auto largestOnArea = [&](const std::function<int(std::size_t, int)>& needOf) -> Placement {
        for (double scale = first; scale >= 1 - 1e-9; scale -= step) {
            const Placement placement = detail::grownBy(table, dpi, std::max(scale, 1.0), needOf);
            if (onArea(placement))
                return placement;
        }
        return {};
    };
    if (Placement wrapped = largestOnArea(whole); !wrapped.places.empty())
        return wrapped;

    Placement least = largestOnArea(scrolled);
    if (least.places.empty()) {
        // Nothing fits: the texts stay whole, the window as small as that allows.
        const double scale = smallestFittingScale(
            [&](double trial) { return !detail::grownBy(table, dpi, trial, scrolled).places.empty(); });
        if (scale >= textScale)
            return even;
        least = detail::grownBy(table, dpi, scale, scrolled);
        least.scrolls = true;
        return least;
    }
    least.scrolls = true;
    // The rows take what height is left, up to all they need.
    const int spare = area.height - frame.height - least.client.height;
    const double scale = least.scale;
    Placement placement = detail::grownBy(table, dpi, scale, [&](std::size_t i, int width) {
        const int atLeast = scrolled(i, width);
        if (!needs[i].scrolled)
            return atLeast;
        return std::min(whole(i, width), std::max(atLeast, placedEvenly(table, dpi, scale).places[i].height) + spare);
    });
    placement.scrolls = true;
    return onArea(placement) ? placement : least;
}

// What a box of text and one button needs, as the front-end measures it: the help box.
struct TextBoxNeed {
    int width = 0;                  // the text's width as the box would lay it out given room
    std::function<int(int)> height; // the text's height wrapped at a width
    int line = 0;                   // one line's height: the least a text that scrolls shows
    PixelSize button{};             // the button below the text
    int margin = 0;                 // around the text and the button, and between them
    int scrollBar = 0;              // a vertical scroll bar's width
};

struct TextBoxPlacement {
    PixelSize client{};
    PixelRect text{};   // the text's control, its scroll bar inside it where it scrolls
    PixelRect button{}; // centred below the text
    bool scrolls = false;
};

// Where a box's text and button go for the box to lie whole on the free area `area`, its frame
// adding `frame` around the client area. The text keeps its width where the area has room for
// it, else is as wide as the area allows and wraps; where it is then too tall, it scrolls, its
// control as tall as the area allows and a line high at least.
inline TextBoxPlacement textBoxWithinArea(const TextBoxNeed& need, PixelSize frame, PixelSize area)
{
    const int m = need.margin;
    const int widest = std::max(area.width - frame.width - 2 * m, need.line);
    int width = std::min(need.width, widest);
    int height = need.height(width);
    const int room = area.height - frame.height - 3 * m - need.button.height;
    TextBoxPlacement box;
    if (height > room) {
        box.scrolls = true;
        width = std::min(need.width, widest - need.scrollBar);
        height = std::max(room, need.line);
    }
    const int control = width + (box.scrolls ? need.scrollBar : 0);
    box.client = {std::max(control, need.button.width) + 2 * m, 3 * m + height + need.button.height};
    box.text = {m, m, box.client.width - 2 * m, height};
    box.button = {(box.client.width - need.button.width) / 2, 2 * m + height, need.button.width, need.button.height};
    return box;
}

} // namespace palkeep::layout

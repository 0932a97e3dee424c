#pragma once

#include <algorithm>
#include <cmath>

// What both front-ends' fixed layouts share, whatever window system draws them: places and
// sizes in twips, and how far a layout must grow for all its texts to fit.
namespace palkeep::layout {

// A control's place and size in twips, 1440 to the inch.
struct TwipsRect {
    int left, top, width, height;
};

// A window's frame or a screen's free area, in pixels.
struct PixelRect {
    int left, top, width, height;
};

struct PixelPoint {
    int x, y;
    bool operator==(const PixelPoint& other) const { return x == other.x && y == other.y; }
};

// Where a window's frame goes for it to lie within the screen's free area: moved just far
// enough back onto it, and one larger than the area to the area's top-left corner.
inline PixelPoint keptOnArea(const PixelRect& frame, const PixelRect& area)
{
    return {std::max(area.left, std::min(frame.left, area.left + area.width - frame.width)),
            std::max(area.top, std::min(frame.top, area.top + area.height - frame.height))};
}

// Twips in pixels at dpi, the layout grown by scale.
inline int twipsToPixels(int twips, double dpi, double scale = 1)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0 * scale));
}

// The smallest factor, 1 or more, at which `fits(factor)` holds, to within 1/512: the
// layout grows by half again until it fits, then the gap is halved. A font too large for any
// sensible window stops the growth at 16; its texts are then cut.
template <typename Fits>
double smallestFittingScale(Fits fits)
{
    if (fits(1.0))
        return 1;
    constexpr double largest = 16;
    double low = 1;
    double high = 1;
    do {
        low = high;
        high = std::min(largest, high * 1.5);
    } while (!fits(high) && high < largest);
    while (high - low > 1.0 / 512) {
        const double middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

struct PixelSize {
    int width, height;
};

// The factor a window's layout grows by to lie whole on the screen's free area `area`, its
// frame adding `frame` around the client area of `client` twips at dpi. That is `textScale`,
// at which every text fits, where the window is then whole on the area; else the largest
// factor at which it is, the texts that can scroll (a list's rows) then scrolling, but never
// below `fixedScale`, at which the texts that cannot scroll fit: those stay whole and
// reachable, the window larger than the area only where they alone need it.
inline double scaleWithinArea(double textScale, double fixedScale, PixelSize client, double dpi, PixelSize frame,
                              PixelSize area)
{
    const auto whole = [&](double scale) {
        return twipsToPixels(client.width, dpi, scale) + frame.width <= area.width
            && twipsToPixels(client.height, dpi, scale) + frame.height <= area.height;
    };
    if (whole(textScale) || fixedScale >= textScale)
        return textScale;
    double scale = std::min((area.width - frame.width) / (client.width * dpi / 1440.0),
                            (area.height - frame.height) / (client.height * dpi / 1440.0));
    scale = std::min(scale, textScale);
    while (scale > fixedScale && !whole(scale)) // rounding may leave it a pixel over
        scale -= 1.0 / 512;
    return std::max(scale, fixedScale);
}

} // namespace palkeep::layout

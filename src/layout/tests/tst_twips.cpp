// The smallest factor a layout grows by for its texts to fit, and the window tables.
#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <doctest/doctest.h>

#include <set>
#include <string>

using namespace palkeep::layout;

TEST_CASE("the smallest fitting factor, to within 1/512, and its limit")
{
    const struct {
        const char* name;
        double needed; // the layout fits from this factor on
        double found;
    } cases[] = {
        {"fits as drawn", 1, 1},
        {"a little more", 1.1, 1.1},
        {"half again", 1.5, 1.5},
        {"many times", 9.3, 9.3},
        {"the limit itself", 16, 16},
        // A font too large for any window: the search stops at the limit, and the texts are cut.
        {"never", 1e9, 16},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        int trials = 0;
        const double found = smallestFittingScale([&](double scale) {
            ++trials;
            return scale >= c.needed;
        });
        CHECK(found >= std::min(c.needed, 16.0));
        CHECK(found - c.found <= 1.0 / 512);
        CHECK(trials < 40);
    }
}

TEST_CASE("a window is kept on the screen's free area, moved just far enough")
{
    const PixelRect area{0, 30, 1366, 738}; // below a panel 30 pixels high
    const struct {
        const char* name;
        PixelRect frame;
        PixelPoint at;
    } cases[] = {
        {"inside", {100, 100, 400, 300}, {100, 100}},
        {"past the right and bottom edges", {1200, 600, 400, 300}, {966, 468}},
        {"above the free area", {100, 0, 400, 300}, {100, 30}},
        {"left of the screen", {-50, 100, 400, 300}, {0, 100}},
        {"exactly as large", {10, 40, 1366, 738}, {0, 30}},
        {"larger than the area", {200, 200, 1500, 900}, {0, 30}},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        const PixelPoint at = keptOnArea(c.frame, area);
        CHECK(at.x == c.at.x);
        CHECK(at.y == c.at.y);
    }
}

TEST_CASE("the help window grows no larger than a 1280 x 720 free area; its rows scroll first")
{
    const PixelSize help{helpWindow.frame.width, helpWindow.frame.height};
    const PixelSize area{1280, 720};
    struct Case {
        const char* what;
        int dpi;
        PixelSize frame;
        double textScale, fixedScale;
        double expected; // 0: the largest whole one
    };
    const Case cases[] = {
        {"fits as it is", 96, {16, 39}, 1.5, 1, 1.5},
        {"fits as it is at 200 %", 192, {16, 60}, 1.2, 1, 1.2},
        {"rows that need more than the area: they scroll", 192, {16, 60}, 2.0, 1.1, 0},
        {"at 150 % too", 144, {12, 45}, 2.6, 1.0, 0},
        {"a wide frame counts", 144, {400, 45}, 2.0, 1.0, 0},
        {"texts that cannot scroll are never cut", 192, {16, 60}, 3.0, 1.6, 1.6},
        {"nothing to scroll: the texts decide", 192, {16, 60}, 1.9, 1.9, 1.9},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        const double scale = scaleWithinArea(c.textScale, c.fixedScale, help, c.dpi, c.frame, area);
        const int width = twipsToPixels(help.width, c.dpi, scale) + c.frame.width;
        const int height = twipsToPixels(help.height, c.dpi, scale) + c.frame.height;
        if (c.expected > 0) {
            CHECK(scale == doctest::Approx(c.expected));
            continue;
        }
        CHECK(scale >= c.fixedScale);
        CHECK(scale < c.textScale);
        CHECK(width <= area.width);
        CHECK(height <= area.height);
        // The largest such: a step more and it would not be whole.
        const double more = scale + 1.0 / 256;
        CHECK((twipsToPixels(help.width, c.dpi, more) + c.frame.width > area.width
               || twipsToPixels(help.height, c.dpi, more) + c.frame.height > area.height));
    }
}

TEST_CASE("each window table names each control once, and Tab visits its stops in a row")
{
    for (const WindowTable* table : {&mainWindow, &helpWindow}) {
        CAPTURE(std::string(table->name));
        std::set<std::string> names;
        std::set<int> stops;
        for (const ControlTable& control : *table) {
            CHECK(names.insert(control.name).second);
            if (control.tabOrder > 0)
                CHECK(stops.insert(control.tabOrder).second);
            // Inside the client area, lines included; some labels reach past its right edge.
            CHECK(control.place.left >= 0);
            CHECK(control.place.top + control.place.height <= table->frame.height);
            if (control.kind != ControlKind::Label)
                CHECK(control.place.left + control.place.width <= table->frame.width);
        }
        CHECK((stops.empty() || (*stops.begin() == 1 && *stops.rbegin() == static_cast<int>(stops.size()))));
    }
    // The box and the friends list are named by the labels above them.
    CHECK(std::string(mainWindow.labelOf(mainControls[3])->name) == "Label2");
    CHECK(std::string(mainWindow.labelOf(mainControls[1])->name) == "Label1");
    CHECK(mainWindow.labelOf(mainControls[4]) == nullptr);
}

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

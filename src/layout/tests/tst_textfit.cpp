// Whether a window's measured texts fit its layout, how far it grows for them, and the
// heights of wrapped rows: what both front-ends decide over the sizes they measure.
#include "layout/TextFit.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace palkeep::layout;

namespace {

// Needs that fit any layout: nothing measured anywhere.
std::vector<TextNeed> nothing(const WindowTable& table)
{
    return std::vector<TextNeed>(table.controlCount);
}

int at(int twips, double scale = 1)
{
    return twipsToPixels(twips, 96, scale);
}

} // namespace

TEST_CASE("a text fits the part of its control inside the window, less what the control keeps")
{
    const std::size_t label = mainWindow.indexOf("Label2"); // reaches past the window's right edge
    const std::size_t button = mainWindow.indexOf("cmdAddFriend");
    const std::size_t list = mainWindow.indexOf("lstFriend");
    const TwipsRect& labelPlace = mainWindow.controls[label].place;
    const int seen = at(mainWindow.frame.width) - at(labelPlace.left);
    REQUIRE(seen < at(labelPlace.width));
    const TwipsRect& buttonPlace = mainWindow.controls[button].place;
    const TwipsRect& listPlace = mainWindow.controls[list].place;

    const struct {
        const char* name;
        std::size_t control;
        TextNeed need;
        bool fits;
    } cases[] = {
        {"a label as wide as its part in the window", label, {{seen, 10}, {}, {}}, true},
        {"a label a pixel wider than that", label, {{seen + 1, 10}, {}, {}}, false},
        {"a label as high as its place", label, {{10, at(labelPlace.height)}, {}, {}}, true},
        {"a label a pixel higher", label, {{10, at(labelPlace.height) + 1}, {}, {}}, false},
        {"a button's text and what it keeps, as wide as the button", button,
         {{at(buttonPlace.width) - 12, 10}, {12, 6}, {}}, true},
        {"a button's text that fits only without what it keeps", button,
         {{at(buttonPlace.width) - 11, 10}, {12, 6}, {}}, false},
        {"a button's text too high for what it keeps", button,
         {{10, at(buttonPlace.height) - 5}, {12, 6}, {}}, false},
        {"wrapped rows as high as the list", list,
         {{}, {}, [&](int width) { return width == at(listPlace.width) ? at(listPlace.height) : neverFits; }}, true},
        {"wrapped rows a pixel higher", list, {{}, {}, [&](int) { return at(listPlace.height) + 1; }}, false},
        {"a word wider than a row", list, {{}, {}, [](int) { return neverFits; }}, false},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        std::vector<TextNeed> needs = nothing(mainWindow);
        needs[c.control] = c.need;
        CHECK(textsFit(mainWindow, needs, 96, 1) == c.fits);
        // Rows are left out where they may scroll; the rest is not.
        CHECK(textsFit(mainWindow, needs, 96, 1, false) == (c.fits || c.need.rows != nullptr));
    }

    // A line shows no text: whatever is said of it is not looked at.
    std::vector<TextNeed> needs = nothing(helpWindow);
    needs[helpWindow.indexOf("Line1")] = {{neverFits, neverFits}, {}, [](int) { return neverFits; }};
    CHECK(textsFit(helpWindow, needs, 96, 1));
}

TEST_CASE("a layout grows by the smallest factor at which every text fits")
{
    const std::size_t label = helpWindow.indexOf("Label3"); // reaches past the right edge
    const std::size_t list = helpWindow.indexOf("List1");
    const TwipsRect& listPlace = helpWindow.controls[list].place;
    const int seen = at(helpWindow.frame.width) - at(helpWindow.controls[label].place.left);

    CHECK(textScale(helpWindow, nothing(helpWindow), 96) == 1);

    std::vector<TextNeed> needs = nothing(helpWindow);
    needs[label] = {{2 * seen, 5}, {}, {}};
    double scale = textScale(helpWindow, needs, 96);
    CHECK(scale == doctest::Approx(2).epsilon(0.01));
    CHECK(textsFit(helpWindow, needs, 96, scale));
    CHECK_FALSE(textsFit(helpWindow, needs, 96, scale - 1.0 / 256));

    // Rows that hold their words in any width but need three times the list's height.
    needs = nothing(helpWindow);
    needs[list] = {{}, {}, [&](int) { return 3 * at(listPlace.height); }};
    scale = textScale(helpWindow, needs, 96);
    CHECK(scale == doctest::Approx(3).epsilon(0.01));
    CHECK(textsFit(helpWindow, needs, 96, scale));
    CHECK_FALSE(textsFit(helpWindow, needs, 96, scale - 1.0 / 256));
    // Where the rows may scroll, they ask nothing.
    CHECK(textScale(helpWindow, needs, 96, false) == 1);
}

TEST_CASE("wrapped rows: each as high as its lines and its padding, none where a word does not fit")
{
    CHECK(rowTextWidth(200, 4, 17, 2) == 175);
    CHECK(rowHeight(26, 3) == 32);
    CHECK(rowHeight(neverFits, 3) == neverFits);

    const RowsHeight rows = rowsHeight({13, 26, 13}, 3, 4);
    CHECK(rows.all == 4 + 19 + 32 + 19);
    CHECK(rows.tallest == 32 + 4);
    const RowsHeight none = rowsHeight({}, 3, 4);
    CHECK(none.all == 4);
    CHECK(none.tallest == 4);
    const RowsHeight cut = rowsHeight({13, neverFits, 13}, 3, 4);
    CHECK(cut.all == neverFits);
    CHECK(cut.tallest == neverFits);
}

TEST_CASE("a one-line text needs its height where it fits the width, and never where it does not")
{
    const HeightNeed button = oneLineNeed({{40, 13}, {12, 6}, {}});
    REQUIRE(button.whole);
    CHECK_FALSE(button.scrolled);
    CHECK(button.whole(52) == 19);
    CHECK(button.whole(200) == 19);
    CHECK(button.whole(51) == neverFits);
    // A box or a list with no text of its own asks nothing.
    CHECK_FALSE(oneLineNeed({{0, 13}, {}, {}}).whole);
    CHECK_FALSE(oneLineNeed({}).whole);
}

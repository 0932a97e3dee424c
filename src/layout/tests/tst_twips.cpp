// The smallest factor a layout grows by for its texts to fit, and the window tables.
#include "layout/Fit.h"
#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <doctest/doctest.h>

#include <cmath>
#include <set>
#include <iterator>
#include <string>
#include <vector>

using namespace palkeep::layout;

// smallestFittingScale takes a predicate on a factor; the cases fit from `needed` on and fail
// below, and expect a result at most 1/512 above the need, capped at 16.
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
        // Counts calls: the search must settle in fewer than 40 tries, the never-fitting case
        // included.
        const double found = smallestFittingScale([&](double scale) {
            ++trials;
            return scale >= c.needed;
        });
        // Never below the need, save where 16 caps it; with the next check the result lies between
        // the need and 1/512 above, for 9.3 up to about 9.302.
        CHECK(found >= std::min(c.needed, 16.0));
        CHECK(found - c.found <= 1.0 / 512);
        CHECK(trials < 40);
    }
}

TEST_CASE("a window is kept on the screen's free area, moved just far enough")
{
    // The free area starts 30 pixels down and is 738 high, so its bottom is at 768.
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
        // The second frame ends at 1600 and 900, so it moves left to 1366 − 400 = 966 and up to
        // 768 − 300 = 468; a frame as large as the area or larger goes to its top-left corner, (0,
        // 30), wherever it started.
        const PixelPoint at = keptOnArea(c.frame, area);
        CHECK(at.x == c.at.x);
        CHECK(at.y == c.at.y);
    }
}

TEST_CASE("the help window grows no larger than a 1280 x 720 free area; its rows scroll first")
{
    // The help window's client size in twips, 5784 × 3324; converted at the chosen scale and added
    // to the frame, it gives the outer size compared with the area.
    const PixelSize help{helpWindow.frame.width, helpWindow.frame.height};
    const PixelSize area{1280, 720};
    struct Case {
        const char* what;
        int dpi;
        PixelSize frame;
        double textScale, fixedScale;
        double expected; // 0: the largest whole one
    };
    // At 192 DPI 7.5 twips make a pixel, so the 3324-twip height is about 443 pixels: at 1.2 that
    // is about 532 + 60, inside 720, and the text scale is kept; at 2.0 it is about 886 + 60, so
    // the scale falls to the largest that fits; at 3.0 with a fixed 1.6, about 709 + 60 overflows,
    // yet 1.6 is returned.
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
        // Outer size: the client in pixels at the chosen scale plus the frame.
        const int width = twipsToPixels(help.width, c.dpi, scale) + c.frame.width;
        const int height = twipsToPixels(help.height, c.dpi, scale) + c.frame.height;
        // A positive expected value is compared as it is; the other cases check the properties of
        // the largest whole scale instead.
        if (c.expected > 0) {
            CHECK(scale == doctest::Approx(c.expected));
            continue;
        }
        // That scale stays at least the fixed scale and below the text scale, and the whole window
        // lies within the area.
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
            // insert reports false for a name already seen, so each name appears once.
            CHECK(names.insert(control.name).second);
            // Only positive tab orders are stops, 0 being none; two controls sharing a number fail
            // here.
            if (control.tabOrder > 0)
                CHECK(stops.insert(control.tabOrder).second);
            // Inside the client area, lines included; some labels reach past its right edge.
            CHECK(control.place.left >= 0);
            // Bottom edges must lie inside the client area for every kind; right edges only for
            // controls other than labels, since Label2 and Label3 reach past.
            CHECK(control.place.top + control.place.height <= table->frame.height);
            if (control.kind != ControlKind::Label)
                CHECK(control.place.left + control.place.width <= table->frame.width);
        }
        // With distinct stops, the least being 1 and the greatest equal to their count leaves no
        // gap: main's stops 1 to 5 pass, while 1, 2, 4 would fail.
        CHECK((stops.empty() || (*stops.begin() == 1 && *stops.rbegin() == static_cast<int>(stops.size()))));
    }
    // The box and the friends list are named by the labels above them.
    CHECK(std::string(mainWindow.labelOf(mainControls[3])->name) == "Label2");
    CHECK(std::string(mainWindow.labelOf(mainControls[1])->name) == "Label1");
    CHECK(mainWindow.labelOf(mainControls[4]) == nullptr);
    // A labelled control takes its label's text as it stands, trailing space included.
    CHECK(std::string(mainWindow.accessibleNameOf(mainWindow.control("lstFriend"))) == "Current Friends ");
    CHECK(std::string(mainWindow.accessibleNameOf(mainWindow.control("txtFriend"))) == "Input New Friend");
    // List1 has no label, so the table's accessibleName is used.
    CHECK(std::string(helpWindow.accessibleNameOf(helpWindow.control("List1"))) == "How to use Palkeep");
    // cmdExit has neither label nor accessibleName, so null comes back and its own text names it.
    CHECK(mainWindow.accessibleNameOf(mainWindow.control("cmdExit")) == nullptr);
}

namespace {

// A table's text as a string; a missing one shows as such.
std::string textOr(const char* text)
{
    // Maps null to a marker, so two nulls compare equal and no std::string is built from a null
    // pointer.
    return text ? text : "(none)";
}

// A font as face, points, " bold" where bold, then " / " and the outline face; null stands for the
// desktop's, and Label2's font comes out as the string in the table below.
std::string fontOf(const FontTable* font)
{
    if (!font)
        return "(desktop)";
    return std::string(font->face) + " " + std::to_string(font->points) + (font->bold ? " bold" : "") + " / "
        + textOr(font->outlineFace);
}

std::string coloursOf(const ColourTable* colours)
{
    if (!colours)
        return "(scheme)";
    // Each colour as red,green,blue, so List1's colours read 192,192,0 on 0,0,0.
    const auto rgb = [](Rgb c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    };
    return rgb(colours->background) + " on " + rgb(colours->text);
}

} // namespace

// Every word, place and property the windows show, written out once: the window suites
// compare what the real controls show against the tables, so the texts are checked here.
TEST_CASE("the window tables hold each window's words, places and properties")
{
    // Control and Window restate the tables, with font and colours as the strings fontOf and
    // coloursOf make, so one literal covers every field.
    struct Control {
        const char* name;
        ControlKind kind;
        const char* text;
        TwipsRect place;
        int tabOrder;
        const char* accessibleName;
        const char* description;
        const char* label;
        const char* font;
        const char* colours;
    };
    struct Window {
        const WindowTable* table;
        const char* name;
        const char* caption;
        TwipsRect frame;
        std::vector<Control> controls;
    };
    // Written out by hand; the lines' width 3120 checks that the table's 3360 − 240 comes to it.
    const Window windows[] = {
        {&mainWindow, "Form1", "                 Palkeep", {4692, 636, 3864, 2352}, {
            {"Label1", ControlKind::Label, "Current Friends ", {120, 240, 1812, 252}, 0, nullptr, nullptr,
             nullptr, "(desktop)", "(scheme)"},
            {"lstFriend", ControlKind::List, "", {120, 600, 1932, 1584}, 3, nullptr, nullptr, "Label1",
             "(desktop)", "(scheme)"},
            {"Label2", ControlKind::Label, "Input New Friend", {2280, 240, 1812, 252}, 0, nullptr, nullptr,
             nullptr, "(desktop)", "(scheme)"},
            {"txtFriend", ControlKind::TextBox, "", {2280, 600, 1452, 372}, 1, nullptr,
             "Type a friend's name here, then press Enter or Add New Friend to add it to the list.", "Label2",
             "(desktop)", "(scheme)"},
            {"cmdAddFriend", ControlKind::Button, "Add New Friend", {2280, 1080, 1452, 492}, 2, nullptr,
             "Adds the name typed in the box to the end of the list.", nullptr, "(desktop)", "(scheme)"},
            {"cmdExit", ControlKind::Button, "SAVE ", {2280, 1680, 612, 492}, 4, nullptr,
             "Writes the friends list to the friends file.", nullptr, "(desktop)", "(scheme)"},
            {"Command2", ControlKind::Button, "EXIT", {3120, 1680, 612, 492}, 5, nullptr,
             "Ends Palkeep without saving.", nullptr, "(desktop)", "(scheme)"},
        }},
        {&helpWindow, "Form2", "Help", {3648, 3300, 5784, 3324}, {
            {"List1", ControlKind::List, "", {0, 0, 5772, 1200}, 1, "How to use Palkeep",
             "The steps of keeping your friends list, one a row.", nullptr, "(desktop)", "192,192,0 on 0,0,0"},
            {"Label1", ControlKind::Label, "Written by:", {0, 1320, 1212, 252}, 0, nullptr, nullptr, nullptr,
             "(desktop)", "(scheme)"},
            {"Command1", ControlKind::Button, "OK", {3600, 1320, 2052, 1332}, 2, nullptr,
             "Closes the instructions and goes back to the friends list.", nullptr, "(desktop)", "(scheme)"},
            {"Label2", ControlKind::Label, "Quelbrin", {480, 1920, 2772, 612}, 0, nullptr, nullptr, nullptr,
             "MS Sans Serif 18 bold / Microsoft Sans Serif", "(scheme)"},
            {"Label3", ControlKind::Label, "Thanks go to:  Tovask and all those who tested the first funny version.",
             {240, 2880, 5652, 252}, 0, nullptr, nullptr, nullptr, "(desktop)", "(scheme)"},
            {"Line1", ControlKind::Line, "", {240, 1680, 3120, 0}, 0, nullptr, nullptr, nullptr, "(desktop)",
             "(scheme)"},
            {"Line2", ControlKind::Line, "", {240, 2640, 3120, 0}, 0, nullptr, nullptr, nullptr, "(desktop)",
             "(scheme)"},
        }},
    };
    for (const Window& w : windows) {
        CAPTURE(std::string(w.name));
        const WindowTable& table = *w.table;
        CHECK(std::string(table.name) == std::string(w.name));
        CHECK(std::string(table.caption) == std::string(w.caption));
        CHECK(table.frame.left == w.frame.left);
        CHECK(table.frame.top == w.frame.top);
        CHECK(table.frame.width == w.frame.width);
        CHECK(table.frame.height == w.frame.height);
        // Stops this window before the loop reads past either list when the counts differ.
        REQUIRE(table.controlCount == w.controls.size());
        for (std::size_t i = 0; i < w.controls.size(); ++i) {
            const Control& want = w.controls[i];
            // Controls are compared by position, so the table's order matters as well as its
            // content; indexOf returns these positions.
            const ControlTable& got = table.controls[i];
            CAPTURE(std::string(want.name));
            CHECK(std::string(got.name) == std::string(want.name));
            CHECK(got.kind == want.kind);
            CHECK(std::string(got.text) == std::string(want.text));
            CHECK(got.place.left == want.place.left);
            CHECK(got.place.top == want.place.top);
            CHECK(got.place.width == want.place.width);
            CHECK(got.place.height == want.place.height);
            CHECK(got.tabOrder == want.tabOrder);
            // Null fields go through textOr, so a null must meet a null and a text the same text.
            CHECK(textOr(got.accessibleName) == textOr(want.accessibleName));
            CHECK(textOr(got.description) == textOr(want.description));
            CHECK(textOr(got.label) == textOr(want.label));
            CHECK(fontOf(got.font) == std::string(want.font));
            CHECK(coloursOf(got.colours) == std::string(want.colours));
        }
    }

    REQUIRE(mainWindow.menuCount == 1);
    // Compared by address: helpMenuItem must refer to the table's own first item.
    CHECK(&mainWindow.menu[0] == &helpMenuItem);
    CHECK(std::string(helpMenuItem.name) == "Help");
    CHECK(std::string(helpMenuItem.text) == "&Help");
    CHECK(std::string(helpMenuItem.description) == "Opens the instructions for Palkeep.");
    // The help window has no menu.
    CHECK(helpWindow.menuCount == 0);

    CHECK(std::string(messageTitle) == "MS-Palkeep");
    // The progress window: titled as the boxes are, counting in thousandths, 300 pixels wide at
    // least at 96 DPI, 10 about its label and bar, each 20 high at least, 4 below the text.
    CHECK(std::string(progressWindow.name) == "PalkeepProgress");
    // Compared by pointer, so the caption must be the very messageTitle array, not an equal copy.
    CHECK(progressWindow.caption == messageTitle);
    CHECK(progressWindow.steps == 1000);
    // 4500 twips are 300 pixels at 96 DPI, fifteen twips a pixel; likewise 150 gives 10, 300 gives
    // 20 and 60 gives 4.
    CHECK(twipsToPixels(progressWindow.width, 96) == 300);
    CHECK(twipsToPixels(progressWindow.margin, 96) == 10);
    CHECK(twipsToPixels(progressWindow.line, 96) == 20);
    CHECK(twipsToPixels(progressWindow.textPadding, 96) == 4);

    // The rows must match in number, order and wording.
    const std::vector<std::string> rows(std::begin(helpRows), std::end(helpRows));
    CHECK(rows == std::vector<std::string>{
        "To begin adding friends, simply type in a friends name in the blank box provided",
        "Then click Add New Friend, and continue until you have all your friends in the list.",
        "Finally select SAVE which will save the data to your friends.txt file and then EXIT.",
        "NOTE: If you select EXIT before SAVE then your new entries will NOT be saved.",
        "You can delete a friend by simply Double Clicking on their name.",
    });
}

TEST_CASE("the window tables hold each window's keys")
{
    struct Want {
        Key key;
        bool ctrl;
        const char* in;
        const char* does;
    };
    const struct {
        const WindowTable* table;
        std::vector<Want> keys;
    } windows[] = {
        {&mainWindow, {
            {Key::F1, false, nullptr, "Help"},
            {Key::S, true, nullptr, "cmdExit"},
            {Key::Enter, false, "txtFriend", "cmdAddFriend"},
            {Key::Delete, false, "lstFriend", "lstFriend"},
        }},
        {&helpWindow, {{Key::Escape, false, nullptr, "Command1"}}},
    };
    for (const auto& w : windows) {
        CAPTURE(std::string(w.table->name));
        // The count is required before the keys are compared one by one, in order.
        REQUIRE(w.table->keyCount == w.keys.size());
        for (std::size_t i = 0; i < w.keys.size(); ++i) {
            const KeyTable& got = w.table->keys[i];
            CAPTURE(i);
            CHECK(got.key == w.keys[i].key);
            CHECK(got.ctrl == w.keys[i].ctrl);
            // A null `in` means anywhere in the window; textOr lets it meet the expected null.
            CHECK(textOr(got.in) == textOr(w.keys[i].in));
            // `does` is set in every key of these tables, so it is compared as a string directly.
            CHECK(std::string(got.does) == std::string(w.keys[i].does));
        }
    }
}

TEST_CASE("a window's labels, keys and menu name what the window has")
{
    for (const WindowTable* table : {&mainWindow, &helpWindow}) {
        CAPTURE(std::string(table->name));
        for (const ControlTable& control : *table) {
            if (control.label)
                CHECK(table->control(control.label).kind == ControlKind::Label);
        }
        for (std::size_t i = 0; i < table->keyCount; ++i) {
            const KeyTable& key = table->keys[i];
            CAPTURE(std::string(key.does));
            // Each is found by what it does; a key pressed in a control is pressed where Tab stops.
            CHECK(table->keyFor(key.in, key.does) == &key);
            // indexOf throws for a name the window lacks, so reaching the comparison already shows
            // `does` names a control or menu item.
            CHECK(table->indexOf(key.does) < table->controlCount + table->menuCount);
            if (key.in)
                CHECK(table->control(key.in).tabOrder > 0);
        }
        // Menu items are numbered after the controls: main's Help comes to 7, after its seven
        // controls.
        for (std::size_t i = 0; i < table->menuCount; ++i)
            CHECK(table->indexOf(table->menu[i].name) == table->controlCount + i);
    }
    // A key asked for inside a control matches only entries bound to that control: Ctrl+S, bound
    // with a null `in`, is not returned for lstFriend.
    CHECK(mainWindow.keyFor("lstFriend", "cmdExit") == nullptr);
    // A null `in` matches only window-wide entries, and Enter is bound in txtFriend alone.
    CHECK(mainWindow.keyFor(nullptr, "cmdAddFriend") == nullptr);
    // Ids and lookups are by name: what the window lacks is not found.
    CHECK_THROWS(mainWindow.indexOf("List1"));
    // keyOf throws where keyFor finds nothing; no key targets Label2.
    CHECK_THROWS(helpWindow.keyOf(nullptr, "Label2"));
}

namespace {

// A text of `words` words, each `word` pixels wide with `space` between, wrapped word by word
// at a width, `line` pixels a line, `edges` more for the control's own edges.
struct Text {
    // At 100 %, a help row of 15 words, 34 wide and 4 apart, 13 a line with 3 of edges, at width
    // 200 has room 194 and takes 1 + (194 − 34) / 38 = 5 words a line, so 3 lines and 3 × 13 + 6 =
    // 45 pixels.
    int words, word, space, line, edges = 0;

    int linesAt(int width) const
    {
        const int room = width - 2 * edges;
        // A word wider than the room cannot be placed; its 0 lines become neverFits in height.
        if (word > room)
            return 0;
        const int perLine = 1 + (room - word) / (word + space);
        // Rounds up: 15 words at 4 a line take 4 lines.
        return (words + perLine - 1) / perLine;
    }
    int height(int width) const
    {
        const int lines = linesAt(width);
        return lines == 0 ? neverFits : lines * line + 2 * edges;
    }
};

// The help window's needs with its texts drawn `k` times the size of an 8-point font at 96 DPI.
std::vector<HeightNeed> helpNeeds(double k, int thanksWords = 12, int writtenWords = 2)
{
    // Every pixel size is scaled by k and rounded to the nearest pixel.
    const auto px = [k](int pixels) { return static_cast<int>(std::lround(pixels * k)); };
    const Text row{15, px(34), px(4), px(13), px(3)};
    const Text thanks{thanksWords, px(34), px(4), px(13)};
    const Text written{writtenWords, px(28), px(4), px(13)};
    const Text ok{1, px(16), 0, px(13), px(8)};
    const Text author{1, px(100), 0, px(29)}; // its own 18-point font, not the text size
    // The list holds five rows: all five plus px(4) when shown whole, one plus px(4) when it
    // scrolls; a row that cannot fit its words makes both neverFits.
    const auto rows = [=](int width) {
        const int inside = width - px(4) - px(17); // edges and the scroll bar's room
        return row.height(inside) >= neverFits ? neverFits : 5 * row.height(inside) + px(4);
    };
    const auto tallestRow = [=](int width) {
        const int inside = width - px(4) - px(17);
        return row.height(inside) >= neverFits ? neverFits : row.height(inside) + px(4);
    };
    const auto of = [](Text text) { return [text](int width) { return text.height(width); }; };
    // In helpControls' order: List1 with a whole and a scrolled need, Label1, Command1, Label2 and
    // Label3 with whole needs only, and the two lines with none.
    return {{rows, tallestRow}, {of(written), {}}, {of(ok), {}}, {of(author), {}}, {of(thanks), {}}, {}, {}};
}

// The factor at which every text fits as the even layout places it.
double evenTextScale(const std::vector<HeightNeed>& needs, double dpi)
{
    // The predicate places the window evenly at a trial factor and fails if any whole need is
    // taller than its place; scrolled needs are not looked at, so the list's five rows must show
    // at once.
    return smallestFittingScale([&](double scale) {
        const Placement even = placedEvenly(helpWindow, dpi, scale);
        for (std::size_t i = 0; i < needs.size(); ++i) {
            const PixelRect& place = even.places[i];
            // Clipped to the client's right edge, since a label that reaches past it only shows
            // that much.
            const int width = std::min(place.width, even.client.width - place.left);
            if (needs[i].whole && needs[i].whole(width) > place.height)
                return false;
        }
        return true;
    });
}

bool overlap(const PixelRect& a, const PixelRect& b)
{
    // Strict comparisons, so rectangles that only touch do not overlap.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
        && b.top < a.top + a.height;
}

// Every control whole inside the client area, showing all it holds (a list at least one row at a time),
// none over another, and a line across no control.
void checkWhole(const Placement& placement, const std::vector<HeightNeed>& needs)
{
    // One place per control, in the table's order.
    REQUIRE(placement.places.size() == helpWindow.controlCount);
    for (std::size_t i = 0; i < placement.places.size(); ++i) {
        CAPTURE(helpControls[i].name);
        const PixelRect& place = placement.places[i];
        CHECK(place.left >= 0);
        CHECK(place.top >= 0);
        CHECK(place.left + place.width <= placement.client.width);
        CHECK(place.top + place.height <= placement.client.height);
        if (needs[i].whole) {
            // A control may show less than all it holds only where the whole placement scrolls and
            // the control has a scrolled need; it must then hold that, for the list its tallest
            // row.
            const bool scrolls = placement.scrolls && needs[i].scrolled;
            CHECK(place.height >= (scrolls ? needs[i].scrolled(place.width) : needs[i].whole(place.width)));
        }
        for (std::size_t j = 0; j < i; ++j) {
            CAPTURE(helpControls[j].name);
            const PixelRect& other = placement.places[j];
            // A line has height 0, so it is tested as a band from one pixel above its y to one
            // below.
            if (place.height == 0 || other.height == 0) { // a line: 2 pixels about its y
                const PixelRect line = place.height == 0 ? place : other;
                const PixelRect box = place.height == 0 ? other : place;
                CHECK(!overlap({line.left, line.top - 1, line.width, 2}, box));
            } else {
                CHECK(!overlap(place, other));
            }
        }
    }
}

} // namespace

TEST_CASE("the help window fits its free area: texts wrap first, the rows scroll last")
{
    struct Case {
        const char* what;
        int dpi;
        double text; // the text size, 1 for 100 %
        PixelSize area;
        bool even, scrolls;
    };
    const Case cases[] = {
        {"a large screen: as drawn", 96, 1, {1920, 1080}, true, false},
        {"1280 x 720 at 100 %", 96, 1, {1280, 720}, true, false},
        {"1280 x 720 at 150 %", 144, 1, {1280, 720}, true, false},
        {"1280 x 720 at 200 %", 192, 1, {1280, 720}, false, false},
        {"1280 x 720 at 200 %, text at 150 %", 192, 1.5, {1280, 720}, false, true},
        {"1600 x 1200 at 200 %, text at 200 %", 192, 2, {1600, 1200}, false, true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        // The frame grows with DPI: 16 × 32 at 96, 32 × 64 at 192.
        const PixelSize frame{c.dpi / 6, c.dpi / 3};
        // The text size in pixels grows with both the text setting and the DPI: 1.5 at 192 DPI is
        // k = 3.
        const std::vector<HeightNeed> needs = helpNeeds(c.text * c.dpi / 96);
        const double textScale = evenTextScale(needs, c.dpi);
        const Placement placement = fitWithinArea(helpWindow, needs, c.dpi, textScale, frame, c.area);
        checkWhole(placement, needs);
        CHECK(placement.client.width + frame.width <= c.area.width);
        CHECK(placement.client.height + frame.height <= c.area.height);
        CHECK(placement.scrolls == c.scrolls);
        CHECK(placement.scale >= 1);
        // wraps is set exactly where the even layout could not be kept.
        CHECK(placement.wraps == !c.even);
        if (c.even) { // exactly the twips grown by the one factor; Label3 ends at the window's edge
            const auto at = [&](int twips) { return twipsToPixels(twips, c.dpi, textScale); };
            CHECK(placement.scale == textScale);
            CHECK(placement.client.width == at(helpWindow.frame.width));
            CHECK(placement.client.height == at(helpWindow.frame.height));
            for (std::size_t i = 0; i < helpWindow.controlCount; ++i) {
                CAPTURE(helpControls[i].name);
                const TwipsRect& t = helpControls[i].place;
                // Each control ends at its own right edge or the client's, whichever is nearer, so
                // Label3 is cut at the edge.
                const int right = std::min(at(t.left) + at(t.width), placement.client.width);
                CHECK(placement.places[i].left == at(t.left));
                CHECK(placement.places[i].top == at(t.top));
                CHECK(placement.places[i].width == right - at(t.left));
                CHECK(placement.places[i].height == at(t.height));
            }
        } else {
            // Where texts wrap, the window grows by less than the texts ask.
            CHECK(placement.scale < textScale);
        }
    }
}

TEST_CASE("a label that wraps moves down only what lies below it")
{
    const int dpi = 96;
    // Twelve words make Label1 wrap at the width the help window gives it.
    const std::vector<HeightNeed> needs = helpNeeds(1, 12, 12); // "Written by:" twelve words long
    const Placement placement
        = fitWithinArea(helpWindow, needs, dpi, evenTextScale(needs, dpi), {16, 32}, {700, 600});
    const Placement even = placedEvenly(helpWindow, dpi, placement.scale);
    checkWhole(placement, needs);
    REQUIRE(placement.places[1].height > even.places[1].height); // Label1 wrapped
    // Label1's growth must push every control below it down by at least as much, and the client
    // with them.
    const int grown = placement.places[1].height - even.places[1].height;
    CHECK(placement.places[2].top == even.places[2].top); // OK beside it stays
    for (const std::size_t below : {3u, 4u, 5u, 6u}) {    // Label2, Label3 and both lines move
        CAPTURE(helpControls[below].name);
        CHECK(placement.places[below].top >= even.places[below].top + grown);
    }
    CHECK(placement.client.height >= even.client.height + grown);
}

TEST_CASE("where the help window cannot fit its free area, its texts stay whole")
{
    const int dpi = 192;
    // Label2's one word comes to 500 pixels at k = 5 while its place is about 370 at scale 1, so
    // the scale must pass 1.35, and the window, about 771 pixels wide at scale 1, then exceeds the
    // 640-pixel area.
    const std::vector<HeightNeed> needs = helpNeeds(5); // "Quelbrin" alone is wider than its label
    const double textScale = evenTextScale(needs, dpi);
    const Placement placement = fitWithinArea(helpWindow, needs, dpi, textScale, {32, 64}, {640, 360});
    checkWhole(placement, needs);
    CHECK(placement.scrolls);
    CHECK(placement.client.width + 32 > 640);
    CHECK(placement.scale > 1);
    CHECK(placement.scale < textScale);
    // And no larger than that asks: a step smaller, some text would not show whole.
    const auto least = [&](std::size_t i, int width) {
        return needs[i].scrolled ? needs[i].scrolled(width) : needs[i].whole ? needs[i].whole(width) : 0;
    };
    // The test takes empty places as grownBy's answer that some control cannot hold its least
    // need, here 1/256 below the chosen scale.
    CHECK(detail::grownBy(helpWindow, dpi, placement.scale - 1.0 / 256, least).places.empty());
}

TEST_CASE("the fit never shrinks a control below its even place, nor the layout below its table")
{
    struct Case {
        const char* what;
        int dpi;
        double text;
        PixelSize area;
    };
    const Case cases[] = {
        // Labels wrap; OK, the author and the lines need less than their places.
        {"1280 x 720 at 200 %", 192, 1, {1280, 720}},
        // The rows scroll, given what height is left.
        {"1280 x 720 at 200 %, text at 150 %", 192, 1.5, {1280, 720}},
        // Smaller than the table at 100 %: nothing fits, and the window stays at least as drawn.
        {"a screen smaller than the table", 96, 1, {200, 150}},
        {"a screen smaller than the table, text at 50 %", 96, 0.5, {200, 150}},
        {"a screen smaller than the table at 200 %", 192, 1, {300, 200}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        const PixelSize frame{c.dpi / 6, c.dpi / 3};
        const std::vector<HeightNeed> needs = helpNeeds(c.text * c.dpi / 96);
        const Placement placement = fitWithinArea(helpWindow, needs, c.dpi, evenTextScale(needs, c.dpi), frame, c.area);
        REQUIRE(placement.places.size() == helpWindow.controlCount);
        CHECK(placement.scale >= 1);
        // Compared with the even layout at the scale the fit chose: heights may only grow, widths
        // stay as they are.
        const Placement even = placedEvenly(helpWindow, c.dpi, placement.scale);
        CHECK(placement.client.width >= even.client.width);
        CHECK(placement.client.height >= even.client.height);
        for (std::size_t i = 0; i < helpWindow.controlCount; ++i) {
            CAPTURE(helpControls[i].name);
            CHECK(placement.places[i].height >= even.places[i].height);
            CHECK(placement.places[i].width == even.places[i].width);
        }
    }
}

TEST_CASE("the help box lies whole on its free area: its text wraps narrower, then scrolls")
{
    // The help's text at k times 100 %: 60 lines of 16 pixels at 450 pixels wide, as many more
    // lines as it is made narrower.
    struct Case {
        const char* what;
        double k;
        PixelSize area;
        bool scrolls, narrower;
    };
    const Case cases[] = {
        {"100 % on 1280 x 720: too tall, it scrolls", 1, {1280, 720}, true, false},
        {"100 % on 1920 x 1200", 1, {1920, 1200}, false, false},
        {"150 % on 1280 x 720", 1.5, {1280, 720}, true, false},
        {"200 % on 1280 x 720", 2, {1280, 720}, true, false},
        {"200 % on a screen narrower than the text", 2, {640, 480}, true, true},
        {"100 % on a screen narrower than the text, tall enough", 1, {400, 4000}, false, true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        const auto px = [&](int pixels) { return static_cast<int>(std::lround(pixels * c.k)); };
        TextBoxNeed need;
        need.width = px(450);
        // At k = 1 the text takes 60 lines of 16 at 450 wide, 960 pixels; at 300 wide it takes 90
        // lines, 1440 pixels.
        need.height = [&](int width) { return px(16) * static_cast<int>(std::ceil(60.0 * px(450) / width)); };
        need.line = px(16);
        need.button = {px(88), px(26)};
        need.margin = px(11);
        need.scrollBar = px(17);
        const PixelSize frame{px(16), px(39)};
        const TextBoxPlacement box = textBoxWithinArea(need, frame, c.area);
        CHECK(box.scrolls == c.scrolls);
        CHECK(box.client.width + frame.width <= c.area.width);
        CHECK(box.client.height + frame.height <= c.area.height);
        // The text inside the client area, the button below it, both whole.
        CHECK(box.text.left >= 0);
        CHECK(box.text.top >= 0);
        CHECK(box.text.left + box.text.width <= box.client.width);
        CHECK(box.button.left >= 0);
        CHECK(box.button.top >= box.text.top + box.text.height);
        CHECK(box.button.left + box.button.width <= box.client.width);
        CHECK(box.button.top + box.button.height <= box.client.height);
        CHECK(box.button.width == need.button.width);
        CHECK(box.button.height == need.button.height);
        // While the text scrolls its box keeps room for the scroll bar, so the width for text is
        // the box less scrollBar.
        const int textWidth = box.text.width - (box.scrolls ? need.scrollBar : 0);
        // The text is narrower than asked only where the area is too narrow for it: 640 wide at
        // 200 % and 400 wide at 100 %.
        CHECK((textWidth < need.width) == c.narrower);
        if (box.scrolls)
            CHECK(box.text.height >= need.line);
        else // all of it shows
            CHECK(box.text.height >= need.height(textWidth));
    }
    // Where a line alone is taller than the area, the box shows one, and is larger than the area.
    TextBoxNeed need;
    need.width = 450;
    need.height = [](int) { return 960; };
    need.line = 16;
    need.button = {88, 26};
    need.margin = 11;
    need.scrollBar = 17;
    // The area leaves 60 − 39 = 21 pixels for the client, less than one 16-pixel line plus the
    // 26-pixel button, yet the box still shows one line and so exceeds the area.
    const TextBoxPlacement box = textBoxWithinArea(need, {16, 39}, {1280, 60});
    CHECK(box.scrolls);
    CHECK(box.text.height == 16);
}

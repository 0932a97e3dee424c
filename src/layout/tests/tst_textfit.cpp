// Whether a window's measured texts fit its layout, how far it grows for them, and the
// heights of wrapped rows: what both front-ends decide over the sizes they measure.
#include "layout/TextFit.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace palkeep::layout;

namespace {

// Needs that fit any layout: nothing measured anywhere.
std::vector<TextNeed> nothing(const WindowTable& table)
{
    // One default need per control, in the table's order, so a case can overwrite a single slot
    // found by indexOf; the menu's items get no slot, and the first test expects such needs to
    // fit.
    return std::vector<TextNeed>(table.controlCount);
}

// Twips to pixels at 96 DPI, grown by `scale`; the progress window's 4500 twips come to 300 pixels
// this way, so at scale 1 fifteen twips make a pixel.
int at(int twips, double scale = 1)
{
    return twipsToPixels(twips, 96, scale);
}

} // namespace

TEST_CASE("a text fits the part of its control inside the window, less what the control keeps")
{
    // Label2 starts at 2280 twips and is 1812 wide, so it ends at 4092, past the client width of
    // 3864.
    const std::size_t label = mainWindow.indexOf("Label2"); // reaches past the window's right edge
    const std::size_t button = mainWindow.indexOf("cmdAddFriend");
    const std::size_t list = mainWindow.indexOf("lstFriend");
    const TwipsRect& labelPlace = mainWindow.controls[label].place;
    // The visible part in pixels: the client's right edge less the label's left, each converted on
    // its own; at 15 twips a pixel that is about 258 − 152, against about 121 for the whole label.
    const int seen = at(mainWindow.frame.width) - at(labelPlace.left);
    // Guards the premise: were the label wholly inside, the first two cases would test its full
    // width, not the clipped part.
    REQUIRE(seen < at(labelPlace.width));
    const TwipsRect& buttonPlace = mainWindow.controls[button].place;
    const TwipsRect& listPlace = mainWindow.controls[list].place;

    // Each need is a text size, what the control keeps around the text, and a rows function from a
    // width to a height; size and kept part add up, so width − 12 plus 12 fits, width − 11 does
    // not, and height − 5 plus 6 is a pixel too many.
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
        // Every other control asks nothing, so the result hangs on this one need alone.
        std::vector<TextNeed> needs = nothing(mainWindow);
        needs[c.control] = c.need;
        // Called without the last argument, rows are held to the list's height; the next call,
        // given false, expects each rows case to fit whatever it asks.
        CHECK(textsFit(mainWindow, needs, 96, 1) == c.fits);
        // Rows are left out where they may scroll; the rest is not.
        CHECK(textsFit(mainWindow, needs, 96, 1, false) == (c.fits || c.need.rows != nullptr));
    }

    // A line shows no text: whatever is said of it is not looked at.
    std::vector<TextNeed> needs = nothing(helpWindow);
    // Line1 is given sizes and rows that could never fit; the check passes only because a line's
    // need is skipped.
    needs[helpWindow.indexOf("Line1")] = {{neverFits, neverFits}, {}, [](int) { return neverFits; }};
    CHECK(textsFit(helpWindow, needs, 96, 1));
}

TEST_CASE("a layout grows by the smallest factor at which every text fits")
{
    const std::size_t label = helpWindow.indexOf("Label3"); // reaches past the right edge
    const std::size_t list = helpWindow.indexOf("List1");
    const TwipsRect& listPlace = helpWindow.controls[list].place;
    // Label3 runs from 240 to 5892 twips, past the 5784-twip client, so `seen` is its clipped
    // width as in the first test.
    const int seen = at(helpWindow.frame.width) - at(helpWindow.controls[label].place.left);

    // With nothing measured the layout stays as drawn, factor 1.
    CHECK(textScale(helpWindow, nothing(helpWindow), 96) == 1);

    std::vector<TextNeed> needs = nothing(helpWindow);
    // Twice the visible width: the clipped part grows with the layout, so a factor of about 2 is
    // needed.
    needs[label] = {{2 * seen, 5}, {}, {}};
    double scale = textScale(helpWindow, needs, 96);
    CHECK(scale == doctest::Approx(2).epsilon(0.01));
    CHECK(textsFit(helpWindow, needs, 96, scale));
    // 1/256 below the found factor must fail, so it is the least that fits, not merely one that
    // does.
    CHECK_FALSE(textsFit(helpWindow, needs, 96, scale - 1.0 / 256));

    // Rows that hold their words in any width but need three times the list's height.
    needs = nothing(helpWindow);
    // The rows ignore the width and always ask three list heights, so only height decides and the
    // factor comes to about 3.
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
    // The padding is added on both sides, 26 + 2 × 3 = 32, while neverFits passes through
    // unchanged.
    CHECK(rowHeight(26, 3) == 32);
    CHECK(rowHeight(neverFits, 3) == neverFits);

    // Each row is its text plus twice the padding, 19, 32 and 19, and the list adds its 4 once: 4
    // + 19 + 32 + 19 = 74, the tallest 32 + 4 = 36; with no rows both are 4, and one row whose
    // word does not fit makes both neverFits.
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
    // Text 40 × 13 plus the kept 12 × 6 needs 52 wide and 19 high: from 52 pixels on the height is
    // 19, at 51 it is neverFits, and no scrolled need is given.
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

namespace {

// A text broken at `starts`, one line each.
template <class Char>
std::vector<std::basic_string<Char>> linesOf(std::basic_string_view<Char> text, const std::vector<std::size_t>& starts)
{
    // `starts` holds, in rising order, the offset where each line after the first begins; the
    // pieces between them, then the rest, are the lines, so no starts gives one line.
    std::vector<std::basic_string<Char>> lines;
    std::size_t from = 0;
    for (const std::size_t start : starts) {
        lines.emplace_back(text.substr(from, start - from));
        from = start;
    }
    lines.emplace_back(text.substr(from));
    return lines;
}

// 7 pixels a character, as a UTF-8 text's code points count.
int utf8Width(std::string_view text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so counting the others counts code
    // points.
    return 7 * static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

TEST_CASE("a long path is broken after its separators into lines within the width")
{
    // Wrapped in std::function, the form passed to lineStarts below.
    const std::function<int(std::string_view)> widthOf = utf8Width;
    // Breaks fall after a backslash, slash or space, at the last one that keeps the line within
    // the width: "Friends file: C:\Program " would be 25 characters against 24, so the first line
    // ends after "C:\"; a run with no break inside the width is cut between characters, and a
    // width below one character still puts one on each line.
    const struct {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits: one line", "Friends file: C:\\a\\Friends.txt", 7 * 31, {"Friends file: C:\\a\\Friends.txt"}},
        {"after backslashes and spaces",
         "Friends file: C:\\Program Files (x86)\\Microsoft Internet Gaming Zone\\common\\Friends.txt",
         7 * 24,
         {"Friends file: C:\\", "Program Files (x86)\\", "Microsoft Internet ", "Gaming Zone\\common\\",
          "Friends.txt"}},
        {"after slashes",
         "/home/ann/.wine/drive_c/Program Files/common/Friends.txt",
         7 * 20,
         {"/home/ann/.wine/", "drive_c/Program ", "Files/common/", "Friends.txt"}},
        {"a name longer than a line is cut between characters",
         "C:\\abcdefghijklmnopqrstuvwxyz\\x",
         7 * 10,
         {"C:\\", "abcdefghij", "klmnopqrst", "uvwxyz\\x"}},
        {"narrower than a character: one a line", "a\\b", 3, {"a", "\\", "b"}},
        {"never inside a character",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xe2\x82\xac\xe2\x82\xac",
         7 * 2,
         {"\xc3\xa9\xc3\xa9", "\xc3\xa9\xe2\x82\xac", "\xe2\x82\xac"}},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        const std::string_view text = c.text;
        const std::vector<std::size_t> starts = lineStarts(text, c.width, widthOf);
        CHECK(linesOf(text, starts) == c.lines);
    }
}

TEST_CASE("a UTF-16 path is broken within the width, never inside a surrogate pair")
{
    // Low surrogates, 0xDC00 to 0xDFFF, are not counted, so a surrogate pair measures 5 pixels
    // like a single unit, and at width 10 each line holds two code points.
    const std::function<int(std::u16string_view)> widthOf = [](std::u16string_view text) {
        return 5 * static_cast<int>(std::count_if(text.begin(), text.end(), [](char16_t c) {
                   return c < 0xDC00 || c > 0xDFFF;
               }));
    };
    // U+1F600 is two units: "a" and three of them, then "\b".
    const std::u16string text = u"a\U0001F600\U0001F600\U0001F600\\b";
    const std::vector<std::size_t> starts = lineStarts(std::u16string_view(text), 10, widthOf);
    CHECK(linesOf(std::u16string_view(text), starts)
          == std::vector<std::u16string>{u"a\U0001F600", u"\U0001F600\U0001F600", u"\\b"});
}

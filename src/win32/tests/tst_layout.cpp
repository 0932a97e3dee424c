// Both windows keep their twips layout at 100 %, 150 % and 200 % (96, 144 and 192 DPI, as
// Windows tells a per-monitor aware window when it moves to such a monitor): places and
// sizes, nothing overlapping, and no control's text cut off in the font it is drawn with.
#include "Program.h"

#include <algorithm>

using namespace test;
using palkeep::win32::TwipsRect;
using palkeep::win32::twipsToPixels;

namespace {

struct Placed {
    int id;
    TwipsRect twips;
};

const Placed mainLayout[] = {
    {Form1::Label1, {120, 240, 1812, 252}},      {Form1::lstFriend, {120, 600, 1932, 1584}},
    {Form1::Label2, {2280, 240, 1812, 252}},     {Form1::txtFriend, {2280, 600, 1452, 372}},
    {Form1::cmdAddFriend, {2280, 1080, 1452, 492}}, {Form1::cmdExit, {2280, 1680, 612, 492}},
    {Form1::Command2, {3120, 1680, 612, 492}},
};
const Placed helpLayout[] = {
    {Form2::List1, {0, 0, 5772, 1200}},        {Form2::Label1, {0, 1320, 1212, 252}},
    {Form2::Command1, {3600, 1320, 2052, 1332}}, {Form2::Label2, {480, 1920, 2772, 612}},
    {Form2::Label3, {240, 2880, 5652, 252}},
};

void moveToDpi(HWND window, int dpi)
{
    RECT suggested{};
    GetWindowRect(window, &suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

RECT placeIn(HWND window, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE textSize(HWND control)
{
    std::wstring text = textOf(control);
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    REQUIRE(font);
    return palkeep::win32::textExtent(font, text.c_str(), static_cast<int>(text.size()));
}

void checkLayout(HWND window, TwipsRect frame, const Placed* begin, const Placed* end, int dpi)
{
    RECT client{};
    GetClientRect(window, &client);
    CHECK(client.right == twipsToPixels(frame.width, dpi));
    CHECK(client.bottom == twipsToPixels(frame.height, dpi));

    std::vector<RECT> placed;
    for (const Placed* p = begin; p != end; ++p) {
        CAPTURE(p->id);
        const HWND control = GetDlgItem(window, p->id);
        REQUIRE(control);
        const RECT rect = placeIn(window, control);
        const RECT expected = twipsToPixels(p->twips, dpi);
        CHECK(rect.left == expected.left);
        CHECK(rect.top == expected.top);
        CHECK(rect.right == expected.right);
        CHECK(rect.bottom == expected.bottom);
        for (const RECT& other : placed) {
            RECT overlap{};
            CHECK(!IntersectRect(&overlap, &other, &rect));
        }
        placed.push_back(rect);

        // Text whole inside what shows of the control: a label may reach past the window's edge.
        const SIZE text = textSize(control);
        RECT inside{};
        GetClientRect(control, &inside);
        wchar_t kind[16] = {};
        GetClassNameW(control, kind, 16);
        const bool button = lstrcmpiW(kind, L"Button") == 0;
        const int margin = button ? MulDiv(3, dpi, 96) : 0; // a button's edge and focus frame
        const int room = std::min<int>(inside.right, client.right - rect.left) - 2 * margin;
        CHECK(text.cx <= room);
        CHECK(text.cy <= inside.bottom - 2 * margin);
    }
}

int fontHeight(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return std::abs(font.lfHeight);
}

} // namespace

TEST_CASE("both windows keep their layout at 100, 150 and 200 percent")
{
    int heightAt96 = 0;
    for (const int dpi : {96, 144, 192}) {
        CAPTURE(dpi);
        Program program;
        Form1& form = program.start("Ann\r\n");
        program.chooseHelp();
        const HWND help = form.helpWindow();
        REQUIRE(help);
        if (palkeep::win32::dpiOf(form.hwnd()) != dpi) {
            moveToDpi(form.hwnd(), dpi);
            moveToDpi(help, dpi);
        }
        checkLayout(form.hwnd(), {0, 0, 3864, 2352}, std::begin(mainLayout), std::end(mainLayout), dpi);
        checkLayout(help, {0, 0, 5784, 3324}, std::begin(helpLayout), std::end(helpLayout), dpi);

        // The text grows with the scale, as sharp as the rest.
        const int height = fontHeight(program.control(Form1::cmdAddFriend));
        if (dpi == 96)
            heightAt96 = height;
        CHECK(std::abs(height - MulDiv(heightAt96, dpi, 96)) <= 1);

        // The name box's line and the list's rows are as tall as their font.
        const SIZE line = textSize(program.control(Form1::cmdAddFriend));
        RECT box{};
        GetClientRect(program.box(), &box);
        CHECK(line.cy <= box.bottom);
        CHECK(SendMessageW(program.list(), LB_GETITEMHEIGHT, 0, 0) >= line.cy);
        const int author = fontHeight(GetDlgItem(help, Form2::Label2));
        CHECK(author <= MulDiv(18, dpi, 72));
        CHECK(author >= MulDiv(12, dpi, 72));
    }
}

TEST_CASE("each window starts on the screen where its frame puts it")
{
    Program program;
    Form1& form = program.start();
    program.chooseHelp();
    REQUIRE(form.helpWindow());
    const struct {
        HWND window;
        TwipsRect frame;
    } windows[] = {{form.hwnd(), {4692, 636, 3864, 2352}}, {form.helpWindow(), {3648, 3300, 5784, 3324}}};
    for (const auto& w : windows) {
        const int dpi = palkeep::win32::dpiOf(w.window);
        RECT outer{};
        GetWindowRect(w.window, &outer);
        CHECK(outer.left == twipsToPixels(w.frame.left, dpi));
        CHECK(outer.top == twipsToPixels(w.frame.top, dpi));
        checkLayout(w.window, w.frame, nullptr, nullptr, dpi);
    }
}

TEST_CASE("a label too wide for its place gets a smaller font until it fits")
{
    Program program;
    Form1& form = program.start();
    const HWND label = program.control(Form1::Label1);
    const int dpi = palkeep::win32::dpiOf(form.hwnd());
    // As a wider desktop font would make it: the text no longer fits in the message font.
    SetWindowTextW(label, L"Current Friends, all of them");
    REQUIRE(textSize(label).cx > placeIn(form.hwnd(), label).right - placeIn(form.hwnd(), label).left);
    moveToDpi(form.hwnd(), dpi); // lays the window out again

    const RECT place = placeIn(form.hwnd(), label);
    CHECK(textSize(label).cx <= place.right - place.left);
    CHECK(fontHeight(label) < fontHeight(program.control(Form1::cmdAddFriend)));
    CHECK(fontHeight(label) >= MulDiv(6, dpi, 72));
}

// Both windows keep their twips layout at 100 %, 150 % and 200 % (96, 144 and 192 DPI, as
// Windows tells a per-monitor aware window when it moves to such a monitor): places and
// sizes, grown with the whole window where the desktop's font needs more room, nothing
// overlapping, and no control's text cut off in the font it is drawn with.
#include "BiggerText.h"
#include "Program.h"
#include "win32/HelpBox.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// What a push button keeps between its edge and its text at dpi: the theme's content margins
// (at 96 DPI, grown with the DPI), else the classic 3 pixels.
RECT buttonMargins(int dpi)
{
    RECT margins{3, 3, 3, 3};
    if (const HTHEME theme = OpenThemeData(nullptr, L"BUTTON")) {
        MARGINS content{};
        if (SUCCEEDED(GetThemeMargins(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, TMT_CONTENTMARGINS, nullptr, &content)))
            margins = {content.cxLeftWidth, content.cyTopHeight, content.cxRightWidth, content.cyBottomHeight};
        CloseThemeData(theme);
    }
    return {MulDiv(margins.left, dpi, 96), MulDiv(margins.top, dpi, 96), MulDiv(margins.right, dpi, 96),
            MulDiv(margins.bottom, dpi, 96)};
}

// Twips at dpi, grown by scale.
int pixels(int twips, int dpi, double scale)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0 * scale));
}

// How much the window has grown its layout: 1 when its client area is the frame's.
double scaleOf(HWND window, TwipsRect frame, int dpi)
{
    RECT client{};
    GetClientRect(window, &client);
    return client.right == twipsToPixels(frame.width, dpi) ? 1 : client.right / (frame.width * dpi / 1440.0);
}

// The controls at their twips places grown by the window's one factor, `largest` at most:
// exactly in place when it has not grown, else within the pixels that rounding moves.
void checkLayout(HWND window, TwipsRect frame, const Placed* begin, const Placed* end, int dpi, double largest = 1.25)
{
    const double scale = scaleOf(window, frame, dpi);
    CAPTURE(scale);
    CHECK(scale < largest);
    const int slack = scale == 1 ? 0 : 2;
    RECT client{};
    GetClientRect(window, &client);
    CHECK(std::abs(client.bottom - pixels(frame.height, dpi, scale)) <= slack);

    std::vector<RECT> placed;
    for (const Placed* p = begin; p != end; ++p) {
        CAPTURE(p->id);
        const HWND control = GetDlgItem(window, p->id);
        REQUIRE(control);
        const RECT rect = placeIn(window, control);
        const int left = pixels(p->twips.left, dpi, scale);
        const int top = pixels(p->twips.top, dpi, scale);
        CHECK(std::abs(rect.left - left) <= slack);
        CHECK(std::abs(rect.top - top) <= slack);
        // The help window's label that reaches past the window's edge ends at it.
        const int reach = left + pixels(p->twips.width, dpi, scale);
        const int right = begin == std::begin(helpLayout) ? std::min<int>(reach, client.right) : reach;
        CHECK(std::abs(rect.right - right) <= slack);
        CHECK(std::abs(rect.bottom - (top + pixels(p->twips.height, dpi, scale))) <= slack);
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
        const RECT margins = button ? buttonMargins(dpi) : RECT{};
        const int room = std::min<int>(inside.right, client.right - rect.left) - margins.left - margins.right;
        CHECK(text.cx <= room);
        CHECK(text.cy <= inside.bottom - margins.top - margins.bottom);
    }
}

// All the instruction rows at once, each wrapped whole inside its row, and nothing to scroll.
void checkInstructions(HWND list)
{
    RECT client{};
    GetClientRect(list, &client);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    CHECK(count == 5);
    CHECK(SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 0);
    for (int row = 0; row < count; ++row) {
        CAPTURE(row);
        RECT item{};
        REQUIRE(SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item)) != LB_ERR);
        CHECK(item.top >= 0);
        CHECK(item.bottom <= client.bottom);
        CHECK(item.right <= client.right);
        const std::wstring text = rowsOf(list)[static_cast<std::size_t>(row)];
        RECT wrapped{0, 0, item.right - item.left, 0};
        DrawTextW(dc, text.c_str(), -1, &wrapped, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        CHECK(wrapped.right <= item.right - item.left);
        CHECK(wrapped.bottom <= item.bottom - item.top);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (GetScrollBarInfo(list, OBJID_VSCROLL, &bar))
        CHECK((bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) != 0);
    CHECK(!(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL));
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
    SIZE authorAt96{};
    for (const int dpi : {96, 144, 192}) {
        CAPTURE(dpi);
        Program program;
        Form1& form = program.start("Ann\r\n");
        const HWND help = program.chooseHelp();
        if (palkeep::win32::dpiOf(form.hwnd()) != dpi) {
            moveToDpi(form.hwnd(), dpi);
            moveToDpi(help, dpi);
        }
        checkLayout(form.hwnd(), {0, 0, 3864, 2352}, std::begin(mainLayout), std::end(mainLayout), dpi);
        // Five wrapped rows of instructions need more room than the list's twips give.
        checkLayout(help, {0, 0, 5784, 3324}, std::begin(helpLayout), std::end(helpLayout), dpi, 2);
        checkInstructions(GetDlgItem(help, Form2::List1));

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
        // Drawn at the DPI, not at a bitmap face's 96-DPI size with its letters spread apart.
        const SIZE quelbrin = textSize(GetDlgItem(help, Form2::Label2));
        if (dpi == 96)
            authorAt96 = quelbrin;
        CHECK(std::abs(quelbrin.cy - MulDiv(authorAt96.cy, dpi, 96)) <= MulDiv(2, dpi, 96));
        CHECK(std::abs(quelbrin.cx - MulDiv(authorAt96.cx, dpi, 96)) <= MulDiv(authorAt96.cx, dpi, 96) / 10);
    }
}

TEST_CASE("each window starts on the screen where its frame puts it")
{
    Program program;
    Form1& form = program.start();
    program.chooseHelp();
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
        checkLayout(w.window, w.frame, nullptr, nullptr, dpi, 2);
    }
}

TEST_CASE("a text too wide for its place grows the whole window, never shrinks")
{
    Program program;
    Form1& form = program.start();
    const HWND label = program.control(Form1::Label1);
    const int dpi = palkeep::win32::dpiOf(form.hwnd());
    const int font = fontHeight(label);
    REQUIRE(scaleOf(form.hwnd(), {0, 0, 3864, 2352}, dpi) == 1);
    // As a wider desktop font would make it: the text no longer fits in its place.
    SetWindowTextW(label, L"Current Friends, all of them");
    REQUIRE(textSize(label).cx > twipsToPixels(1812, dpi));
    moveToDpi(form.hwnd(), dpi); // lays the window out again

    CHECK(fontHeight(label) == font);
    const double scale = scaleOf(form.hwnd(), {0, 0, 3864, 2352}, dpi);
    CHECK(scale > 1);
    checkLayout(form.hwnd(), {0, 0, 3864, 2352}, std::begin(mainLayout), std::end(mainLayout), dpi);
    // By the smallest factor: the text that needed it fills its grown place to a pixel or two.
    const RECT place = placeIn(form.hwnd(), label);
    CHECK(place.right - place.left - textSize(label).cx <= 2);
}

TEST_CASE("each window is kept on the screen's free area, moved just far enough")
{
    Program program;
    Form1& form = program.start();
    program.chooseHelp();
    for (const HWND window : {form.hwnd(), form.helpWindow()}) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        REQUIRE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
        const RECT free = monitor.rcWork;
        RECT before{};
        GetWindowRect(window, &before);
        REQUIRE(before.right - before.left < free.right - free.left);
        REQUIRE(before.bottom - before.top < free.bottom - free.top);

        // Sent to a place past the free area's bottom-right corner, as the system may suggest.
        const int dpi = palkeep::win32::dpiOf(window);
        RECT suggested{free.right - 20, free.bottom - 20, free.right + 500, free.bottom + 400};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT after{};
        GetWindowRect(window, &after);
        CHECK(after.right == free.right);
        CHECK(after.bottom == free.bottom);
        CHECK(after.right - after.left == before.right - before.left);
        CHECK(after.bottom - after.top == before.bottom - before.top);
    }
}

namespace {

// Whether the window's own client area, its controls left out, is painted in one colour only.
bool plainClientArea(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    REQUIRE(bitmap);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const std::size_t count = static_cast<std::size_t>(client.right) * static_cast<std::size_t>(client.bottom);
    const bool plain = std::all_of(pixels, pixels + count, [&](std::uint32_t pixel) { return pixel == pixels[0]; });
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return count > 0 && plain;
}

} // namespace

TEST_CASE("the progress window shows its text whole, in the main window's font at 100 and 200 percent")
{
    namespace fstest = palkeep::fs::testing;
    Program program;
    program.progressAfter = std::chrono::milliseconds(0); // as if the work had taken long already
    struct Seen {
        bool plain = false;
        int fontHeight = 0;
        SIZE text{};
        RECT label{};
    };
    std::vector<Seen> seen; // once per load or save, at its first read or write with the progress shown
    bool look = true;
    fstest::suite::setCallHook([&](const fstest::Call& call) {
        const HWND progress = program.form ? program.form->progressWindow() : nullptr;
        if (!look || (call.op != fstest::Op::Read && call.op != fstest::Op::Write) || !progress)
            return;
        look = false;
        const HWND label = GetWindow(progress, GW_CHILD);
        Seen now;
        now.plain = plainClientArea(progress);
        now.fontHeight = fontHeight(label);
        now.text = textSize(label);
        GetClientRect(label, &now.label);
        seen.push_back(now);
    });
    const std::string name(300 * 1024, 'a');
    fstest::suite::startRecording();
    Form1& form = program.start(name + "\r\n");
    const int at96 = fontHeight(program.control(Form1::txtFriend));
    moveToDpi(form.hwnd(), 192);
    const int at192 = fontHeight(program.control(Form1::txtFriend));
    look = true;
    program.save();
    fstest::suite::stopRecording();
    fstest::suite::setCallHook(nullptr);

    CHECK(std::abs(at192 - 2 * at96) <= 1);
    REQUIRE(seen.size() == 2);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        CAPTURE(i);
        CHECK(seen[i].plain); // no caption drawn in the client area: only the label's text
        CHECK(seen[i].fontHeight == (i == 0 ? at96 : at192));
        CHECK(seen[i].text.cx <= seen[i].label.right);
        CHECK(seen[i].text.cy <= seen[i].label.bottom);
    }
}

namespace {

// How tall a label's text is, wrapped at the label's width as the label draws it, and whether
// each of its words fits that width.
SIZE wrappedSize(HWND label)
{
    RECT inside{};
    GetClientRect(label, &inside);
    const std::wstring text = textOf(label);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT wrapped{0, 0, inside.right, 0};
    DrawTextW(dc, text.c_str(), -1, &wrapped, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return {wrapped.right, wrapped.bottom};
}

} // namespace

// Free areas too small for the help window grown evenly: its labels wrap, and its rows scroll
// where they must. The system keeps a window no larger than the primary screen (Wine's has
// 1024 x 768 pixels) unless the window asks for more, so these areas, larger than that, show
// that the help window is as large as its layout made it.
TEST_CASE("on a 1280 x 720 free area the help window lies whole, OK and every label in it, its rows reachable")
{
    struct Case {
        RECT area;
        double text; // the desktop's text size, 1 for 100 %
        int dpi;
    };
    const Case cases[] = {
        {{0, 0, 1280, 720}, 1.0, 96},   {{0, 0, 1280, 720}, 1.0, 144},   {{0, 0, 1280, 720}, 1.0, 192},
        {{0, 0, 1280, 720}, 1.5, 96},   {{0, 0, 1280, 720}, 1.5, 144},   {{0, 0, 1280, 720}, 1.5, 192},
        {{0, 0, 1600, 1200}, 2.0, 192},
    };
    for (const Case& c : cases) {
        CAPTURE(c.area.right);
        CAPTURE(c.text);
        CAPTURE(c.dpi);
        palkeep::win32::setWorkAreaForTesting(&c.area);
        BiggerText bigger(c.text);
        Program program;
        program.start("Ann\r\n");
        const HWND help = program.chooseHelp();
        moveToDpi(help, c.dpi);
        RECT outer{};
        GetWindowRect(help, &outer);
        CHECK(outer.left >= c.area.left);
        CHECK(outer.top >= c.area.top);
        CHECK(outer.right <= c.area.right);
        CHECK(outer.bottom <= c.area.bottom);
        RECT client{};
        GetClientRect(help, &client);
        // Never smaller than its layout as drawn at the DPI.
        CHECK(client.right >= twipsToPixels(5784, c.dpi));
        CHECK(client.bottom >= twipsToPixels(3324, c.dpi));
        std::vector<RECT> placed;
        for (const int id : {Form2::List1, Form2::Label1, Form2::Command1, Form2::Label2, Form2::Label3}) {
            CAPTURE(id);
            const HWND control = GetDlgItem(help, id);
            const RECT rect = placeIn(help, control);
            CHECK(rect.left >= 0);
            CHECK(rect.top >= 0);
            CHECK(rect.right <= client.right);
            CHECK(rect.bottom <= client.bottom);
            for (const RECT& other : placed) {
                RECT overlap{};
                CHECK(!IntersectRect(&overlap, &other, &rect));
            }
            placed.push_back(rect);
            if (id == Form2::List1)
                continue; // its rows scroll where they must
            RECT inside{};
            GetClientRect(control, &inside);
            if (id == Form2::Command1) {
                const SIZE size = textSize(control);
                const RECT margins = buttonMargins(c.dpi);
                CHECK(size.cx <= inside.right - margins.left - margins.right);
                CHECK(size.cy <= inside.bottom - margins.top - margins.bottom);
            } else {
                const SIZE size = wrappedSize(control);
                CHECK(size.cx <= inside.right);
                CHECK(size.cy <= inside.bottom);
            }
        }
        // Every row can be reached: scrolled to each, it shows whole.
        const HWND list = GetDlgItem(help, Form2::List1);
        RECT inside{};
        GetClientRect(list, &inside);
        for (int row = 0; row < 5; ++row) {
            CAPTURE(row);
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
            RECT item{};
            SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            CHECK(item.top >= 0);
            CHECK(item.bottom <= inside.bottom);
        }
    }
    palkeep::win32::setWorkAreaForTesting(nullptr);
}

namespace {

// The desktop's status font, which tooltips take, grown by a factor for the test's length.
class BiggerToolTips {
public:
    explicit BiggerToolTips(double factor)
    {
        m_saved.cbSize = sizeof m_saved;
        REQUIRE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0));
        NONCLIENTMETRICSW bigger = m_saved;
        bigger.lfStatusFont.lfHeight = static_cast<LONG>(std::lround(bigger.lfStatusFont.lfHeight * factor));
        REQUIRE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof bigger, &bigger, 0));
    }
    ~BiggerToolTips() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof m_saved, &m_saved, 0); }
    BiggerToolTips(const BiggerToolTips&) = delete;
    BiggerToolTips& operator=(const BiggerToolTips&) = delete;

private:
    NONCLIENTMETRICSW m_saved{};
};

int widthIn(HWND window, const std::wstring& text)
{
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

} // namespace

// The list's tooltip names the friends file. A tooltip wraps only at spaces and is cut at the
// screen's edge: the path is broken after its separators, each line within the work area.
TEST_CASE("the list's tooltip shows a long path whole within the work area, broken at its separators")
{
    struct Case {
        int width;   // of the work area
        double text; // the tooltips' text size, 1 for 100 %
        bool breaks; // the path is broken
    };
    const Case cases[] = {{1280, 1.0, false}, {360, 1.0, true}, {240, 1.0, true}, {700, 2.0, true}, {400, 2.0, true}};
    for (const Case& c : cases) {
        CAPTURE(c.width);
        CAPTURE(c.text);
        const RECT area{0, 0, c.width, 720};
        palkeep::win32::setWorkAreaForTesting(&area);
        BiggerToolTips bigger(c.text);
        Program program;
        Form1& form = program.start("Ann\r\n");
        const HWND tips = form.toolTipWindow();
        REQUIRE(tips);
        const std::wstring said = form.toolTip(program.list());
        const std::wstring whole = L"Friends file: " + friendsFile;
        std::vector<std::wstring> lines;
        for (std::size_t from = 0;;) {
            const std::size_t end = said.find(L"\r\n", from);
            lines.push_back(said.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
            if (end == std::wstring::npos)
                break;
            from = end + 2;
        }
        std::wstring joined;
        for (const std::wstring& line : lines)
            joined += line;
        CHECK(joined == whole);
        CHECK((lines.size() > 1) == c.breaks);
        RECT frame{};
        SendMessageW(tips, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
        for (const std::wstring& line : lines) {
            CAPTURE(palkeep::win32::toUtf8(line));
            CHECK(widthIn(tips, line) + (frame.right - frame.left) <= c.width);
            // Broken only after a separator or a space, where the path has one within reach.
            if (&line != &lines.back())
                CHECK((line.back() == L'\\' || line.back() == L' '));
        }
        // As shown: no wider than the work area.
        SendMessageW(tips, TTM_POPUP, 0, 0);
        RECT shown{};
        GetWindowRect(tips, &shown);
        CHECK(shown.right - shown.left <= c.width);
        SendMessageW(tips, TTM_POP, 0, 0);
    }
    palkeep::win32::setWorkAreaForTesting(nullptr);
}

// The help box's text shows whole where the free area has room, and scrolls where it has not;
// OK stays inside the box, and the box inside the area.
TEST_CASE("the help box scrolls its text only where the free area is too small for it")
{
    std::string help;
    for (int line = 1; line <= 20; ++line)
        help += "Line " + std::to_string(line)
            + " of the help, long enough to be wrapped somewhere on a narrow screen\n";
    struct Case {
        RECT area;
        double text;
        int dpi;
        bool scrolls;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1200}, 1.0, 96, false}, {{0, 0, 1280, 720}, 1.0, 96, false}, {{0, 0, 1280, 720}, 1.5, 144, true},
        {{0, 0, 1280, 720}, 2.0, 192, true},  {{0, 0, 640, 2000}, 1.0, 96, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.area.right);
        CAPTURE(c.area.bottom);
        CAPTURE(c.text);
        CAPTURE(c.dpi);
        palkeep::win32::setWorkAreaForTesting(&c.area);
        BiggerText bigger(c.text);
        palkeep::win32::HelpBox box(palkeep::win32::fromUtf8(help));
        moveToDpi(box.hwnd(), c.dpi);
        CHECK(box.scrolls() == c.scrolls);
        RECT outer{};
        GetWindowRect(box.hwnd(), &outer);
        CHECK(outer.left >= c.area.left);
        CHECK(outer.top >= c.area.top);
        CHECK(outer.right <= c.area.right);
        CHECK(outer.bottom <= c.area.bottom);
        RECT client{};
        GetClientRect(box.hwnd(), &client);
        const RECT ok = placeIn(box.hwnd(), box.ok());
        const RECT text = placeIn(box.hwnd(), box.text());
        CHECK(ok.bottom <= client.bottom);
        CHECK(ok.right <= client.right);
        CHECK(ok.top >= text.bottom);
        // Every line shows at once, or the text scrolls to those that do not.
        // Scrolled to its end, the text shows its first line only where all of it shows at once.
        const LRESULT length = SendMessageW(box.text(), WM_GETTEXTLENGTH, 0, 0);
        SendMessageW(box.text(), EM_SETSEL, static_cast<WPARAM>(length), length);
        SendMessageW(box.text(), EM_SCROLLCARET, 0, 0);
        CAPTURE(SendMessageW(box.text(), EM_GETLINECOUNT, 0, 0));
        CHECK((SendMessageW(box.text(), EM_GETFIRSTVISIBLELINE, 0, 0) > 0) == c.scrolls);
        CHECK(((GetWindowLongPtrW(box.text(), GWL_STYLE) & WS_VSCROLL) != 0) == c.scrolls);
    }
    palkeep::win32::setWorkAreaForTesting(nullptr);
}

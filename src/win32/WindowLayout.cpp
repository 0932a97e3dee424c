/*
 * Lays out a table-defined window and its controls at a given DPI. applyLayout gives each control
 * its font, then places everything at scale 1 so that fonts and frames can be measured. It asks
 * fittingScale how far the texts need the layout grown, then places everything again, either at
 * that scale or at a placement fitted to the monitor's work area, and finally moves the window
 * back onto that area. placeAll turns twips into pixels and corrects the outer size until the
 * client area matches. The fonts created live in m_fonts until the next layout releases them, and
 * a test hook can replace the work area every window sees.
 */
#include "win32/Window.h"

#include "win32/Text.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

// How a window of the tables is laid out: each control's font, its place at the window's DPI
// grown for the texts to fit, and the window kept on its monitor's free area.
namespace palkeep::win32 {

namespace {

// Where a control goes, in its window's client area.
RECT controlRect(const TwipsRect& twips, int dpi, double scale)
{
    const int left = twipsToPixels(twips.left, dpi, scale);
    const int top = twipsToPixels(twips.top, dpi, scale);
    // A zero height marks a line: a top of 100 pixels gives a rect from 99 to 101.
    if (twips.height == 0) // a straight line: two pixels high, centred on its twips line
        return {left, top - 1, left + twipsToPixels(twips.width, dpi, scale), top + 1};
    return {left, top, left + twipsToPixels(twips.width, dpi, scale),
            top + twipsToPixels(twips.height, dpi, scale)};
}

} // namespace

void Window::applyLayout(int dpi, const POINT* at)
{
    // Fonts from the previous layout are deleted first, so that each call keeps only the fonts now
    // set on controls.
    releaseFonts();
    // The system font is kept in m_fonts as well, so releaseFonts deletes it like the per-control
    // fonts.
    const HFONT font = m_fonts.emplace_back(createSystemFont(dpi));
    for (const auto& [control, twips] : m_controls) {
        // Controls are matched to their table entry by dialog id minus m_firstId, so ids must run
        // contiguously from m_firstId.
        const layout::FontTable* wanted = m_table->controls[GetDlgCtrlID(control) - m_firstId].font;
        const HFONT own = wanted ? m_fonts.emplace_back(createFont(*wanted, dpi)) : font;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    }

    const POINT topLeft = at ? *at : framePlace(dpi);
    // The controls must already sit at scale 1 with their new fonts, because fittingScale measures
    // their window and client rects and their fonts.
    placeAll(dpi, 1, topLeft);
    double scale = fittingScale(dpi, true);
    const TwipsRect twips = frame();
    const RECT outer = outerRect(dpi, 1, topLeft, static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    // The outer rect minus the scale-1 client size leaves the size of the frame, caption and menu,
    // which fitToArea and scaleWithinArea add back to any client size they try.
    const layout::PixelSize frameSize{outer.right - outer.left - twipsToPixels(twips.width, dpi),
                                      outer.bottom - outer.top - twipsToPixels(twips.height, dpi)};
    const RECT area = workArea();
    const layout::PixelSize areaSize{area.right - area.left, area.bottom - area.top};
    // When fitToArea returns a placement, its client size and control places are used as they
    // stand, not derived from the scale.
    if (const std::optional<layout::Placement> fitted = fitToArea(dpi, scale, frameSize, areaSize)) {
        placeAll(dpi, fitted->scale, topLeft, &*fitted);
    } else {
        // No larger than the free area holds, where what scrolls can take the cut.
        if (scale > 1)
            scale = layout::scaleWithinArea(scale, fittingScale(dpi, false), {twips.width, twips.height}, dpi,
                                            frameSize, areaSize);
        // At a scale of 1 or less the window already sits as placed at scale 1, so it is not
        // placed again.
        if (scale > 1)
            placeAll(dpi, scale, topLeft);
    }
    // This runs after every branch, so even a window too large for the area is moved to start
    // within it as far as keptOnArea allows.
    keepOnWorkArea();
    afterLayout(dpi);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void Window::placeAll(int dpi, double scale, POINT topLeft, const layout::Placement* fitted)
{
    const TwipsRect twips = frame();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE));
    const SIZE client = fitted ? SIZE{fitted->client.width, fitted->client.height}
                               : SIZE{twipsToPixels(twips.width, dpi, scale), twipsToPixels(twips.height, dpi, scale)};
    const RECT outer = outerRect(dpi, client, topLeft, style, exStyle);
    SIZE size{outer.right - outer.left, outer.bottom - outer.top};
    // The intended outer size is recorded before any move, and recorded again below if the client
    // check corrects it.
    m_laidOut = size;
    RECT now{};
    GetWindowRect(hwnd(), &now);
    // SetWindowPos is skipped when the window already has this rect, so a repeated layout sends no
    // size or move messages.
    if (!EqualRect(&now, &outer))
        SetWindowPos(hwnd(), nullptr, outer.left, outer.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame drawn can differ from the one computed (a menu bar that wraps, a frame still
    // at the old DPI): the client area is what must match.
    RECT got{};
    GetClientRect(hwnd(), &got);
    if (got.right != client.cx || got.bottom != client.cy) {
        // The shortfall goes onto the outer size: a client 380 wide where 386 is wanted grows the
        // window by 6.
        size.cx += client.cx - got.right;
        size.cy += client.cy - got.bottom;
        m_laidOut = size;
        SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    for (const auto& [control, twipsPlace] : m_controls) {
        RECT rect = controlRect(twipsPlace, dpi, scale);
        if (fitted) {
            const layout::PixelRect& place = fitted->places[static_cast<std::size_t>(GetDlgCtrlID(control) - m_firstId)];
            // A fitted line keeps its two-pixel height centred on the fitted top, as controlRect
            // does for unfitted ones.
            rect = twipsPlace.height == 0 ? RECT{place.left, place.top - 1, place.left + place.width, place.top + 1}
                                          : RECT{place.left, place.top, place.left + place.width, place.top + place.height};
        }
        SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

double Window::fittingScale(int dpi, bool rows) const
{
    // What each text needs, in the font just given, and what its control keeps for itself
    // (edges, scroll bars; the room a button's theme keeps around its text).
    std::vector<layout::TextNeed> needs(m_table->controlCount);
    const RECT buttonPadding = buttonTextMargins(dpi);
    for (const auto& [control, twipsPlace] : m_controls) {
        const std::size_t index = static_cast<std::size_t>(GetDlgCtrlID(control) - m_firstId);
        const layout::ControlTable& wanted = m_table->controls[index];
        if (wanted.kind == layout::ControlKind::Line)
            continue;
        // A list's own text is its name for screen readers, never drawn: only its rows' height counts.
        std::wstring text = wanted.kind == layout::ControlKind::List ? std::wstring() : windowText(control);
        // Each '&' is dropped before measuring, since a Win32 control does not draw it as text.
        text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        RECT outer{}, inner{};
        GetWindowRect(control, &outer);
        GetClientRect(control, &inner);
        const RECT padding = wanted.kind == layout::ControlKind::Button ? buttonPadding : RECT{};
        const SIZE size = textExtent(font, text.c_str(), static_cast<int>(text.size()));
        // The second pair is what the control keeps beside its text: the outer size minus the
        // client size, plus the theme's button margins for buttons only.
        needs[index] = {{size.cx, size.cy},
                        {outer.right - outer.left - inner.right + padding.left + padding.right,
                         outer.bottom - outer.top - inner.bottom + padding.top + padding.bottom},
                        rowsHeightOf(wanted, dpi)};
    }
    return layout::textScale(*m_table, needs, dpi, rows);
}

namespace {
// Set, this area replaces every monitor's work area for each window.
std::optional<RECT> workAreaForTesting;
} // namespace

void setWorkAreaForTesting(const RECT* area)
{
    workAreaForTesting = area ? std::optional<RECT>(*area) : std::nullopt;
}

RECT workAreaOf(HWND window)
{
    if (workAreaForTesting)
        return *workAreaForTesting;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return {0, 0, INT_MAX / 4, INT_MAX / 4};
    return monitor.rcWork;
}

RECT Window::workArea() const
{
    return workAreaOf(hwnd());
}

void Window::keepOnWorkArea()
{
    const RECT area = workArea();
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    const layout::PixelPoint to = layout::keptOnArea(
        {outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
        {area.left, area.top, area.right - area.left, area.bottom - area.top});
    // Only the position can change here; the size is left as laid out.
    if (to.x != outer.left || to.y != outer.top)
        SetWindowPos(hwnd(), nullptr, to.x, to.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

POINT Window::framePlace(int dpi) const
{
    const TwipsRect place = frame();
    return {twipsToPixels(place.left, dpi), twipsToPixels(place.top, dpi)};
}

RECT Window::outerRect(int dpi, double scale, POINT topLeft, DWORD style, DWORD exStyle) const
{
    const TwipsRect place = frame();
    // The client size is the frame's twips at this scale; the overload below adds the window's
    // frame for its styles, menu and DPI.
    return outerRect(dpi, SIZE{twipsToPixels(place.width, dpi, scale), twipsToPixels(place.height, dpi, scale)},
                     topLeft, style, exStyle);
}

RECT Window::outerRect(int dpi, SIZE client, POINT topLeft, DWORD style, DWORD exStyle) const
{
    const SIZE size = windowSizeFor(client, style, exStyle, m_hasMenu, dpi);
    return {topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy};
}

void Window::releaseFonts()
{
    for (const HFONT font : m_fonts)
        DeleteObject(font);
    // Clearing the list means a second call deletes no handle twice.
    m_fonts.clear();
}

} // namespace palkeep::win32

#pragma once

#include "layout/Fit.h"
#include "layout/TextFit.h"
#include "layout/WindowTables.h"
#include "win32/BaseWindow.h"
#include "win32/Twips.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace palkeep::win32 {

// A control as a window's layout gives it: placed in twips inside the client area.
struct ControlDescription {
    int id;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    DWORD exStyle;
    TwipsRect place;
};

// The id of the control or menu item `name` of `table` whose first control has `firstId`.
constexpr int controlId(const layout::WindowTable& table, int firstId, const char* name)
{
    return firstId + static_cast<int>(table.indexOf(name));
}

// Whether a control is a button.
bool isPushButton(HWND control);

// The screen's free area the windows lay themselves out in: their monitor's work area, or
// for a test, `area` (null: the monitor's again).
void setWorkAreaForTesting(const RECT* area);

// The free area of the screen `window` is on: its monitor's work area, or the test's.
RECT workAreaOf(HWND window);

// `text` broken into lines ("\r\n") no wider than `width` pixels in `font` (null: the
// tooltip's default): after its path separators and spaces, else between characters.
std::wstring toolTipLines(const std::wstring& text, HFONT font, int width);

// A window made from its window table, as the two windows are: its controls, laid out in
// twips at the window's DPI (again when the DPI changes; WindowLayout.cpp), their fonts,
// tooltips and what screen readers say of them, and the focus kept while the window is
// inactive, as a dialog keeps it.
class Window : public BaseWindow {
public:
    ~Window() override;

    HWND control(int id) const { return GetDlgItem(hwnd(), id); }

    // Makes the window visible and brings it to the front. Nothing more when it already is.
    void showWindow();

    // The tooltip Windows shows over `control`, empty without one.
    std::wstring toolTip(HWND control) const;
    // The window that shows the tooltips, null before the first.
    HWND toolTipWindow() const { return m_toolTips; }

protected:
    // Registers the class on first use; the window starts hidden, in its frame's place at the
    // system DPI, and applyLayout places it for its own.
    void create(const wchar_t* className, const wchar_t* title, DWORD style, HWND owner, HMENU menu);
    HWND addControl(const ControlDescription& wanted);
    // Shows `text` when the mouse rests over `control`, in place of its tooltip so far.
    void setToolTip(HWND control, const std::wstring& text);
    // Makes every control of `table`, the one at index i with id firstId + i. Each Tab stop
    // comes in Tab order right after its label, so that a screen reader reads the label as its
    // name; then the rest.
    void addControls(const layout::WindowTable& table, int firstId);
    // More style for a control of the table than its kind gives.
    virtual DWORD extraStyle(const layout::ControlTable&) const { return 0; }

    // The client area's size in twips, and the window's place on the screen in twips.
    virtual TwipsRect frame() const = 0;

    // Gives every control its font at dpi and places it and the window, whose top-left goes
    // to `at` (else to its frame's place). The layouts were drawn for a narrower font than
    // most desktops use: where a text would be cut off, the whole window grows, proportions
    // kept, by the smallest factor at which every text fits whole; text is never drawn
    // smaller than its font. The window is then kept on its monitor's free area.
    // Controls without a font of their own in the table get the desktop's message font.
    void applyLayout(int dpi, const POINT* at = nullptr);

    // For a list whose rows wrap: the height of all its rows at a width, its edges included,
    // at dpi in the fonts given. Null for a control with no such rows.
    virtual std::function<int(int width)> rowsHeightOf(const layout::ControlTable& /*control*/, int /*dpi*/) const
    {
        return {};
    }

    // Where the controls go when the window, its layout grown by textScale at dpi, may not lie
    // whole on the free area `area`, its frame adding `frame`. None: the layout is grown evenly,
    // no larger than the area holds where what scrolls can take the cut.
    virtual std::optional<layout::Placement> fitToArea(int /*dpi*/, double /*textScale*/, layout::PixelSize /*frame*/,
                                                       layout::PixelSize /*area*/) const
    {
        return std::nullopt;
    }

    // The window's outer size as the last layout made it.
    SIZE laidOutSize() const { return m_laidOut; }

    // Runs at the end of each layout, for what a window sizes by its fonts.
    virtual void afterLayout(int /*dpi*/) {}

    // Tells Windows what each control of the table is called and does, for screen readers.
    // Done the first time an accessibility client asks for the window, or a screen reader
    // says it has started, so that a start-up without one pays nothing for it.
    virtual void annotateForScreenReaders();
    bool annotated() const { return m_annotated; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyed() override;

    // The control that gets the focus when the window is next activated.
    HWND m_focus = nullptr;

private:
    void releaseFonts();
    // Where the window's frame puts its top-left corner on the screen at dpi.
    POINT framePlace(int dpi) const;
    // The window on the screen from topLeft, its client area the frame's grown by scale.
    RECT outerRect(int dpi, double scale, POINT topLeft, DWORD style, DWORD exStyle) const;
    RECT outerRect(int dpi, SIZE client, POINT topLeft, DWORD style, DWORD exStyle) const;
    // Sizes the client area and places every control, the layout grown by scale, or as
    // `fitted` places them.
    void placeAll(int dpi, double scale, POINT topLeft, const layout::Placement* fitted = nullptr);
    // The smallest factor, 1 or more, by which the layout must grow for every control's own
    // text to fit, and with `rows` every wrapped row of a list to show at once.
    double fittingScale(int dpi, bool rows) const;
    RECT workArea() const;
    // Moves the window just far enough to lie within its monitor's free area (a window larger
    // than the area goes to its top-left corner).
    void keepOnWorkArea();

    void offerAnnotations();

    HWND m_toolTips = nullptr; // owned by the window, so destroyed with it
    const layout::WindowTable* m_table = nullptr;
    int m_firstId = 0;
    bool m_annotated = false;
    std::vector<std::pair<HWND, TwipsRect>> m_controls;
    std::vector<HFONT> m_fonts;
    bool m_hasMenu = false;
    SIZE m_laidOut{};
};

} // namespace palkeep::win32

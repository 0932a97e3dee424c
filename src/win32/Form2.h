#pragma once

#include "win32/Window.h"

#include <functional>

namespace palkeep::win32 {

// The help window: how to use the program, and who wrote it. Hidden by OK, kept until its
// owner goes or it is closed from its frame.
class Form2 : public Window {
public:
    static constexpr wchar_t ClassName[] = L"PalkeepForm2";

    // The controls' ids, for GetDlgItem: where the window table has them.
    static constexpr int firstId = 201;
    static constexpr int List1 = controlId(layout::helpWindow, firstId, "List1");
    static constexpr int Label1 = controlId(layout::helpWindow, firstId, "Label1");
    static constexpr int Command1 = controlId(layout::helpWindow, firstId, "Command1");
    static constexpr int Label2 = controlId(layout::helpWindow, firstId, "Label2");
    static constexpr int Label3 = controlId(layout::helpWindow, firstId, "Label3");
    static constexpr int Line1 = controlId(layout::helpWindow, firstId, "Line1");
    static constexpr int Line2 = controlId(layout::helpWindow, firstId, "Line2");

    // Creates the window, hidden; OK runs onOk and then hides it.
    Form2(HWND owner, std::function<void()> onOk);
    ~Form2() override;

private:
    TwipsRect frame() const override { return layout::helpWindow.frame; }
    DWORD extraStyle(const layout::ControlTable& control) const override;
    std::function<int(int width)> rowsHeightOf(const layout::ControlTable& control, int dpi) const override;
    std::optional<layout::Placement> fitToArea(int dpi, double textScale, layout::PixelSize frame,
                                               layout::PixelSize area) const override;
    void afterLayout(int dpi) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The height of a wrapped instruction row's text drawn `width` pixels wide in the list's
    // font; layout::neverFits where a word is wider.
    int rowTextHeight(const wchar_t* row, int width) const;
    // The height of all the rows, and of the tallest, in a list `width` pixels wide.
    layout::RowsHeight rowsHeight(int width, int dpi) const;
    // How wide a row's text is drawn in a list `listWidth` pixels wide, its scroll bar's room kept.
    static int rowTextWidth(int listWidth, int dpi);
    void drawRow(const DRAWITEMSTRUCT& item) const;

    std::function<void()> m_onOk;
    HBRUSH m_listBackground;
};

} // namespace palkeep::win32

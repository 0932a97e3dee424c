#pragma once

#include "layout/Fit.h"
#include "win32/BaseWindow.h"

#include <windows.h>

#include <string>

namespace palkeep::win32 {

// The help as `palkeep.exe /?` shows it: titled as the messages are, its text in a read-only
// box above OK, the box lying whole on the screen's free area at any DPI and text size. A
// message box grows with its text past the screen's edge; here the text wraps narrower where
// the area is narrow, and scrolls where it is still too tall.
class HelpBox : public BaseWindow {
public:
    static constexpr int textId = 100;

    explicit HelpBox(const std::wstring& text);
    ~HelpBox() override;

    // Shows the box and returns once OK, Enter, Escape or its frame's close button ends it.
    void run();

    HWND text() const { return GetDlgItem(hwnd(), textId); }
    HWND ok() const { return GetDlgItem(hwnd(), IDOK); }
    // Whether the text scrolls: the free area is too small for all of it.
    bool scrolls() const { return m_scrolls; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Fonts at dpi, then the text and OK placed, and the box centred on its free area.
    void layOut(int dpi);

    HFONT m_font = nullptr;
    bool m_scrolls = false;
};

// Shows the help box with `text` (lines ended by '\n') until the user closes it.
void showHelpBox(const std::string& text);

} // namespace palkeep::win32

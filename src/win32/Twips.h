#pragma once

#include "layout/Twips.h"
#include "layout/WindowTables.h"

#include <windows.h>

namespace palkeep::win32 {

// Layouts are given in twips, 1440 to the inch, and scaled by the DPI of the window's
// monitor, so a window keeps its proportions and nothing is cut off at any scale.
using layout::TwipsRect;
using layout::twipsToPixels;


// The DPI a window is drawn at: its monitor's, or the system's on Windows before 10.
int dpiOf(HWND window);

// The outer size of a window whose client area (below the menu bar, if any) is `client`.
SIZE windowSizeFor(SIZE client, DWORD style, DWORD exStyle, bool hasMenu, int dpi);

// The desktop's message font at dpi. The caller deletes it.
HFONT createSystemFont(int dpi);

// A font of a given face, point size and weight at dpi, an outline font only if `outline`
// (a bitmap face keeps its 96-DPI letters). The caller deletes it.
HFONT createFont(const wchar_t* face, int points, int weight, int dpi, bool outline = false);

// A control's own font of the window tables at dpi. A bitmap face is drawn at its 96-DPI
// sizes whatever the DPI (Wine too gives it so): its outline cut is taken, which grows with
// the DPI; where that is missing, the system maps it to its nearest outline sans serif.
HFONT createFont(const layout::FontTable& font, int dpi);

// The room a push button keeps on each side between its edge and its text at dpi: the
// theme's content margins where buttons are themed, else the classic bevel and focus frame.
RECT buttonTextMargins(int dpi);

// How wide and high text is in font.
SIZE textExtent(HFONT font, const wchar_t* text, int length);

} // namespace palkeep::win32

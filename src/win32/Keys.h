#pragma once

#include "layout/WindowTables.h"

#include <windows.h>

namespace palkeep::win32 {

// The virtual-key code of a key of the window tables.
WORD virtualKey(layout::Key key);

// The key of `table` that acts when `key` is pressed in `focus`, a control of `window` (whose
// first control has `firstId`); null where the table gives that control none.
const layout::KeyTable* keyIn(const layout::WindowTable& table, HWND window, int firstId, HWND focus, layout::Key key);

} // namespace palkeep::win32

/*
 * Maps the window tables' keys to Windows virtual-key codes, and finds which table key applies to
 * the focused control of a window.
 */
#include "win32/Keys.h"

namespace palkeep::win32 {

WORD virtualKey(layout::Key key)
{
    switch (key) {
    case layout::Key::Enter:
        return VK_RETURN;
    case layout::Key::Escape:
        return VK_ESCAPE;
    case layout::Key::Delete:
        return VK_DELETE;
    case layout::Key::F1:
        return VK_F1;
    case layout::Key::S:
        return 'S';
    }
    return 0;
}

const layout::KeyTable* keyIn(const layout::WindowTable& table, HWND window, int firstId, HWND focus, layout::Key key)
{
    if (!focus)
        return nullptr;
    for (std::size_t i = 0; i < table.keyCount; ++i) {
        const layout::KeyTable& candidate = table.keys[i];
        // A key bound to no control (null `in`) never matches; a control's id is firstId plus its
        // index in the table.
        if (candidate.key == key && candidate.in
            && GetDlgItem(window, firstId + static_cast<int>(table.indexOf(candidate.in))) == focus)
            return &candidate;
    }
    return nullptr;
}

} // namespace palkeep::win32

/*
 * Runs the thread's message queue, giving each message first to the accelerator tables registered
 * for its top-level window, then to that window's dialog handling for Tab and Enter, and only then
 * to the window procedure. The registry is one process-wide list shared by the loop and by
 * processPendingMessages.
 */
#include "win32/MessageLoop.h"

#include <algorithm>
#include <vector>

namespace palkeep::win32 {

namespace {

std::vector<std::pair<HWND, HACCEL>>& acceleratorTables()
{
    static std::vector<std::pair<HWND, HACCEL>> tables;
    return tables;
}

void dispatch(MSG& message)
{
    // Messages to a control are matched against its top-level window's table.
    const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    for (const auto& [window, table] : acceleratorTables()) {
        if (root == window && TranslateAcceleratorW(window, table, &message))
            return;
    }
    if (root && IsDialogMessageW(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace

void addAccelerators(HWND window, HACCEL table)
{
    acceleratorTables().emplace_back(window, table);
}

void removeAccelerators(HWND window)
{
    auto& tables = acceleratorTables();
    tables.erase(std::remove_if(tables.begin(), tables.end(), [window](const auto& entry) { return entry.first == window; }),
                 tables.end());
}

int runMessageLoop()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
    return static_cast<int>(message.wParam);
}

bool processPendingMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit message is posted again so runMessageLoop still sees it and ends with its
            // code.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        dispatch(message);
    }
    return true;
}

} // namespace palkeep::win32

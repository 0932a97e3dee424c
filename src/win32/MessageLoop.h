#pragma once

#include <windows.h>

namespace palkeep::win32 {

// Runs the program's messages until the main window has gone; returns the exit code.
// Tab, Shift+Tab and Enter work in the windows as they do in a dialog.
int runMessageLoop();

// While `window` lives, keys of `table` pressed in it or in its controls become its commands.
void addAccelerators(HWND window, HACCEL table);
void removeAccelerators(HWND window);

// Handles the messages already waiting, the same way, and returns. False when the program
// was told to end (the end is kept for runMessageLoop).
bool processPendingMessages();

} // namespace palkeep::win32

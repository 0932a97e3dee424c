#pragma once

namespace palkeep::win32 {

// Runs the program's messages until the main window has gone; returns the exit code.
// Tab, Shift+Tab and Enter work in the windows as they do in a dialog.
int runMessageLoop();

// Handles the messages already waiting, the same way, and returns. False when the program
// was told to end (the end is kept for runMessageLoop).
bool processPendingMessages();

} // namespace palkeep::win32

#pragma once

namespace palkeep::qt {

// Screen readers are told what each menu bar item with a status tip does, as its description
// (the one Qt gives a menu item has none). Once for the program; the main window asks for it.
void describeMenuItems();

} // namespace palkeep::qt

#pragma once

#include <QIcon>
#include <QPixmap>

namespace palkeep::ui {

// The program's own picture, two friends side by side, drawn at any size so it stays sharp.
QPixmap paintAppIcon(int size);
QIcon appIcon();

} // namespace palkeep::ui

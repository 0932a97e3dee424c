#pragma once

#include <QIcon>
#include <QImage>

namespace palkeep::qt {

// The program's own picture, two friends side by side, drawn at any size so it stays sharp.
QImage paintAppIcon(int size);
QIcon appIcon();

} // namespace palkeep::qt

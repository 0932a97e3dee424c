#pragma once

#include "controller/ConsoleReport.h"

#include <optional>

namespace palkeep::app {

// Whether Qt can be left to open the display: nothing when a display named by DISPLAY or
// WAYLAND_DISPLAY answers (or the user chose another platform), else why there is none. Qt
// itself would abort on a display that is not there, advising a reinstall. `tried` gets the
// displays that were named, for the words should Qt fail on them after all.
std::optional<NoDisplay> missingDisplay(NoDisplay& tried);

} // namespace palkeep::app

#pragma once

#include <QString>

#include <string_view>

namespace palkeep::ui {

// A name from the friends file (Windows-1252 bytes) as the characters it stands for.
QString fromFileText(std::string_view bytes);

} // namespace palkeep::ui

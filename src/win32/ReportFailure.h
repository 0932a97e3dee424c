/*
 * Shows a failure in a message box; the advice is added only for a missing folder.
 */
#pragma once

#include "friends/Failure.h"

#include <windows.h>

#include <string>

namespace palkeep::win32 {

void ReportFailure(HWND owner, const Failure& failure, const std::string& missingFolderAdvice = std::string());

} // namespace palkeep::win32

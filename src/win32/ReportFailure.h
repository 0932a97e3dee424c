#pragma once

#include "friends/Failure.h"

#include <windows.h>

namespace palkeep::win32 {

void ReportFailure(HWND owner, const Failure& failure);

} // namespace palkeep::win32

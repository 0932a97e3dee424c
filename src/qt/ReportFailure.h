#pragma once

#include "friends/Failure.h"
#include "storage/WindowsPath.h"

class QWidget;

namespace palkeep::qt {

// The failure box. A missing folder also says where drive C was taken from and what to do.
void ReportFailure(QWidget* parent, const Failure& failure, const DriveC& drive);

} // namespace palkeep::qt

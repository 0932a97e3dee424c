#pragma once

#include "friends/Failure.h"

class QWidget;

namespace palkeep::qt {

void ReportFailure(QWidget* parent, FailureKind kind);

} // namespace palkeep::qt

#pragma once

#include "friends/Failure.h"

class QWidget;

namespace palkeep::qt {

void ReportFailure(QWidget* parent, const Failure& failure);

} // namespace palkeep::qt

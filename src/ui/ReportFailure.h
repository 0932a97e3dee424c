/*
 * Declares the call that shows a failure kind's message to the user.
 */
#pragma once

#include "friends/Failure.h"

class QWidget;

namespace palkeep::ui {

void ReportFailure(QWidget* parent, FailureKind kind);

} // namespace palkeep::ui

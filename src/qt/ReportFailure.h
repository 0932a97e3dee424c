#pragma once

#include "friends/Failure.h"

#include <string>

class QWidget;

namespace palkeep::qt {

// The failure box. A missing folder also says where palkeep looked and what to do
// (`missingFolderAdvice`).
void ReportFailure(QWidget* parent, const Failure& failure, const std::string& missingFolderAdvice);

} // namespace palkeep::qt

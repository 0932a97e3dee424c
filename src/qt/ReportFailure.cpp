#include "qt/ReportFailure.h"

#include "qt/MessageBox.h"

namespace palkeep::qt {

void ReportFailure(QWidget* parent, FailureKind kind)
{
    showMessage(parent, QString::fromStdString(failureMessage(kind)));
}

} // namespace palkeep::qt

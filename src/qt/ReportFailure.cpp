#include "qt/ReportFailure.h"

#include "qt/MessageBox.h"

namespace palkeep::qt {

void ReportFailure(QWidget* parent, const Failure& failure)
{
    showMessage(parent, QString::fromStdString(failureMessage(failure.kind)));
}

} // namespace palkeep::qt

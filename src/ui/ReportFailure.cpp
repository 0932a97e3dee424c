/*
 * Shows the text that failureMessage gives for a failure kind through showMessage.
 */
#include "ui/ReportFailure.h"

#include "ui/MessageBox.h"

namespace palkeep::ui {

void ReportFailure(QWidget* parent, FailureKind kind)
{
    showMessage(parent, QString::fromStdString(failureMessage(kind)));
}

} // namespace palkeep::ui

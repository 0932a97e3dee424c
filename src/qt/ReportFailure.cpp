/*
 * Builds the text for a failure and shows it. Advice is added only for a missing folder, after a
 * carriage return that the message box turns into a line break.
 */
#include "qt/ReportFailure.h"

#include "qt/MessageBox.h"

namespace palkeep::qt {

void ReportFailure(QWidget* parent, const Failure& failure, const std::string& missingFolderAdvice)
{
    std::string text = failureText(failure);
    if (failure.kind == FailureKind::FolderNotFound && !missingFolderAdvice.empty())
        text += "\r" + missingFolderAdvice;
    showMessage(parent, QString::fromStdString(text));
}

} // namespace palkeep::qt

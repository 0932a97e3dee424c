#include "qt/ReportFailure.h"

#include "qt/MessageBox.h"

namespace palkeep::qt {

namespace {

// What the user can do about a missing friends folder; the path line above it says where
// palkeep looked.
std::string missingFolderAdvice(const DriveC& drive)
{
    return "Palkeep looked for the friends list there. " + drive.origin
        + " Install the gaming service in that Wine prefix, or set WINEPREFIX to the prefix where it is installed, "
          "or create the folder to start a new list.";
}

} // namespace

void ReportFailure(QWidget* parent, const Failure& failure, const DriveC& drive)
{
    std::string text = failureText(failure);
    if (failure.kind == FailureKind::FolderNotFound)
        text += "\r" + missingFolderAdvice(drive);
    showMessage(parent, QString::fromStdString(text));
}

} // namespace palkeep::qt

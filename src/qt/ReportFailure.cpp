#include "qt/ReportFailure.h"

#include "qt/MessageBox.h"
#include "storage/WindowsPath.h"

namespace palkeep::qt {

namespace {

// What the user can do about a missing friends folder; the path line above it says where
// palkeep looked.
std::string missingFolderAdvice()
{
    return "Palkeep looked for the friends list there. " + driveCOrigin()
        + " Install the gaming service in that Wine prefix, or set WINEPREFIX to the prefix where it is installed, "
          "or create the folder to start a new list.";
}

} // namespace

void ReportFailure(QWidget* parent, const Failure& failure)
{
    std::string text = failureText(failure);
    if (failure.kind == FailureKind::FolderNotFound)
        text += "\r" + missingFolderAdvice();
    showMessage(parent, QString::fromStdString(text));
}

} // namespace palkeep::qt

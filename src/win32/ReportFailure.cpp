#include "win32/ReportFailure.h"

#include "win32/MessageBox.h"
#include "win32/Text.h"

namespace palkeep::win32 {

void ReportFailure(HWND owner, const Failure& failure, const std::string& missingFolderAdvice)
{
    std::wstring text = fromUtf8(failureText(failure));
    if (failure.kind == FailureKind::FolderNotFound && !missingFolderAdvice.empty())
        text += L"\r" + fromUtf8(missingFolderAdvice);
    // The friends file lives under Program Files, where since Windows Vista only an
    // administrator may change files: the usual reason for a refusal, and one the user can fix.
    if (failure.kind == FailureKind::AccessRefused)
        text += L"\r\rWindows lets only an administrator change files in the Program Files folder. "
                L"Start Palkeep with \"Run as administrator\", or give your account the right to change "
                L"the folder \"C:\\Program Files\\Microsoft Internet Gaming Zone\\common\".";
    showMessage(owner, text);
}

} // namespace palkeep::win32

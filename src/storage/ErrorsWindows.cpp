/*
 * Turns a Windows error code into the program's Error. kindOf sorts the code into a failure kind,
 * reasonFor fetches the system's own text for it, and errorFor joins the two and adds a refusal
 * reason for the access codes. failed reads GetLastError, so it has to run straight after the
 * failing call, before another call replaces the code. systemError hands any code to errorFor and
 * ignores About. folderInPlace reports a folder found where a file was wanted, with no code and no
 * words.
 */
#include "storage/ErrorsWindows.h"
#include "storage/WindowsCalls.h"

namespace palkeep::fs {

namespace {

// The system's own words for code, without the line break it ends them with.
std::string reasonFor(DWORD code)
{
    wchar_t* text = nullptr;
    // ALLOCATE_BUFFER has the system allocate the text and store its pointer through &text, hence
    // the cast; LocalFree then releases it. The returned length counts wide characters without the
    // terminator, and 0 means no text.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? toUtf8(text, static_cast<int>(length)) : std::string();
    ::LocalFree(text);
    // Trims blanks at both ends: "Access is denied.\r\n" becomes "Access is denied.", and a text
    // of blanks only becomes empty.
    const auto end = reason.find_last_not_of(" \t\r\n");
    reason.erase(end == std::string::npos ? 0 : end + 1);
    const auto start = reason.find_first_not_of(" \t\r\n");
    reason.erase(0, start == std::string::npos ? reason.size() : start);
    return reason; // empty where the system has no words for code: the code is told instead
}

FailureKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return FailureKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
        return FailureKind::FolderNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return FailureKind::AccessRefused;
    default:
        return FailureKind::OtherFileFailure;
    }
}

} // namespace

Error errorFor(DWORD code, const std::string& path)
{
    Error error{kindOf(code), static_cast<int>(code), path, reasonFor(code)};
    switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        error.refusal = Refusal::InUse;
        break;
    case ERROR_WRITE_PROTECT:
        error.refusal = Refusal::ReadOnly;
        break;
    case ERROR_ACCESS_DENIED:
        error.refusal = Refusal::Rights;
        break;
    default:
        break;
    }
    return error;
}

// The code of the call that just failed.
Error failed(const std::string& path)
{
    return errorFor(::GetLastError(), path);
}

bool isFolder(const std::wstring& name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // INVALID_FILE_ATTRIBUTES, for a missing path or a failed look, counts as not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Error folderInPlace(const std::string& path)
{
    return Error::of(Found::Folder, path);
}

Error systemError(int code, const std::string& path, About)
{
    return errorFor(static_cast<DWORD>(code), path);
}

} // namespace palkeep::fs

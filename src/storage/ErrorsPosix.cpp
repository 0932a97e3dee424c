#include "storage/ErrorsPosix.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace palkeep::fs {

namespace {

FailureKind kindOf(int code, const std::string& path)
{
    switch (code) {
    case ENOENT: {
        struct stat folder {};
        return ::stat(folderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) ? FailureKind::FileNotFound
                                                                                       : FailureKind::FolderNotFound;
    }
    case ENOTDIR:
        return FailureKind::FolderNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::AccessRefused;
    default:
        return FailureKind::OtherFileFailure;
    }
}

} // namespace

Error errorFor(int code, const std::string& path)
{
    Error error{kindOf(code, path), code, path, std::strerror(code), code == EINTR};
    if (error.kind == FailureKind::AccessRefused)
        error.refusal = code == EROFS ? Refusal::ReadOnly : Refusal::Rights;
    return error;
}

// The errno of the call that just failed.
Error failed(const std::string& path)
{
    return errorFor(errno, path);
}

// A call on a folder: reported against the folder, its kind as for a file in it (a missing
// folder is "folder not found", not "file not found").
Error failedInFolder(int code, const std::string& folder)
{
    Error error = errorFor(code, folder + "/x");
    error.path = folder;
    return error;
}

Error systemError(int code, const std::string& path, About about)
{
    return about == About::Folder ? failedInFolder(code, path) : errorFor(code, path);
}

} // namespace palkeep::fs

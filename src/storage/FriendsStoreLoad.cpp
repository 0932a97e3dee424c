#include "storage/FriendsStore.h"

#include "storage/FriendsFile.h"
#include "storage/FriendsStoreParts.h"

#include <new>
#include <stdexcept>

namespace palkeep {

using namespace store;

LoadResult LoadFriends(FriendTable& table, const std::string& friendsPath, const std::function<void()>& beforeFirstField,
                       FileSystem& files, const Progress& progress)
{
    LoadResult result;
    try {
        // No drive C to look in (say, a relative Wine prefix): nothing relative to the current folder is touched.
        if (friendsPath.empty())
            throw Failed{noDriveC()};
        result.listThere = !take(files.createIfMissing(friendsPath));
        Counter counter(progress, 0);
        std::optional<ReadingFile> file;
        try {
            file.emplace(files, friendsPath, &counter);
            counter.setTotal(file->info().size);
        } catch (const Failed& failed) {
            // A link to a file that is not there: name the file that is missing, not the link.
            const fs::Result<std::string> resolved = files.resolveLinks(friendsPath);
            const std::string target = resolved ? *resolved : friendsPath;
            if (target == friendsPath || (failed.failure.kind != FailureKind::FileNotFound && failed.failure.kind != FailureKind::FolderNotFound))
                throw;
            Failure missing = failed.failure;
            missing.path = target;
            missing.linkFrom = friendsPath;
            throw Failed{missing};
        }
        FieldReader reader([&](char* buffer, std::size_t size) { return file->read(buffer, size); }, file->info().size);
        readFriends(reader, table, beforeFirstField);
        file->close();
        result.size = file->fingerprint().size;
        result.hash = file->fingerprint().hash;
    } catch (const Failed& failed) {
        result.failure = failed.failure;
    } catch (const FailureError& failure) {
        result.failure = Failure{failure.kind(), friendsPath, {}};
    } catch (const std::bad_alloc&) { // a huge field
        result.failure = outOfMemory(friendsPath);
    } catch (const std::exception&) { // no fact to tell but that it failed
        result.failure = Failure{FailureKind::OtherFileFailure, friendsPath, {}};
    }
    result.fieldsRead = table.FriendCount;
    return result;
}

} // namespace palkeep

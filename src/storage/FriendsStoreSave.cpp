#include "storage/FriendsStore.h"

#include "storage/FriendsFile.h"
#include "storage/FriendsStoreParts.h"
#include "storage/ListsElsewhere.h"

#include <chrono>
#include <new>
#include <thread>
#include <utility>

namespace palkeep {

using namespace store;

namespace {

SaveResult failed(Failure failure)
{
    return {SaveOutcome::Failed, std::move(failure)};
}

// What a save expects at the file's place just before it replaces it: nullopt for nothing
// there, else what the file held when it was last looked at.
using Expected = std::optional<Fingerprint>;

// How many times a save looks at the file again after someone else changed or removed it.
constexpr int maxRounds = 8;

// How long a save waits for its turn while another save of the same file holds the lock: that
// one may be waiting for its user's answer, which may never come.
constexpr std::chrono::seconds turnWait{4};
constexpr std::chrono::milliseconds turnPoll{20}; // between two, the windows paint

class Save {
public:
    Save(FileSystem& files, const FriendTable& table, const SaveAsking& asking, const LoadResult& loaded,
         const std::string& friendsPath)
        : m_files(files)
        , m_table(table)
        , m_asking(asking)
        , m_loaded{loaded.size, loaded.hash}
        , m_listThere(loaded.listThere)
        , m_friendsPath(friendsPath)
    {
    }

    SaveResult run()
    {
        std::string target = fileAt();
        m_folder = fs::folderOf(target);
        const std::uint64_t newSize = writingWork(m_table);
        Counter counter(m_asking.progress, newSize);
        // Held to the end: the scratch file goes before the lock does.
        const fs::File turn = takeTurn(target, counter);
        if (m_waited) { // the other save may have put the file under another spelling
            target = fileAt();
            m_folder = fs::folderOf(target);
        }
        const std::optional<fs::FileInfo> old = currentFile(m_files, target);
        const std::uint64_t oldSize = old ? old->size : 0;
        counter.setTotal(newSize + 3 * oldSize);

        // Put there since the load: it holds no list, and a save must not take its place.
        if (old && !old->regular) {
            m_step = SaveStep::NotAFile;
            throw Failed{{FailureKind::OtherFileFailure, target, {}}}; // the step says what is wrong
        }
        // A file gone from its name may live on under another: writing here could fork the list.
        Expected expected;
        if (old) {
            expected = fingerprintOf(m_files, target, *old, counter);
            if (expected != m_loaded && !ask(SaveQuestion::Kind::ReplaceChanged))
                return {SaveOutcome::KeptChanged, {}};
        } else if (!writeWhereGone()) {
            return {SaveOutcome::KeptChanged, {}};
        }
        if (old) {
            m_step = SaveStep::Changing;
            check(m_files.checkWritable(target));
            m_step = SaveStep::Looking;
            fs::Result<std::optional<Owner>> owner = m_files.ownerLostBySave(*old);
            if (!owner) {
                Failure failure = owner.error().failure();
                if (failure.path.empty())
                    failure.path = target; // the call is given the file's facts, not its name
                throw Failed{failure};
            }
            if (*owner) {
                SaveQuestion question = questionOf(SaveQuestion::Kind::TakeFromOwner);
                question.owner = **owner;
                if (!ask(question))
                    return {SaveOutcome::KeptOwned, {}};
            }
        }

        m_step = SaveStep::NewFile;
        Scratch scratch(m_files, target);
        m_written = scratch.write(m_table, old, counter);
        m_step = SaveStep::Replacing;
        if (!putInPlace(scratch, target, expected, counter))
            return {SaveOutcome::KeptChanged, {}};
        counter.finish();
        // The file holds the new list from here on; without this the rename may not survive a
        // power cut, which the user is told, but the save is not undone.
        try {
            const fs::Status flushed = m_files.syncFolder(m_folder);
            if (!flushed)
                return {SaveOutcome::SavedNotFlushed, flushed.error().failure()};
        } catch (const std::bad_alloc&) {
            return {SaveOutcome::SavedNotFlushed, outOfMemory(m_folder)};
        }
        return {};
    }

    SaveStep step() const { return m_step; }
    FileHolds holds() const { return m_holds; }
    const std::string& folder() const { return m_folder; }
    const Fingerprint& written() const { return m_written; }

private:
    SaveQuestion questionOf(SaveQuestion::Kind kind) const
    {
        SaveQuestion question;
        question.kind = kind;
        question.path = m_friendsPath;
        return question;
    }
    bool ask(const SaveQuestion& question) const { return m_asking.ask && m_asking.ask(question); }
    bool ask(SaveQuestion::Kind kind) const { return ask(questionOf(kind)); }

    // Nothing is at the file's name. A list the load found there may live on under another
    // name, and the question says where the save looked for it; a file the load created empty
    // is simply written again.
    bool writeWhereGone() const
    {
        if (!m_listThere)
            return true;
        SaveQuestion question = questionOf(SaveQuestion::Kind::WriteWhereGone);
        for (const std::string& place : m_asking.otherPlaces)
            if (place != m_friendsPath)
                question.lookedAt.push_back(place);
        fs::Result<std::vector<std::string>> elsewhere = listsElsewhere(m_files, m_friendsPath, question.lookedAt);
        if (elsewhere)
            question.elsewhere = std::move(*elsewhere);
        else
            question.notLooked = elsewhere.error().failure();
        return ask(question);
    }

    // The file the friends path leads to now: in the spelling Wine finds, through links. Where
    // a look fails, the path as it stands: the save's own calls say why.
    std::string fileAt()
    {
        const fs::Result<std::string> found = m_files.spelledAsFound(m_friendsPath);
        const std::string spelled = found ? *found : m_friendsPath;
        const fs::Result<std::string> target = m_files.resolveLinks(spelled);
        return target ? *target : spelled;
    }

    // Waits while another save of the file holds its lock, telling the progress so that the
    // window shows after its usual delay; gives up after turnWait.
    fs::File takeTurn(const std::string& target, Counter& counter)
    {
        const auto until = std::chrono::steady_clock::now() + turnWait;
        for (;;) {
            fs::Result<fs::File> lock = m_files.lockList(target);
            if (lock)
                return std::move(*lock);
            if (lock.error().refusal != Refusal::InUse)
                throw Failed{lock.error().failure()};
            if (std::chrono::steady_clock::now() >= until) {
                m_step = SaveStep::OtherSaving;
                throw Failed{{FailureKind::OtherFileFailure, target, {}}};
            }
            m_waited = true;
            counter.add(0);
            std::this_thread::sleep_for(turnPoll);
        }
    }

    // Puts the scratch file in the file's place if the file still holds what is expected; asks
    // again when another program got in. False when the user then keeps the other's file. Each
    // round follows a change someone else made; a file that keeps changing ends the save.
    bool putInPlace(Scratch& scratch, const std::string& target, Expected expected, Counter& counter)
    {
        for (int round = 1;; ++round) {
            if (round > maxRounds) {
                m_step = SaveStep::KeptChanging;
                throw Failed{{FailureKind::OtherFileFailure, target, {}}};
            }
            const There there = lookAgain(target, counter);
            if (there.notAFile) {
                // A folder or a device in the file's place: the rename says what is wrong.
                placeOver(scratch, target);
                return true;
            }
            if (there.held != expected) {
                if (!(there.held ? ask(SaveQuestion::Kind::ReplaceChanged) : writeWhereGone()))
                    return false;
                expected = there.held;
                continue;
            }
            if (!there.held) {
                placeOver(scratch, target);
                return true;
            }
            const Swap swap = swapThenVerify(scratch, target, expected, counter);
            if (swap.outcome == Swap::Placed)
                return true;
            if (swap.outcome == Swap::SwappedBack) {
                if (!ask(SaveQuestion::Kind::ReplaceChanged))
                    return false;
                expected = swap.takenOut;
            }
        }
    }

    // What the file's place holds when looked at again.
    struct There {
        bool notAFile = false; // a folder, a device
        Expected held;         // nullopt for nothing there
    };

    // Is the file still as expected? Looked at as late as can be, so that the window left for
    // another program is the few calls from here to the rename.
    There lookAgain(const std::string& target, Counter& counter)
    {
        const std::optional<fs::FileInfo> now = currentFile(m_files, target);
        if (now && !now->regular)
            return {true, std::nullopt};
        return {false, now ? fingerprintOf(m_files, target, *now, counter) : std::nullopt};
    }

    struct Swap {
        enum Outcome {
            Placed,      // the new list is in place
            LookAgain,   // the file was removed since the last look
            SwappedBack, // another program wrote in between: its file is back, holding takenOut
        } outcome;
        Expected takenOut;
    };

    // Swaps the scratch file into the file's place (a plain rename where the two cannot be
    // swapped), then verifies that what came out is the file just checked.
    Swap swapThenVerify(Scratch& scratch, const std::string& target, const Expected& expected, Counter& counter)
    {
        fs::Result<bool> exchanged = m_files.exchange(scratch.path(), target);
        if (!exchanged && exchanged.error().kind == FailureKind::FileNotFound
            && scratchThere(scratch, exchanged.error()))
            return {Swap::LookAgain, {}};
        if (!take(std::move(exchanged))) { // not swapped
            placeOver(scratch, target);
            return {Swap::Placed, {}};
        }
        // The scratch name holds what was taken out. Anything but the file just checked
        // means another program wrote in between: its file goes back, and the user decides.
        Expected takenOut;
        try {
            const fs::FileInfo info = take(m_files.infoOf(scratch.path()));
            takenOut = fingerprintOf(m_files, scratch.path(), info, counter);
        } catch (...) {
            // Swapped back unread, and the save fails. Should that fail too, the new list
            // stays in place, and the save with it: what was taken out waits under the
            // scratch name, let go of, as when it cannot be removed.
            if (swapBack(scratch, target))
                throw;
            scratch.letGo();
            return {Swap::Placed, {}};
        }
        if (takenOut == expected) {
            // The old list is no one's any more; should it stay, the next save removes it.
            try {
                shrinkAway(scratch.path(), takenOut->size, counter);
                scratch.removeNow();
            } catch (...) {
            }
            return {Swap::Placed, {}};
        }
        // The swap back puts back what came out only if the scratch name then holds this
        // save's own list again: had someone replaced the file meanwhile, it would hold theirs.
        if (!swapBack(scratch, target) || holdsNow(scratch.path(), counter) != FileHolds::NewList) {
            // The other program's file stays under the scratch name rather than be lost.
            const std::string kept = scratch.path();
            scratch.placed();
            m_step = SaveStep::OthersFileKept;
            // Yet another program may have replaced the file since the swap: what it holds now
            // is looked at, not guessed.
            m_holds = holdsNow(target, counter);
            throw Failed{{FailureKind::OtherFileFailure, kept, {}}};
        }
        return {Swap::SwappedBack, takenOut};
    }

    // A large file's space is given back a piece at a time before it is removed, with a
    // progress call between two pieces: freed all at once, it stops the windows painting.
    void shrinkAway(const std::string& path, std::uint64_t size, Counter& counter)
    {
        constexpr std::uint64_t piece = std::uint64_t(32) << 20;
        while (size > piece) {
            size -= piece;
            if (!m_files.shrink(path, size))
                return; // the removal frees the rest
            counter.add(0);
        }
    }

    FileHolds holdsNow(const std::string& path, Counter& counter) noexcept
    {
        try {
            const fs::Result<fs::FileInfo> info = m_files.infoOf(path);
            if (!info || !info->regular)
                return FileHolds::Unknown;
            const Expected held = fingerprintOf(m_files, path, *info, counter);
            if (!held)
                return FileHolds::Unknown;
            return *held == m_written ? FileHolds::NewList : FileHolds::OtherList;
        } catch (...) {
            return FileHolds::Unknown;
        }
    }

    // A rename that finds nothing to rename: the scratch file itself is gone, taken by someone
    // else, and with it the new list. Nothing will bring it back, so the save ends there.
    void placeOver(Scratch& scratch, const std::string& target)
    {
        const fs::Status placed = m_files.replace(scratch.path(), target);
        if (!placed && placed.error().kind == FailureKind::FileNotFound)
            scratchThere(scratch, placed.error());
        check(placed);
        scratch.placed();
    }

    // Whether the scratch file is still there after `error`; throws when it is gone, or when
    // that cannot be told.
    bool scratchThere(Scratch& scratch, const fs::Error& error)
    {
        const fs::Result<fs::FileInfo> info = m_files.infoOf(scratch.path());
        if (info)
            return true;
        if (info.error().kind != FailureKind::FileNotFound)
            throw Failed{error.failure()};
        m_step = SaveStep::NewFileGone;
        throw Failed{info.error().failure()};
    }

    bool swapBack(Scratch& scratch, const std::string& target) noexcept
    {
        try {
            const fs::Result<bool> swapped = m_files.exchange(scratch.path(), target);
            return swapped.ok() && *swapped;
        } catch (...) {
            return false;
        }
    }

    FileSystem& m_files;
    const FriendTable& m_table;
    const SaveAsking& m_asking;
    const Fingerprint m_loaded; // what the load read, or the last save wrote
    const bool m_listThere;     // a list was at the name then
    const std::string m_friendsPath;
    Fingerprint m_written;
    SaveStep m_step = SaveStep::Looking;
    std::string m_folder;  // of the file replaced
    bool m_waited = false; // for another save's turn to end
    FileHolds m_holds = FileHolds::Unknown;
};

SaveResult saveGuarded(Save& save, const std::string& friendsPath)
{
    if (friendsPath.empty())
        return failed(noDriveC());
    SaveResult result;
    try {
        return save.run();
    } catch (const Failed& error) {
        result = failed(error.failure);
    } catch (const std::bad_alloc&) {
        result = failed(outOfMemory(friendsPath));
    }
    result.step = save.step();
    result.holds = save.holds();
    // The new file is gone by now: the failure is told of the folder it was made in.
    if (save.step() == SaveStep::NewFile)
        result.failure->path = save.folder();
    return result;
}

} // namespace

SaveResult SaveFriends(const FriendTable& table, const std::string& friendsPath, LoadResult& loaded,
                       const SaveAsking& asking, FileSystem& files)
{
    // A guard: the controller tells the user before it asks for such a save.
    if (!loaded.complete())
        return {SaveOutcome::Refused, {}};
    Save save(files, table, asking, loaded, friendsPath);
    const SaveResult result = saveGuarded(save, friendsPath);
    if (result.outcome == SaveOutcome::Saved || result.outcome == SaveOutcome::SavedNotFlushed) {
        loaded.size = save.written().size;
        loaded.hash = save.written().hash;
        loaded.listThere = true;
    }
    return result;
}

} // namespace palkeep

#include "controller/Controller.h"

#include "controller/EditMessages.h"
#include "controller/FileBoxes.h"
#include "controller/PlaceTexts.h"
#include "controller/Questions.h"
#include "controller/WindowTexts.h"
#include "controller/ShownPath.h"
#include "controller/NameText.h"
#include "friends/FriendEdits.h"
#include "friends/Utf.h"

#include <algorithm>

namespace palkeep {

namespace {

// The longest part of a name a list row shows.
constexpr std::size_t longestShownName = 1000;

Step message(std::string text)
{
    return {Step::Kind::Message, shownBoxText(text)};
}

// Marks the controller busy for as long as it lives.
class Busy {
public:
    explicit Busy(int& busy)
        : m_busy(busy)
    {
        ++m_busy;
    }
    ~Busy() { --m_busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    int& m_busy;
};

// What a failure cannot tell: that the thing at the friends file's name is a folder. At
// start the search has just looked; later the file system is asked again. A look that fails
// tells nothing more: the box reports the load's or the save's own failure all the same.
bool folderFound(const FriendsLocation& location)
{
    const LookedAt* there = location.used();
    return there && there->found == LookedAt::Found::NotAFile && there->thing == LookedAt::Thing::Folder;
}

bool folderNow(FileSystem& files, const std::string& path)
{
    const fs::Result<fs::Entry> there = files.entryAt(path);
    return there && *there == fs::Entry::Folder;
}

} // namespace

Controller::Controller(FriendsLocation location, FileSystem& files)
    : m_files(files)
    , m_location(std::move(location))
{
}

Reply Controller::start(const std::function<void()>& beforeFirstField)
{
    if (busy())
        return {};
    const Busy busy(m_busy);
    m_load = LoadFriends(m_table, m_location.path, beforeFirstField, m_files, progressOf(readingCaption.data()));
    endProgress();
    // A standard user's service starts the list in this user's own copy when it may not create
    // the file under Program Files: so palkeep starts with an empty list, and SAVE offers that copy.
    if (m_load.failure && (m_load.failure->refusal == Refusal::Rights || m_load.failure->refusal == Refusal::NoCreate)
        && m_load.fieldsRead == 0 && !m_location.perUserCopy.empty() && !m_location.exists())
        m_load = LoadResult{};
    Reply reply{{Step::Kind::FillList, {}}};
    if (!m_load.failure) {
        reply.push_back(message(countBoxText(m_table.FriendCount, shownPaths(m_location))));
        return reply;
    }
    // With the failure: that SAVE will not replace the file, so that edits are not made in vain.
    reply.push_back(
        message(incompleteLoadText(shownLoad(m_load), shownPaths(m_location), currentHost(), folderFound(m_location))));
    return reply;
}

Reply Controller::add(std::u16string_view typed)
{
    if (busy())
        return {};
    const AddOutcome outcome = AddFriend(m_table, typed);
    if (outcome != AddOutcome::Added)
        return {message(addRefusedText(outcome, typed))};
    return {{Step::Kind::AppendRow, {}, m_table.FriendCount - 1}};
}

Reply Controller::deleteRow(int row)
{
    if (row < 0 || busy())
        return {};
    // The name as the row shows it, read before the row goes.
    const std::u16string shown = row < m_table.FriendCount ? rowText(row) : std::u16string();
    if (DeleteFriend(m_table, row) == DeleteOutcome::NoSuchRow)
        return {message(failureReport(Failure{FailureKind::InvalidArgument, {}, {}}))};
    // The row leaves the list in the same step as the table, before any box: what reaches the
    // window from behind the box then finds the two alike.
    return {{Step::Kind::RemoveRow, {}, row}, message(deletingMessage(utf::toUtf8(text::nameForMessage(shown))))};
}

Reply Controller::save()
{
    if (busy())
        return {};
    m_saving = true;
    struct SavingEnds {
        bool& saving;
        ~SavingEnds() { saving = false; }
    } const savingEnds{m_saving};
    const SaveResult result = saveOnce();
    // Another account's list under Program Files is refused to a standard user as not theirs.
    if (result.outcome == SaveOutcome::Failed && result.failure
        && (result.failure->refusal == Refusal::Rights || result.failure->refusal == Refusal::NotYours)
        && !m_location.perUserCopy.empty())
        return offerPerUserCopy();
    return reportSave(result);
}

bool Controller::ask(const std::string& question)
{
    endProgress();
    return m_asker && m_asker(shownBoxText(question));
}

SaveResult Controller::saveOnce()
{
    SaveAsking asking;
    asking.ask = [this](const SaveQuestion& question) { return ask(questionText(question)); };
    for (const LookedAt& place : m_location.lookedAt)
        asking.otherPlaces.push_back(place.path);
    asking.progress = progressOf(savingCaption.data());
    const SaveResult result = [&] {
        const Busy busy(m_busy);
        return SaveFriends(m_table, m_location.path, m_load, asking, m_files);
    }();
    endProgress();
    return result;
}

Reply Controller::offerPerUserCopy()
{
    // Work like the save itself: what reaches the window while the question is up is refused.
    const Busy busy(m_busy);
    // Whether other users keep a list there now; a look that fails claims nothing.
    const fs::Result<fs::Entry> shared = m_files.entryAt(m_location.path);
    if (!ask(perUserCopyQuestion(shownPath(m_location.path), shownPath(m_location.perUserCopy),
                                 shared && *shared == fs::Entry::File)))
        return {};
    const std::string copy = m_location.perUserCopy;
    if (const fs::Status made = m_files.createFolders(fs::folderOf(copy)); !made)
        return {message(failureReport(made.error().failure()))};
    // From now on this run keeps the user's own copy, as the service does. A copy that
    // appeared meanwhile is another program's list: the save asks before replacing it.
    m_location.path = copy;
    m_location.perUserCopy.clear();
    m_load.listThere = false;
    return reportSave(saveOnce());
}

Reply Controller::reportSave(const SaveResult& result)
{
    switch (result.outcome) {
    case SaveOutcome::Failed:
        lookAtServiceAgain(result.failure);
        return {message(saveFailure(result))};
    case SaveOutcome::SavedNotFlushed:
        return {message(notFlushedText(shownFailure(*result.failure)))};
    case SaveOutcome::Refused: // the load was incomplete: the store touched nothing
        return {message(saveRefusedText(shownLoad(m_load), shownPath(m_location.path)))};
    case SaveOutcome::Saved:
    case SaveOutcome::KeptChanged:
    case SaveOutcome::KeptOwned:
        break;
    }
    return {};
}

std::string Controller::saveFailure(const SaveResult& result) const
{
    return saveFailedText(shownSave(result), shownPaths(m_location), currentHost(), folderNow(m_files, m_location.path));
}

void Controller::lookAtServiceAgain(const std::optional<Failure>& failure)
{
    if (!failure || failure->kind != FailureKind::FolderNotFound || m_location.serviceFolder.empty())
        return;
    // A look that fails leaves what was known: it only chooses the advice below the failure.
    if (const fs::Result<fs::Entry> service = m_files.entryAt(m_location.serviceFolder))
        m_location.serviceGone = *service != fs::Entry::Folder;
}

void Controller::showProgressWith(ProgressShown shown, std::chrono::milliseconds after)
{
    m_progressShown = std::move(shown);
    m_progressAfter = after;
}

Progress Controller::progressOf(const char* what)
{
    if (!m_progressShown)
        return {};
    const auto began = std::chrono::steady_clock::now();
    return [this, what, began](std::uint64_t done, std::uint64_t total) {
        if (!m_progressShowing && std::chrono::steady_clock::now() - began < m_progressAfter)
            return;
        m_progressShowing = true;
        m_progressShown(what, total == 0 ? 1000 : static_cast<int>(std::min(done, total) * 1000 / total));
    };
}

void Controller::endProgress()
{
    if (m_progressShowing) {
        m_progressShowing = false;
        m_progressShown(std::string(), -1);
    }
}

std::u16string Controller::rowText(int row) const
{
    return text::fromFileText(textForm(m_table.slot(row + 1)), longestShownName);
}

std::string Controller::savingReason() const
{
    return std::string(sessionWaitReason);
}

std::string Controller::listDescription() const
{
    return listDescriptionText(m_location.path);
}

std::string Controller::listToolTip() const
{
    return listToolTipText(m_location.path);
}

std::string Controller::failureReport(const Failure& failure, Moment moment) const
{
    return palkeep::failureReport(shownFailure(failure), shownPaths(m_location), currentHost(), moment);
}

} // namespace palkeep

#include "controller/Controller.h"

#include "controller/NameText.h"
#include "friends/FriendEdits.h"
#include "storage/WindowsPath.h"

namespace palkeep {

namespace {

// The longest part of a name a list row shows.
constexpr std::size_t longestShownName = 1000;

Step message(std::string text)
{
    return {Step::Kind::Message, std::move(text)};
}

std::string addRefusal(AddOutcome outcome, std::u16string_view typed)
{
    switch (outcome) {
    case AddOutcome::TableFull:
        return std::string(tableFullMessage);
    case AddOutcome::BoxEmpty:
        return std::string(boxEmptyMessage);
    case AddOutcome::HasComma:
        return "That name was not added: a name can't have a comma in it. Take the comma out and try again.";
    case AddOutcome::StartsWithQuote:
        return "That name was not added: a name can't start with a double quote. "
               "Take the quote off the front and try again.";
    case AddOutcome::HasLineBreak:
        return "That name was not added: a name has to fit on one line. Put it on one line and try again.";
    case AddOutcome::HasUnsupportedCharacter:
        return "That name was not added: Palkeep can't keep the character \""
            + text::toUtf8(text::firstCharacterOutsideCodePage(typed))
            + "\" in it. Leave it out or use a plain letter instead, and try again.";
    case AddOutcome::Added:
        break;
    }
    return {};
}

// What the user can do about a missing friends folder; the path line above it says where
// palkeep looked.
std::string missingFolderAdvice(const FriendsLocation& location)
{
#ifdef _WIN32
    (void)location;
    return "Palkeep looked for the friends list there. Install the gaming service, or create the folder to start "
           "a new list.";
#else
    std::string origin = location.origin.empty() ? std::string() : location.origin + " ";
    return "Palkeep looked for the friends list there. " + origin
        + "Install the gaming service in that Wine prefix, or set WINEPREFIX to the prefix where it is installed, "
          "or create the folder to start a new list.";
#endif
}

} // namespace

FriendsLocation defaultFriendsLocation()
{
    const DriveC drive = locateDriveC();
    return {nativePath(FriendsPath, drive), drive.origin};
}

std::string countMessage(int count)
{
    return "You currently have " + std::to_string(count) + " friends.";
}

Controller::Controller(FriendsLocation location)
    : m_location(std::move(location))
{
}

Reply Controller::start(const std::function<void()>& beforeFirstField)
{
    m_load = LoadFriends(m_table, m_location.path, beforeFirstField);
    Reply reply{{Step::Kind::FillList, {}}};
    reply.push_back(message(m_load.failure ? failureReport(*m_load.failure) : countMessage(m_table.FriendCount)));
    return reply;
}

Reply Controller::add(std::u16string_view typed)
{
    const AddOutcome outcome = AddFriend(m_table, typed);
    if (outcome != AddOutcome::Added)
        return {message(addRefusal(outcome, typed))};
    return {{Step::Kind::AppendRow, {}, m_table.FriendCount - 1}};
}

Reply Controller::deleteRow(int row)
{
    if (row < 0)
        return {};
    Reply reply;
    if (row < m_table.FriendCount) {
        reply.push_back(message("Deleting '" + text::toUtf8(text::nameForMessage(rowText(row)))
                                + "' from your friends list."));
    }
    try {
        DeleteFriend(m_table, row);
    } catch (const FailureError& failure) {
        reply.push_back(message(failureReport(Failure{failure.kind(), {}, {}})));
        return reply;
    }
    reply.push_back({Step::Kind::RemoveRow, {}, row});
    return reply;
}

Reply Controller::save()
{
    m_asked = false;
    if (!m_load.complete())
        return {message(saveRefusedText(m_load, m_location.path))};
    bool changed = false;
    const SaveResult result = SaveFriends(m_table, m_location.path, m_load, [&changed] {
        changed = true;
        return false;
    });
    if (changed && result.outcome == SaveOutcome::KeptChanged) {
        m_asked = true;
        return {{Step::Kind::Question, changedFileQuestion(m_location.path)}};
    }
    return saved(result);
}

Reply Controller::answer(bool yes)
{
    const bool asked = m_asked;
    m_asked = false;
    if (!asked || !yes)
        return {};
    return saved(SaveFriends(m_table, m_location.path, m_load, [] { return true; }));
}

Reply Controller::saved(const SaveResult& result) const
{
    switch (result.outcome) {
    case SaveOutcome::Refused:
        return {message(saveRefusedText(m_load, m_location.path))};
    case SaveOutcome::Failed:
        return {message(failureReport(*result.failure))};
    case SaveOutcome::SavedNotFlushed:
        return {message(notFlushedText(*result.failure))};
    case SaveOutcome::Saved:
    case SaveOutcome::KeptChanged:
        break;
    }
    return {};
}

std::u16string Controller::rowText(int row) const
{
    return text::fromFileText(textForm(m_table.slot(row + 1)), longestShownName);
}

std::string Controller::listDescription() const
{
    return "Your friends, as kept in " + m_location.path
        + ". Double-click a friend, or select one and press Delete, to remove the selected friend.";
}

std::string Controller::failureReport(const Failure& failure) const
{
    std::string text = failureText(failure);
    if (failure.kind == FailureKind::FolderNotFound)
        text += "\r" + missingFolderAdvice(m_location);
#ifdef _WIN32
    // The friends file lives under Program Files, where since Windows Vista only an
    // administrator may change files: the usual reason for a refusal, and one the user can fix.
    if (failure.kind == FailureKind::AccessRefused)
        text += "\r\rWindows lets only an administrator change files in the Program Files folder. "
                "Start Palkeep with \"Run as administrator\", or give your account the right to change "
                "the folder \"C:\\Program Files\\Microsoft Internet Gaming Zone\\common\".";
#endif
    return text;
}

} // namespace palkeep

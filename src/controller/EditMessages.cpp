/*
 * Turns the add and delete outcomes into the sentences the user reads: the friend count, why a
 * typed name was refused, and the row about to be deleted. Two refusals reuse the fixed texts from
 * the header as they are. The refusal for an unsupported character names the chosen code page and
 * the first character of the typed name that it cannot hold.
 */
#include "controller/EditMessages.h"

#include "controller/NameText.h"
#include "friends/CodePage.h"

namespace palkeep {

std::string countMessage(int count)
{
    return "You currently have " + std::to_string(count) + " friends.";
}

std::string addRefusedText(AddOutcome outcome, std::u16string_view typed)
{
    // Added leaves the switch and returns an empty string, so an empty result means there is
    // nothing to tell the user.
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
        // The code page is read from codepage::chosen() at call time, so the text follows whatever
        // page is chosen at that moment.
        return unsupportedCharacterText(typed, codepage::chosen().page);
    case AddOutcome::Added:
        break;
    }
    return {};
}

std::string unsupportedCharacterText(std::u16string_view typed, int page)
{
    // The character shown is the first one in `typed` that `page` cannot hold, passed through
    // characterForMessage before it goes into the sentence.
    return "That name was not added: the friends file's code page, " + text::codePageName(page)
        + ", can't hold the character " + text::characterForMessage(text::firstCharacterOutsideCodePage(typed, page))
        + ". Leave it out or use a plain letter instead, and try again.";
}

std::string deletingMessage(const std::string& shownName)
{
    return "Deleting '" + shownName + "' from your friends list.";
}

} // namespace palkeep

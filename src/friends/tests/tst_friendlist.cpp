// The friend table, the code page and the two edits, without any window.
#include "TableText.h"

#include "friends/CodePage.h"
#include "friends/Failure.h"
#include "friends/FriendEdits.h"
#include "storage/FriendsFile.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace palkeep;

namespace {

// The names below are Windows-1252's, whatever the locale the tests run in.
const bool western = (codepage::choose(1252), true);

// Runs the action and returns the kind of FailureError it throws, or nullopt when it returns
// normally; any other exception passes on to the test.
template <typename Action>
std::optional<FailureKind> failureOf(Action action)
{
    try {
        action();
    } catch (const FailureError& failure) {
        return failure.kind();
    }
    return std::nullopt;
}

// Formats as 0x and at least four uppercase hex digits, e.g. 233 gives "0x00E9"; the 16-byte
// buffer holds the prefix, up to eight digits and the terminator.
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string hex(std::u16string_view text)
{
    std::string out;
    for (const char16_t ch : text)
        out += hex(ch) + ' ';
    return out;
}

} // namespace

TEST_CASE("the table has slots 1 to 100, all empty at first, and no others")
{
    FriendTable table;
    CHECK(table.FriendCount == 0);
    for (int k = 1; k <= 100; ++k)
        CHECK(!table.slot(k).has_value());

    // 0 and 101 lie just outside the range, and -1 is negative; reading and writing must both
    // refuse them.
    for (const int k : {0, -1, 101}) {
        CAPTURE(k);
        CHECK(failureOf([&] { table.setSlot(k, std::string("x")); }) == FailureKind::IndexOutOfRange);
        CHECK(failureOf([&] { (void)table.slot(k); }) == FailureKind::IndexOutOfRange);
    }
    // Writing slot 100 directly fills only that slot and leaves FriendCount at 0, so setSlot does
    // not keep the count.
    table.setSlot(100, std::string("last"));
    CHECK(table.slot(100) == EntryValue("last"));
    CHECK(!table.slot(99).has_value());
    CHECK(table.FriendCount == 0);
}

TEST_CASE("entries compare exactly, and no value equals only the empty text")
{
    const struct {
        EntryValue entry;
        const char* text;
        bool equal;
    } rows[] = {
        {std::nullopt, "", true},
        {std::nullopt, " ", false},
        {std::string(""), "", true},
        {std::string("Bob"), "Bob", true},
        {std::string("Bob"), "bob", false},
        {std::string("Bob "), "Bob", false},
        {std::string("Bob"), " Bob", false},
    };
    // An entry with no value matches only "", and a single space already differs. Text matches
    // byte for byte, including case and surrounding spaces.
    for (const auto& row : rows) {
        CAPTURE(describe({row.entry}));
        CAPTURE(row.text);
        CHECK(entryEquals(row.entry, row.text) == row.equal);
    }
}

TEST_CASE("adding a typed name")
{
    const struct {
        const char* name;
        std::u16string typed;
        AddOutcome outcome;
        const char* stored; // the added entry's bytes
    } rows[] = {
        {"plain", u"Bob", AddOutcome::Added, "Bob"},
        {"spaces around", u"  Bob Ray  ", AddOutcome::Added, "Bob Ray"},
        {"tab kept", u"\tBob\t", AddOutcome::Added, "\tBob\t"},
        {"spaces only", u"   ", AddOutcome::Added, ""},
        {"accented", u"Zo\u00EB \u20AC \u2122", AddOutcome::Added, "Zo\xEB \x80 \x99"},
        {"undefined byte's character", u"\u0081", AddOutcome::Added, "\x81"},
        {"quote inside", u"Bo\"b\"", AddOutcome::Added, "Bo\"b\""},
        {"number sign marker", u"#NULL#", AddOutcome::Added, "#NULL#"},
        {"empty", u"", AddOutcome::BoxEmpty, nullptr},
        {"comma", u"Smith, John", AddOutcome::HasComma, nullptr},
        {"leading quote", u"  \"Bob", AddOutcome::StartsWithQuote, nullptr},
        {"pasted line feed", u"Bob\nRay", AddOutcome::HasLineBreak, nullptr},
        {"pasted carriage return", u"Bob\rRay", AddOutcome::HasLineBreak, nullptr},
        {"pasted CR LF", u"Bob\r\nRay", AddOutcome::HasLineBreak, nullptr},
        {"pasted line end after the name", u"Bob\r\n", AddOutcome::HasLineBreak, nullptr},
        {"pasted line end before the name", u"\nBob", AddOutcome::HasLineBreak, nullptr},
        {"outside code page", u"\u0141ukasz", AddOutcome::HasUnsupportedCharacter, nullptr},
        {"C1 control the code page replaces", u"\u0080", AddOutcome::HasUnsupportedCharacter, nullptr},
        {"emoji", u"Bob \U0001F600", AddOutcome::HasUnsupportedCharacter, nullptr},
    };
    // Each row starts from a table holding Ann, so an accepted name must appear as the second
    // entry and a refused one must leave the table unchanged. Only spaces are trimmed and tabs
    // stay. A name of spaces alone is added as empty text, so the empty check looks at what was
    // typed. Accented characters are stored as Windows-1252 bytes, e.g. U+20AC as 0x80.
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        FriendTable table = tableOf({"Ann"});
        CHECK(AddFriend(table, row.typed) == row.outcome);
        if (row.outcome == AddOutcome::Added)
            CHECK(describe(table) == "[Ann] [" + std::string(row.stored) + "]");
        else
            CHECK(describe(table) == "[Ann]");
    }
}

TEST_CASE("adding stops at 100 names, and one deletion makes room again")
{
    FriendTable table;
    // Repeated names are accepted, so 99 copies of "x" fill slots 1 to 99 before the 100th name.
    for (int i = 0; i < 99; ++i)
        REQUIRE(AddFriend(table, u"x") == AddOutcome::Added);
    CHECK(AddFriend(table, u"last") == AddOutcome::Added);
    CHECK(table.FriendCount == 100);
    CHECK(AddFriend(table, u"one too many") == AddOutcome::TableFull);
    CHECK(AddFriend(table, u"") == AddOutcome::TableFull); // the full-table test comes first
    CHECK(table.FriendCount == 100);
    CHECK(table.slot(100) == EntryValue("last"));

    // Row 0 is slot 1. Deleting it moves every entry up one, so "last" goes from slot 100 to 99
    // and the new name takes slot 100.
    CHECK(DeleteFriend(table, 0) == DeleteOutcome::Deleted);
    CHECK(AddFriend(table, u"fits again") == AddOutcome::Added);
    CHECK(table.FriendCount == 100);
    CHECK(table.slot(99) == EntryValue("last"));
    CHECK(table.slot(100) == EntryValue("fits again"));
}

// A name is accepted exactly when its line in the friends file gives it back as that one entry.
TEST_CASE("accepted names are exactly those the file keeps")
{
    // The alphabet mixes characters that can get a name refused (comma, quote, line breaks) with
    // Windows-1252 characters and ones outside it (U+0100, U+2603). It also holds a lone high
    // surrogate and a zero unit, so random names land on both sides of the rule.
    const char16_t alphabet[] = {u'a', u'B', u' ', u' ', u',', u'"', u'\r', u'\n', u'\t', u'#',
                                 u'0', 0x00E9, 0x20AC, 0x0081, 0x009D, 0x0080, 0x0100, 0x2603, 0xD83D, 0};
    // The fixed seed makes the generator give the same sequence each run, so a failing name can be
    // found again.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    int accepted = 0;
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::u16string typed(static_cast<std::size_t>(length(random)), u'a');
        for (char16_t& ch : typed)
            ch = alphabet[pick(random)];

        FriendTable table;
        const AddOutcome outcome = AddFriend(table, typed);
        std::u16string trimmed = typed;
        // This trims only spaces, as AddFriend does: for "  a " the first erase removes two spaces
        // and the second keeps everything up to the a. An all-space name empties, because
        // find_first_not_of gives npos.
        trimmed.erase(0, trimmed.find_first_not_of(u' '));
        trimmed.erase(trimmed.find_last_not_of(u' ') + 1);
        const auto bytes = codepage::encode(trimmed);

        // A typed name goes out as a plain line; it must come back as that one entry.
        const auto fields = readFields(bytes.value_or("") + "\r\n");
        // A name counts as kept only if it encodes at all, its line reads back as exactly one
        // field, and that field's text equals the encoded bytes. AddFriend must accept exactly
        // these names.
        const bool keptWhole = bytes && fields.size() == 1 && textForm(fields[0]) == *bytes;

        CAPTURE(hex(typed));
        // Names are 1 to 8 units long, so BoxEmpty cannot arise even when every unit is a space.
        REQUIRE(outcome != AddOutcome::BoxEmpty);
        REQUIRE(keptWhole == (outcome == AddOutcome::Added));
        if (outcome == AddOutcome::Added)
            REQUIRE(describe(table) == "[" + *bytes + "]");
        (outcome == AddOutcome::Added ? accepted : refused)++;
    }
    // Counts above 1000 on both sides show that the alphabet exercises both acceptance and
    // refusal.
    CHECK(accepted > 1000);
    CHECK(refused > 1000);
}

TEST_CASE("deleting a row removes its entry and closes the gap")
{
    const struct {
        const char* name;
        std::vector<EntryValue> before;
        int row;
        std::string after;
    } rows[] = {
        {"only row", {"Ann"}, 0, ""},
        {"middle row", {"A", "B", "C"}, 1, "[A] [C]"},
        {"last row", {"A", "B", "C"}, 2, "[A] [B]"},
        {"first of two equal", {"Bob", "Bob"}, 0, "[Bob]"},
        {"second of two equal", {"Bob", "Bob"}, 1, "[Bob]"},
        {"surrounding spaces", {"A", " Bob ", "C"}, 1, "[A] [C]"},
        {"empty text", {"A", "", "C"}, 1, "[A] [C]"},
        {"no value", {"A", std::nullopt, "C"}, 1, "[A] [C]"},
        {"entries below move up as they are", {"A", std::nullopt, ""}, 0, "- []"},
    };
    // Rows count from 0. The rows with two equal names show that deletion goes by position, not by
    // value. In the last row, describe shows the missing value as "-" and the empty text as "[]",
    // both moved up unchanged.
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        FriendTable table = tableOf(row.before);
        CHECK(DeleteFriend(table, row.row) == DeleteOutcome::Deleted);
        CHECK(describe(table) == row.after);
    }
}

TEST_CASE("deleting from a full table keeps the other 99 in order")
{
    std::vector<EntryValue> names;
    for (int i = 1; i <= 100; ++i)
        names.push_back(std::to_string(i));
    // These are the first, a middle and the last row of a full table. The expected rest is the
    // names with that one erased, compared through describe.
    for (const int row : {0, 49, 99}) {
        CAPTURE(row);
        FriendTable table = tableOf(names);
        CHECK(DeleteFriend(table, row) == DeleteOutcome::Deleted);
        std::vector<EntryValue> rest = names;
        rest.erase(rest.begin() + row);
        CHECK(describe(table) == describe(rest));
    }
}

TEST_CASE("deleting a row that is not there fails and changes nothing")
{
    const struct {
        std::vector<EntryValue> before;
        int row;
    } rows[] = {
        {{"A", "B"}, -1},
        {{"A", "B"}, 2},
        {{"A", "B"}, 100},
        {{}, 0},
    };
    // -1 lies below the first row, 2 just past the last of two rows, 100 far past, and 0 on an
    // empty table. Each must give NoSuchRow and leave the entries as they were.
    for (const auto& row : rows) {
        CAPTURE(describe(row.before));
        CAPTURE(row.row);
        FriendTable table = tableOf(row.before);
        CHECK(DeleteFriend(table, row.row) == DeleteOutcome::NoSuchRow);
        CHECK(describe(table) == describe(row.before));
    }
}

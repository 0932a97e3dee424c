// The friends file's format: what the reader makes of bytes, and what the writer makes of entries.
#include "storage/FriendsFile.h"

#include "friends/Failure.h"
#include "friends/tests/TableText.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace palkeep;
using namespace std::string_literals;

namespace {

// Hands the bytes out one at a time, so that every byte of the file starts a fresh buffer,
// and counts how many it has handed out.
struct OneByteAtATime {
    std::string bytes;
    std::size_t handedOut = 0;

    FieldReader::Refill refill()
    {
        return [this](char* buffer, std::size_t size) -> std::size_t {
            if (size == 0 || handedOut == bytes.size())
                return 0;
            buffer[0] = bytes[handedOut++];
            return 1;
        };
    }
};

std::vector<EntryValue> readOneByteAtATime(const std::string& file)
{
    OneByteAtATime source{file};
    FieldReader reader(source.refill());
    std::vector<EntryValue> fields;
    while (!reader.atEnd())
        fields.push_back(reader.readField());
    return fields;
}

std::vector<std::string> textForms(const std::vector<EntryValue>& entries)
{
    std::vector<std::string> texts;
    for (const EntryValue& entry : entries)
        texts.emplace_back(textForm(entry));
    return texts;
}

} // namespace

// Each file, the entries it loads as, and the file a save of them then writes.
TEST_CASE("what a file reads as, and what a save of it writes")
{
    const struct {
        const char* name;
        std::string file;
        std::string entries;
        std::string saved;
    } rows[] = {
        {"empty file", ""s, ""s, ""s},
        {"three lines", "Ann\r\nBob\r\nCy\r\n"s, "[Ann] [Bob] [Cy]"s, "Ann\r\nBob\r\nCy\r\n"s},
        {"surname, first name", "Smith, John\r\n"s, "[Smith] [John]"s, "Smith\r\nJohn\r\n"s},
        {"quoted with comma", "\"Smith, John\"\r\n"s, "[Smith, John]"s, "\"Smith, John\"\r\n"s},
        {"quoted empty", "\"\"\r\n"s, "[]"s, "\r\n"s},
        {"no final line end", "Ann\r\nBob"s, "[Ann] [Bob]"s, "Ann\r\nBob\r\n"s},
        {"empty line", "Ann\r\n\r\nBob\r\n"s, "[Ann] - [Bob]"s, "Ann\r\n\r\nBob\r\n"s},
        {"nothing between commas", "a,,b"s, "[a] - [b]"s, "a\r\n\r\nb\r\n"s},
        {"comma at line end", "a,\r\nb"s, "[a] - [b]"s, "a\r\n\r\nb\r\n"s},
        {"comma at file end", "a,"s, "[a]"s, "a\r\n"s},
        {"number stays text", "007,1e3, -0\r\n"s, "[007] [1e3] [-0]"s, "007\r\n1e3\r\n-0\r\n"s},
        {"number sign markers", "#TRUE#,#NULL#,#2001-01-01#"s, "[#TRUE#] [#NULL#] [#2001-01-01#]"s,
         "#TRUE#\r\n#NULL#\r\n#2001-01-01#\r\n"s},
        {"lone LF and lone CR", "Ann\nBob\rCy\r\n"s, "[Ann] [Bob] [Cy]"s, "Ann\r\nBob\r\nCy\r\n"s},
        {"LF CR is two line ends", "Ann\n\rBob"s, "[Ann] - [Bob]"s, "Ann\r\n\r\nBob\r\n"s},
        {"spaces in front skipped", "   Ann\r\n"s, "[Ann]"s, "Ann\r\n"s},
        {"spaces only line", "   \r\nAnn"s, "- [Ann]"s, "\r\nAnn\r\n"s},
        {"spaces at file end", "Ann\r\n  "s, "[Ann] -"s, "Ann\r\n\r\n"s},
        {"tabs in front kept", "\tAnn\r\n"s, "[\tAnn]"s, "\tAnn\r\n"s},
        {"trailing blanks kept", "Ann \t \r\nBob  ,Cy  "s, "[Ann \t ] [Bob  ] [Cy  ]"s, "Ann \t \r\nBob  \r\nCy  \r\n"s},
        {"spaces kept inside quotes", "\"  Ann \""s, "[  Ann ]"s, "\"  Ann \"\r\n"s},
        {"text after closing quote", "\"Ann\"son, x\r\n"s, "[Annson] [x]"s, "Annson\r\nx\r\n"s},
        {"quote after closing quote", "\"A\"b\"c\r\n"s, "[Ab\"c]"s, "Ab\"c\r\n"s},
        {"quote after a quoted comma", "\"a,b\"c\"d"s, "[a,bc\"d]"s, "\"a,bc\"\"d\r\n"s},
        {"quote in front after quotes", "\"\"\" x"s, "[\" x]"s, "\"\"\" x\r\n"s},
        {"quote inside a field", "Bo\"b\"\r\n"s, "[Bo\"b\"]"s, "Bo\"b\"\r\n"s},
        {"quote never closes", "\"Ann, Bob\r\nCy"s, "[Ann, Bob\r\nCy]"s, "\"Ann, Bob\r\nCy\"\r\n"s},
        {"quoted line end", "\"Ann\r\nBob\",Cy"s, "[Ann\r\nBob] [Cy]"s, "\"Ann\r\nBob\"\r\nCy\r\n"s},
        {"NUL bytes", "A\0n\0n\r\n\0"s, "[A\0n\0n] [\0]"s, "A\0n\0n\r\n\0\r\n"s},
        {"high bytes", "Zo\xEB\x80\x81\xFF\r\n"s, "[Zo\xEB\x80\x81\xFF]"s, "Zo\xEB\x80\x81\xFF\r\n"s},
        {"0xFF opens a field", "\xFF" "Ann,\xFF\r\n\"\xFF\",Bob"s, "[\xFF" "Ann] [\xFF] [\xFF] [Bob]"s,
         "\xFF" "Ann\r\n\xFF\r\n\xFF\r\nBob\r\n"s},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        const auto fields = readFields(row.file);
        CHECK(describe(fields) == row.entries);
        // Every byte at the start of a buffer: a field must not end where a buffer does.
        CHECK(describe(readOneByteAtATime(row.file)) == row.entries);
        CHECK(writeFriends(tableOf(fields)) == row.saved);
        // What was saved loads back as the same names.
        CHECK(textForms(readFields(row.saved)) == textForms(fields));
    }
}

// Names the user can type go out as plain lines; only what a quoted field brought in is quoted.
TEST_CASE("the writer quotes only where the plain line would read back as something else")
{
    const FriendTable table = tableOf({"Smith, John", std::nullopt, "", "Bo\"b", " x", "\"q", "a\rb", "c\nd"});
    CHECK(writeFriends(table) == "\"Smith, John\"\r\n\r\n\r\nBo\"b\r\n\" x\"\r\n\"\"\"q\r\n\"a\rb\"\r\n\"c\nd\"\r\n");
    CHECK(writeFriends(FriendTable()).empty());
}

// A long name is looked through for its quotes, then handed on, a piece at a time: between two
// calls of the scan's or the sink's, no more than a piece of it is handled.
TEST_CASE("the writer looks through and hands on a long name a piece at a time")
{
    const std::string plain(3 * scanPiece + 5, 'p');
    const std::string quoted = std::string(2 * scanPiece, 'q') + "\"" + std::string(scanPiece, 'q') + ",";
    const FriendTable table = tableOf({"Ann", plain, quoted, "Bob"});
    std::uint64_t looked = 0;
    std::size_t mostAtOnce = 0;
    std::string written;
    const Scanned lookedThrough = [&](std::uint64_t bytes) {
        mostAtOnce = std::max(mostAtOnce, static_cast<std::size_t>(bytes));
        looked += bytes;
    };
    CHECK(writeFriends(table, lookedThrough, [&](const char* bytes, std::size_t size) {
        mostAtOnce = std::max(mostAtOnce, size);
        written.append(bytes, size);
        return true;
    }));
    CHECK(mostAtOnce <= scanPiece);
    CHECK(looked >= plain.size() + quoted.size()); // each long name looked at to its end
    CHECK(looked <= writingWork(table));
    CHECK(written
          == "Ann\r\n" + plain + "\r\n\"" + quoted.substr(0, 2 * scanPiece) + "\"" + quoted.substr(2 * scanPiece)
              + "\r\nBob\r\n");
    CHECK(written.size() + looked <= writingWork(table));

    // A sink that stops the writer stops it within the name.
    std::size_t calls = 0;
    CHECK_FALSE(writeFriends(table, {}, [&](const char*, std::size_t) { return ++calls < 3; }));
    CHECK(calls == 3);
}

// A long field whose input's size is known takes its memory once, so that it is never copied
// to a place twice its size (a stop of the load with no progress told); what it did not need
// goes back when the file held more after it.
TEST_CASE("a long field takes the memory it needs once, where the input's size is known")
{
    const std::string longOne(8 * 1024 * 1024 + 5, 'a');
    const std::string shorter(2 * 1024 * 1024, 'b');
    const std::string file = shorter + "\r\n" + longOne + "\r\nBob";
    FieldReader reader(readFromMemory(file), file.size());
    const EntryValue first = reader.readField();
    const EntryValue second = reader.readField();
    REQUIRE(first);
    REQUIRE(second);
    CHECK(*first == shorter);
    CHECK(*second == longOne);
    CHECK(first->capacity() < 2 * shorter.size());
    CHECK(second->capacity() <= file.size() - shorter.size());
    CHECK(*reader.readField() == "Bob");
    CHECK(reader.atEnd());
}

// Every byte but the delimiters comes back as the same byte after a write and a read.
TEST_CASE("every byte value survives a save and a load")
{
    std::string name = "a";
    for (int b = 1; b < 256; ++b) {
        if (b != ',' && b != '\r' && b != '\n')
            name.push_back(static_cast<char>(b));
    }
    const FriendTable table = tableOf({name, "z"});
    const std::string saved = writeFriends(table);
    CHECK(describe(readFields(saved)) == describe(table));
    CHECK(describe(readOneByteAtATime(saved)) == describe(table));
}

TEST_CASE("fields longer than the read buffer, and 0xFF where a fill begins")
{
    // The reader fills 64 KiB at a time. Byte 65536 opens a field and byte 131072 lies
    // inside one; 0xFF taken for the end of input would drop them and all that follows.
    const std::string opensField = "\xFF" + std::string(65'535, 'b') + "\xFF" "end";
    const std::string longName(200'000, 'x');
    const std::string file = std::string(65'534, 'a') + "\r\n" + opensField + "\r\n" + longName + "\r\n\""
        + longName + ",y\"\r\n" + std::string(65'535, 'z') + "\r\nlast";
    REQUIRE(file[65'536] == '\xFF');
    REQUIRE(file[131'072] == '\xFF');

    const auto fields = readFields(file);
    REQUIRE(fields.size() == 6);
    CHECK(*fields[0] == std::string(65'534, 'a'));
    CHECK(*fields[1] == opensField);
    CHECK(*fields[2] == longName);
    CHECK(*fields[3] == longName + ",y");
    CHECK(*fields[4] == std::string(65'535, 'z'));
    CHECK(*fields[5] == "last");
}

TEST_CASE("loading fills slots in file order and calls back before the first field is read")
{
    const struct {
        const char* name;
        std::string file;
        int callbacks;
        std::string entries;
    } rows[] = {
        {"empty file", "", 0, ""},
        {"names", "Ann,Bob\r\nCy", 1, "[Ann] [Bob] [Cy]"},
        {"spaces first", "   Ann", 1, "[Ann]"},
        {"only a line end", "\r\n", 1, "-"},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        OneByteAtATime source{row.file};
        FieldReader reader(source.refill());
        FriendTable table;
        int callbacks = 0;
        readFriends(reader, table, [&] {
            ++callbacks;
            // Only the one byte that showed the file is not empty has been read.
            CHECK(source.handedOut == 1);
            CHECK(table.FriendCount == 0);
        });
        CHECK(callbacks == row.callbacks);
        CHECK(describe(table) == row.entries);
        CHECK(source.handedOut == row.file.size());
    }
}

// Only a field that holds something is a 101st name: blank ones after the 100th (the blank
// line an editor leaves at the end) lose nothing, so the load is whole.
TEST_CASE("after 100 names only a field that holds something is one too many")
{
    std::string hundred;
    for (int i = 1; i <= 100; ++i)
        hundred += "N" + std::to_string(i) + "\r\n";
    const struct {
        const char* after;
        bool tooMany;
    } rows[] = {
        {"", false},
        {"\r\n", false},
        {"\n\n\r", false},
        {"  ,, \r\n  ", false},
        {"\r\nx", true},
        {"  ,  Zed", true},
        {"\"\"", true}, // the empty text is an entry, unlike a blank field
        {"\t", true},   // a tab is kept: it is a name
    };
    for (const auto& row : rows) {
        CAPTURE(row.after);
        OneByteAtATime source{hundred + row.after};
        FieldReader reader(source.refill());
        FriendTable table;
        bool tooMany = false;
        try {
            readFriends(reader, table, {});
        } catch (const FailureError& error) {
            CHECK(error.kind() == FailureKind::IndexOutOfRange);
            tooMany = true;
        }
        CHECK(tooMany == row.tooMany);
        CHECK(table.FriendCount == 100);
        CHECK(*table.slot(100) == "N100");
        if (!row.tooMany)
            CHECK(source.handedOut == source.bytes.size());
    }
}

#pragma once

#include "friends/FriendTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palkeep {

// Reads the friends file's comma-delimited fields one at a time from a stream of bytes.
//  - A field ends at a comma, a line end (CR LF, a lone CR or a lone LF) or the end of the file.
//  - Spaces in front of a field are skipped; tabs and trailing blanks are kept.
//  - A field opening with a double quote runs to the next double quote (or the end of the
//    file); text after the closing quote, up to the comma or line end, is kept.
//  - Nothing between two delimiters gives an entry with no value; "" gives the empty text.
//  - Everything else, digits and number signs included, is plain text, byte for byte.
class FieldReader {
public:
    // Fills the buffer and returns how many bytes it put there; 0 at the end of the input.
    // It reports a failure by throwing.
    using Refill = std::function<std::size_t(char* buffer, std::size_t size)>;

    // `inputSize`, where known, is the most bytes the refill hands out: a long field then takes
    // its memory once, rather than copied each time it outgrows it.
    explicit FieldReader(Refill refill, std::optional<std::uint64_t> inputSize = std::nullopt);

    bool atEnd();
    EntryValue readField();
    // Reads the next field only when it is blank (nothing but spaces before its delimiter);
    // false, having read at most those spaces, when it holds anything.
    bool skipBlankField();

private:
    int peek();
    void skip() { ++m_pos; }
    void skipDelimiter(); // the comma or line end that ended a field
    // Appends bytes up to the first one that `stop` accepts, and returns that byte (or -1 at the end).
    template <typename Stop>
    int appendUntil(std::string& text, Stop stop);

    Refill m_refill;
    std::optional<std::uint64_t> m_inputLeft; // not yet handed out by the refill
    bool m_fieldReserved = false;             // the field now read took the most it can need
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_size = 0;
    bool m_exhausted = false;
};

// A refill that hands out the given bytes, for a file already in memory.
FieldReader::Refill readFromMemory(std::string_view bytes);

// Every field of an in-memory file, for callers that already hold the bytes.
std::vector<EntryValue> readFields(std::string_view bytes);

// Reads fields into slots 1, 2, ... until the input ends, counting each stored entry.
// `beforeFirstField` runs once when there is anything to read. Blank fields after the 100th
// (a blank line at the end) hold no name and are passed over; the start of a 101st field that
// holds anything, a quoted "" included, throws FailureError(IndexOutOfRange) with the first 100
// kept and that field left unread.
void readFriends(FieldReader& reader, FriendTable& table, const std::function<void()>& beforeFirstField);

// One line per entry in use, each ended by CR LF. A name goes in quotes only where its
// plain line would read back as something else.
std::string writeFriends(const FriendTable& table);

// How much of the names writeFriends looks through between two calls of `scanned`, at most. A
// name goes in quotes only when it holds a comma or a line end, so each name is looked through
// before its first byte goes out: a long one a piece at a time, each piece told, so that a
// window kept painting from the progress goes on answering however long the name is.
inline constexpr std::size_t scanPiece = 64 * 1024;
using Scanned = std::function<void(std::uint64_t bytes)>;

// The same bytes handed to `sink` piece by piece, never more than a small buffer at a time;
// `scanned` is told of each piece of a name looked through. Stops when the sink returns false.
// False then.
using ByteSink = std::function<bool(const char* bytes, std::size_t size)>;
bool writeFriends(const FriendTable& table, const Scanned& scanned, const ByteSink& sink);

// How many bytes writeFriends looks through and hands to the sink for the table, at most: each
// name twice, and its quotes and line end. Counted from the names' lengths alone, so it costs
// nothing however long they are; the bytes written may be up to 4 a line fewer.
std::uint64_t writingWork(const FriendTable& table);

} // namespace palkeep

#include "storage/FriendsFile.h"

#include "friends/Failure.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace palkeep {

namespace {

constexpr int endOfInput = -1;
constexpr std::size_t bufferSize = 64 * 1024;
// A field this long takes the memory it can need at once.
constexpr std::size_t longField = 1024 * 1024;

// A lambda rather than a function, so the scan over a buffer inlines it.
constexpr auto endsField = [](int c) { return c == ',' || c == '\r' || c == '\n'; };
constexpr auto isQuote = [](int c) { return c == '"'; };

// Quotes go around a name only where the plain line would read back as something else: a
// name loaded from a quoted field then survives a save. Everything up to the name's first
// quote goes inside them and the rest follows the closing one, which reads back whole for
// every name the reader can produce; names typed by the user never need quotes.
struct Line {
    bool quoted = false;
    std::string_view inside; // the whole name when not quoted
    std::string_view after;
};

// A comma or a line end somewhere in `piece`.
bool holdsDelimiter(std::string_view piece)
{
    for (const char c : {',', '\r', '\n'})
        if (std::memchr(piece.data(), c, piece.size()))
            return true;
    return false;
}

// Looks through the name a piece of scanPiece at a time, each piece told.
Line lineOf(std::string_view text, const Scanned& scanned)
{
    bool quoted = !text.empty() && (text.front() == ' ' || text.front() == '"');
    std::size_t quote = std::string_view::npos;
    for (std::size_t at = 0; at < text.size() && !(quoted && quote != std::string_view::npos); at += scanPiece) {
        const std::string_view piece = text.substr(at, scanPiece);
        quoted = quoted || holdsDelimiter(piece);
        if (quote == std::string_view::npos)
            if (const void* found = std::memchr(piece.data(), '"', piece.size()))
                quote = at + static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
        if (scanned)
            scanned(piece.size());
    }
    if (!quoted)
        return {false, text, {}};
    quote = std::min(quote, text.size());
    return {true, text.substr(0, quote), text.substr(quote)};
}

// Gathers small pieces into one buffer; a long name goes to the sink straight from the table.
class Pieces {
public:
    explicit Pieces(const ByteSink& sink)
        : m_sink(sink)
    {
        m_buffer.reserve(bufferSize);
    }
    bool add(std::string_view bytes)
    {
        if (m_buffer.size() + bytes.size() <= bufferSize) {
            m_buffer.append(bytes.data(), bytes.size());
            return true;
        }
        if (!flush())
            return false;
        // A long name goes to the sink straight from the table, a buffer's worth at a time.
        while (bytes.size() >= bufferSize / 2) {
            const std::size_t n = std::min(bytes.size(), bufferSize);
            if (!m_sink(bytes.data(), n))
                return false;
            bytes.remove_prefix(n);
        }
        m_buffer.append(bytes.data(), bytes.size());
        return true;
    }
    bool flush()
    {
        const bool ok = m_buffer.empty() || m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    const ByteSink& m_sink;
    std::string m_buffer;
};

} // namespace

FieldReader::FieldReader(Refill refill, std::optional<std::uint64_t> inputSize)
    : m_refill(std::move(refill))
    , m_inputLeft(inputSize)
    , m_buffer(bufferSize)
{
}

int FieldReader::peek()
{
    if (m_pos == m_size) {
        if (m_exhausted)
            return endOfInput;
        m_size = m_refill(m_buffer.data(), m_buffer.size());
        m_pos = 0;
        if (m_inputLeft)
            *m_inputLeft -= std::min<std::uint64_t>(*m_inputLeft, m_size);
        if (m_size == 0) {
            m_exhausted = true;
            return endOfInput;
        }
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

bool FieldReader::atEnd()
{
    return peek() == endOfInput;
}

void FieldReader::skipDelimiter()
{
    const int c = peek();
    if (c == ',' || c == '\n') {
        skip();
    } else if (c == '\r') {
        skip();
        if (peek() == '\n')
            skip();
    }
}

template <typename Stop>
int FieldReader::appendUntil(std::string& text, Stop stop)
{
    while (peek() != endOfInput) {
        const char* begin = m_buffer.data() + m_pos;
        const char* end = m_buffer.data() + m_size;
        const char* found = std::find_if(begin, end, [&](char c) { return stop(static_cast<unsigned char>(c)); });
        const auto n = static_cast<std::size_t>(found - begin);
        // A long field outgrowing its memory takes at once all it can still need: copied to
        // twice its size each time instead, a field of hundreds of MiB would stop the load for
        // a copy of half of it, with no progress told meanwhile.
        if (m_inputLeft && text.size() + n > text.capacity() && text.size() + n >= longField) {
            text.reserve(text.size() + static_cast<std::size_t>(end - begin) + static_cast<std::size_t>(*m_inputLeft));
            m_fieldReserved = true;
        }
        text.append(begin, found);
        m_pos += static_cast<std::size_t>(found - begin);
        if (found != end)
            return static_cast<unsigned char>(*found);
    }
    return endOfInput;
}

EntryValue FieldReader::readField()
{
    while (peek() == ' ')
        skip();

    std::string text;
    const bool quoted = peek() == '"';
    if (quoted) {
        skip();
        if (appendUntil(text, isQuote) == '"')
            skip();
    }
    appendUntil(text, endsField);
    skipDelimiter();
    // What the field did not need goes back, unless little: the file held more after it.
    if (std::exchange(m_fieldReserved, false) && text.capacity() / 2 > text.size())
        text.shrink_to_fit();

    if (text.empty() && !quoted)
        return std::nullopt;
    return text;
}

bool FieldReader::skipBlankField()
{
    while (peek() == ' ')
        skip();
    const int c = peek();
    if (c != endOfInput && !endsField(c))
        return false;
    skipDelimiter();
    return true;
}

FieldReader::Refill readFromMemory(std::string_view bytes)
{
    return [bytes](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, bytes.size());
        if (n > 0)
            std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return n;
    };
}

std::vector<EntryValue> readFields(std::string_view bytes)
{
    FieldReader reader(readFromMemory(bytes));
    std::vector<EntryValue> fields;
    while (!reader.atEnd())
        fields.push_back(reader.readField());
    return fields;
}

void readFriends(FieldReader& reader, FriendTable& table, const std::function<void()>& beforeFirstField)
{
    std::int16_t ReadIndex = 0;
    while (!reader.atEnd()) {
        if (ReadIndex == 0 && beforeFirstField)
            beforeFirstField();
        // A 101st field has no slot: refused before a byte of it is read, however long it is.
        // A blank one loses nothing.
        if (ReadIndex == FriendTable::Capacity) {
            if (reader.skipBlankField())
                continue;
            throw FailureError(FailureKind::IndexOutOfRange);
        }
        ++ReadIndex;
        table.setSlot(ReadIndex, reader.readField());
        table.FriendCount = ReadIndex;
    }
}

bool writeFriends(const FriendTable& table, const Scanned& scanned, const ByteSink& sink)
{
    Pieces pieces(sink);
    for (int k = 1; k <= table.FriendCount; ++k) {
        const Line line = lineOf(textForm(table.slot(k)), scanned);
        const bool ok = line.quoted ? pieces.add("\"") && pieces.add(line.inside) && pieces.add("\"") && pieces.add(line.after)
                                    : pieces.add(line.inside);
        if (!ok || !pieces.add("\r\n"))
            return false;
    }
    return pieces.flush();
}

std::string writeFriends(const FriendTable& table)
{
    std::string bytes;
    writeFriends(table, {}, [&](const char* piece, std::size_t size) {
        bytes.append(piece, size);
        return true;
    });
    return bytes;
}

std::uint64_t writingWork(const FriendTable& table)
{
    std::uint64_t work = 0;
    for (int k = 1; k <= table.FriendCount; ++k)
        work += 2 * textForm(table.slot(k)).size() + 4;
    return work;
}

} // namespace palkeep

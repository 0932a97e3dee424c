#include "storage/FriendsFile.h"

#include <algorithm>
#include <cstring>

namespace palkeep {

namespace {

constexpr int endOfInput = -1;
constexpr std::size_t bufferSize = 64 * 1024;

bool endsField(int c)
{
    return c == ',' || c == '\r' || c == '\n' || c == endOfInput;
}

} // namespace

FieldReader::FieldReader(Refill refill)
    : m_refill(std::move(refill))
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

void FieldReader::skipLineEnd()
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

EntryValue FieldReader::readField()
{
    while (peek() == ' ')
        skip();

    std::string text;
    const bool quoted = peek() == '"';
    if (quoted) {
        skip();
        for (int c = peek(); c != '"' && c != endOfInput; c = peek()) {
            text.push_back(static_cast<char>(c));
            skip();
        }
        if (peek() == '"')
            skip();
    }
    for (int c = peek(); !endsField(c); c = peek()) {
        text.push_back(static_cast<char>(c));
        skip();
    }
    skipLineEnd();

    if (text.empty() && !quoted)
        return std::nullopt;
    return text;
}

std::vector<EntryValue> readFields(std::string_view bytes)
{
    FieldReader reader([&bytes](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size());
        if (n == 0)
            return n;
        std::memcpy(buffer, bytes.data(), n);
        bytes.remove_prefix(n);
        return n;
    });
    std::vector<EntryValue> fields;
    while (!reader.atEnd())
        fields.push_back(reader.readField());
    return fields;
}

std::string writeFriends(const FriendTable& table)
{
    std::string bytes;
    for (int k = 1; k <= table.FriendCount; ++k) {
        bytes += textForm(table.slot(k));
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace palkeep

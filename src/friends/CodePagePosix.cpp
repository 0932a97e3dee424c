// The code pages by the C library's iconv, made to agree with Windows where they differ.
#include "friends/CodePage.h"

#include "friends/CTypeLocale.h"
#include "friends/Utf.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace palkeep::codepage {

Choice systemChoice()
{
    // A character type locale the C library cannot load leaves Wine in the C locale; what the
    // other categories name does not count. The page is chosen on the thread that shows the
    // names, before any other thread converts one.
    return choiceFor([](const char* name) { return std::getenv(name); }, environmentCType().installed);
}

namespace {

// Where glibc's tables and Windows' differ (compared under Wine by check_code_pages.py):
// the bytes and the character Windows reads them as. The C1 bytes are a rule of their own
// (Table's constructor), and user-defined pairs count as undefined on both sides.
struct Difference {
    int page;
    unsigned char lead; // 0 for a single byte
    unsigned char byte;
    char16_t character;
};
constexpr Difference differences[] = {
    {1255, 0, 0xCA, 0x05BA}, // Hebrew point holam haser for vav
};

// iconv's name of a Windows code page.
std::string iconvName(int page)
{
    return "CP" + std::to_string(page);
}

static_assert(sizeof(wchar_t) == 4, "iconv's WCHAR_T is UTF-32 here");
const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

// Two noncharacters, which no code page gives a byte.
bool doubleByte(int page)
{
    return page == 932 || page == 936 || page == 949 || page == 950;
}

constexpr char16_t undefined = 0xFFFE;
constexpr char16_t leadByte = 0xFFFF;

// One code page's tables, made from iconv on first use: a byte at a time, so that CP1258's
// letters are not composed with the marks after them, which Windows does not do.
class Table {
public:
    explicit Table(int page)
        : m_page(page)
    {
        m_decoder = iconv_open("WCHAR_T", iconvName(page).c_str());
        m_encoder = iconv_open(iconvName(page).c_str(), "WCHAR_T");
        for (int b = 0; b < 256; ++b) {
            const char byte[1] = {static_cast<char>(b)};
            // Without the C library's converters (gconv missing) ASCII is all there is.
            m_single[b] = m_decoder != noConverter ? convert(byte, 1) : b < 0x80 ? char16_t(b) : undefined;
        }
        // Windows reads a byte from 0x80 to 0x9F that the page leaves to no character as the C1
        // control of the same value (Windows-1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D), glibc not.
        // The double-byte pages leave most of those bytes to lead bytes of user-defined pairs.
        for (int b = 0x80; b <= (doubleByte(page) ? 0x80 : 0x9F); ++b)
            if (m_single[b] == undefined)
                m_single[b] = static_cast<char16_t>(b);
        for (const Difference& d : differences)
            if (d.page == page && d.lead == 0)
                m_single[d.byte] = d.character;
        for (int b = 0; b < 256; ++b)
            if (m_single[b] != undefined && m_single[b] != leadByte)
                m_singleFor.emplace(m_single[b], static_cast<char>(b));
    }
    ~Table()
    {
        if (m_decoder != noConverter)
            iconv_close(m_decoder);
        if (m_encoder != noConverter)
            iconv_close(m_encoder);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    std::u16string decode(std::string_view bytes)
    {
        std::u16string text;
        text.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            char16_t ch = m_single[byte];
            if (ch == leadByte) {
                ch = at + 1 < bytes.size() ? pair(byte, static_cast<unsigned char>(bytes[at + 1])) : undefined;
                // An undefined pair is the lead byte alone: the byte after it may be a name's
                // letter, which must not vanish with it.
                if (ch != undefined)
                    ++at;
            }
            text += ch == undefined ? standIn : ch;
        }
        return text;
    }

    std::optional<std::string> encode(std::u16string_view text)
    {
        std::string bytes;
        for (const char16_t ch : text) {
            if (const auto single = m_singleFor.find(ch); single != m_singleFor.end()) {
                bytes += single->second;
                continue;
            }
            // Two bytes from iconv, kept only when the table reads them back as this character.
            wchar_t in = ch;
            char out[8];
            char* inAt = reinterpret_cast<char*>(&in);
            std::size_t inLeft = sizeof in;
            char* outAt = out;
            std::size_t outLeft = sizeof out;
            if (m_encoder == noConverter)
                return std::nullopt;
            iconv(m_encoder, nullptr, nullptr, nullptr, nullptr);
            if ((ch >= 0xD800 && ch <= 0xDFFF)
                || iconv(m_encoder, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)
                || iconv(m_encoder, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)
                || outAt - out != 2)
                return std::nullopt;
            const auto lead = static_cast<unsigned char>(out[0]);
            if (m_single[lead] != leadByte || pair(lead, static_cast<unsigned char>(out[1])) != ch)
                return std::nullopt;
            bytes.append(out, 2);
        }
        // The text as a whole must read back too (CP1258 keeps a letter and its mark apart).
        if (decode(bytes) != text)
            return std::nullopt;
        return bytes;
    }

private:
    // The one character `size` bytes stand for, leadByte for the start of a longer sequence,
    // or undefined.
    char16_t convert(const char* bytes, std::size_t size)
    {
        wchar_t out[4];
        char* in = const_cast<char*>(bytes);
        std::size_t inLeft = size;
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        iconv(m_decoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_decoder, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1))
            return errno == EINVAL && size == 1 ? leadByte : undefined;
        if (iconv(m_decoder, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1))
            return undefined;
        // A user-defined area's private-use characters show as nothing: they are undefined here.
        if (outAt - reinterpret_cast<char*>(out) != sizeof(wchar_t) || out[0] > 0xFFFD
            || (out[0] >= 0xE000 && out[0] <= 0xF8FF))
            return undefined;
        return static_cast<char16_t>(out[0]);
    }

    // A lead byte's pairs, made when a name first holds that lead byte.
    char16_t pair(unsigned char lead, unsigned char trail)
    {
        std::unique_ptr<std::array<char16_t, 256>>& pairs = m_pairs[lead];
        if (!pairs) {
            pairs = std::make_unique<std::array<char16_t, 256>>();
            for (int t = 0; t < 256; ++t) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(t)};
                const char16_t ch = convert(two, 2);
                (*pairs)[t] = ch == leadByte ? undefined : ch;
            }
            for (const Difference& d : differences)
                if (d.page == m_page && d.lead == lead)
                    (*pairs)[d.byte] = d.character;
        }
        return (*pairs)[trail];
    }

    int m_page;
    iconv_t m_decoder;
    iconv_t m_encoder;
    std::array<char16_t, 256> m_single{};
    std::map<char16_t, char> m_singleFor;
    std::array<std::unique_ptr<std::array<char16_t, 256>>, 256> m_pairs;
};

std::mutex tablesInUse;

Table& tableOf(int page)
{
    static std::map<int, std::unique_ptr<Table>> tables;
    std::unique_ptr<Table>& table = tables[page];
    if (!table)
        table = std::make_unique<Table>(page);
    return *table;
}

} // namespace

std::u16string decodeIn(int page, std::string_view bytes)
{
    if (page == 65001)
        return utf::toUtf16(bytes);
    const std::lock_guard<std::mutex> lock(tablesInUse);
    return tableOf(page).decode(bytes);
}

std::optional<std::string> encodeIn(int page, std::u16string_view text)
{
    if (page == 65001) {
        const std::string bytes = utf::toUtf8(text);
        return utf::toUtf16(bytes) == text ? std::optional<std::string>(bytes) : std::nullopt;
    }
    const std::lock_guard<std::mutex> lock(tablesInUse);
    return tableOf(page).encode(text);
}

} // namespace palkeep::codepage

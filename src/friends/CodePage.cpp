#include "friends/CodePage.h"

#include <algorithm>
#include <optional>

namespace palkeep::codepage {

// What each system supplies: the choice when no option is given, and the conversions.
Choice systemChoice();

namespace {

std::optional<int> requested;

} // namespace

bool known(int page)
{
    return std::find(std::begin(knownPages), std::end(knownPages), page) != std::end(knownPages);
}

bool Choice::operator==(const Choice& other) const
{
    return page == other.page && origin == other.origin && variable == other.variable && value == other.value;
}

void choose(int page)
{
    requested = page;
}

const Choice& chosen()
{
    static const Choice choice = [] {
        if (!requested)
            return systemChoice();
        Choice option;
        option.page = *requested;
        option.origin = Choice::Origin::Option;
        return option;
    }();
    return choice;
}

// Every code page reads bytes below 0x80 as ASCII, so a plain name needs no code page at all:
// the start with a list of plain names loads no conversion.
std::u16string decode(std::string_view bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(bytes.begin(), bytes.end());
    return decodeIn(chosen().page, bytes);
}

std::optional<std::string> encode(std::u16string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
        return std::string(text.begin(), text.end());
    return encodeIn(chosen().page, text);
}

} // namespace palkeep::codepage

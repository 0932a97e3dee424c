/*
 * Briefly loads the environment's character type locale to read its code set, then restores the
 * earlier one.
 */
#include "friends/CTypeLocale.h"

#include <clocale>
#include <langinfo.h>

namespace palkeep {

CTypeLocale environmentCType()
{
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied, since the next setlocale call may overwrite the string it returned.
    const std::string before = current ? current : "C";
    CTypeLocale locale{false, "ANSI_X3.4-1968"};
    if (std::setlocale(LC_CTYPE, "")) {
        locale.installed = true;
        locale.codeSet = nl_langinfo(CODESET);
    }
    std::setlocale(LC_CTYPE, before.c_str());
    return locale;
}

} // namespace palkeep

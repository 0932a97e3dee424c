#pragma once

#include <string>

namespace palkeep {

// The character type locale the environment names (LC_ALL, LC_CTYPE, LANG), as the C library
// loads it: what Wine reads Unix names and chooses its code page by. Asked of setlocale and put
// back at once, so call it before other threads run: newlocale would keep the LOCPATH it read
// for good. Asked afresh each time, since tests change the environment.
struct CTypeLocale {
    bool installed = false; // the C library could load it; one it cannot leaves "C"
    std::string codeSet;    // its code set as nl_langinfo names it, "ANSI_X3.4-1968" when not installed
};
CTypeLocale environmentCType();

} // namespace palkeep

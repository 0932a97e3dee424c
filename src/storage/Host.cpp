#include "storage/Host.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace palkeep {

namespace {

std::optional<Host>& pretended()
{
    static std::optional<Host> host;
    return host;
}

Host systemHost()
{
#ifdef _WIN32
    // Looked up, not imported: real Windows has no such export, and the program must start there.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") ? Host::Wine : Host::Windows;
#else
    return Host::Posix;
#endif
}

} // namespace

Host currentHost()
{
    if (pretended())
        return *pretended();
    static const Host host = systemHost();
    return host;
}

void pretendHost(std::optional<Host> host)
{
    pretended() = host;
}

} // namespace palkeep

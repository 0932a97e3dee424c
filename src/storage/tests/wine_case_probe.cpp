// Asks Wine which file a Windows path is, for the comparison with the spelling palkeep picks
// (check_wine_case.py). For each path argument, one line: the Unix name Wine gives it, a tab,
// and what the file Wine opens by that path holds, or "-" where Wine opens none.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string unixNameOf(const wchar_t* path)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return "-";
    char* name = unixName(path);
    if (!name)
        return "-";
    std::string text(name);
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

std::string contentsOf(const wchar_t* path)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "-";
    char bytes[4096];
    DWORD n = 0;
    std::string text;
    while (ReadFile(file, bytes, sizeof bytes, &n, nullptr) && n > 0)
        text.append(bytes, n);
    CloseHandle(file);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s\t%s\n", unixNameOf(argv[i]).c_str(), contentsOf(argv[i]).c_str());
    return 0;
}

// Start-up of programs as a user sees it: from starting one to its first "MS-Palkeep" message
// box on the screen. Puts a full 100-name friends file in place, then starts the programs in
// turn, one uncounted run each first; each run ends the moment the box is found. Prints the
// medians, and the ratios of the last program (palkeep.exe) to each of the others (the floors).
//
//   startup.exe RUNS PROGRAM.exe... PALKEEP.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double now()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool writeFriendsFile()
{
    std::wstring path = L"C:/program files/microsoft internet gaming zone";
    CreateDirectoryW(path.c_str(), nullptr);
    path += L"/common";
    CreateDirectoryW(path.c_str(), nullptr);
    path += L"/Friends.txt";
    std::string bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "Friend number " + std::to_string(i) + "\r\n";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr)
        && written == bytes.size();
    CloseHandle(file);
    return ok;
}

struct Found {
    DWORD process;
    bool found;
};

BOOL CALLBACK isTheBox(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t title[32] {};
    wchar_t windowClass[32] {};
    // A message box is a dialog, of the class "#32770".
    if (process == search.process && IsWindowVisible(window) && GetWindowTextW(window, title, 32) > 0
        && std::wstring(title) == L"MS-Palkeep" && GetClassNameW(window, windowClass, 32) > 0
        && std::wstring(windowClass) == L"#32770") {
        search.found = true;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from CreateProcess to the program's visible message box; -1 when it never came.
double startOnce(const wchar_t* program)
{
    std::wstring commandLine = std::wstring(L"\"") + program + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    const double started = now();
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    Found search {process.dwProcessId, false};
    double shown = -1;
    while (now() - started < 20000) {
        EnumWindows(isTheBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            shown = now() - started;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(1);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup.exe RUNS PROGRAM.exe... PALKEEP.exe\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    const int count = argc - 2;
    wchar_t** programs = argv + 2;
    if (!writeFriendsFile()) {
        std::fprintf(stderr, "cannot write the friends file\n");
        return 1;
    }
    std::vector<std::vector<double>> times(count);
    for (int run = -1; run < runs; ++run) {
        for (int p = 0; p < count; ++p) {
            const double ms = startOnce(programs[p]);
            if (ms < 0) {
                std::fprintf(stderr, "%ls showed no message box\n", programs[p]);
                return 1;
            }
            if (run >= 0)
                times[p].push_back(ms);
        }
    }
    const int last = count - 1;
    std::printf("%d runs each, in turn, under Wine\n", runs);
    std::printf("| program | start to first message box (median) |\n|---|---|\n");
    for (int p = 0; p < count; ++p) {
        const wchar_t* name = wcsrchr(programs[p], L'\\') ? wcsrchr(programs[p], L'\\') + 1 : programs[p];
        std::printf("| %ls | %.1f ms |\n", name, median(times[p]));
    }
    for (int p = 0; p < last; ++p) {
        const wchar_t* name = wcsrchr(programs[p], L'\\') ? wcsrchr(programs[p], L'\\') + 1 : programs[p];
        std::printf("| palkeep / %ls | %.3f |\n", name, median(times[last]) / median(times[p]));
    }
    return 0;
}

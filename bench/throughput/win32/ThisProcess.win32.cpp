#include "ThisProcess.h"

#include <windows.h>

#include <psapi.h>

namespace throughput {

std::int64_t PeakResidentBytes()
{
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof Counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters))
        return -1;
    return static_cast<std::int64_t>(Counters.PeakWorkingSetSize);
}

double CpuSeconds()
{
    FILETIME Creation, Exit, Kernel, User;
    if (!GetProcessTimes(GetCurrentProcess(), &Creation, &Exit, &Kernel, &User))
        return -1;
    const auto Seconds = [](const FILETIME& Time) {
        return static_cast<double>((static_cast<std::uint64_t>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime) / 1e7;
    };
    return Seconds(Kernel) + Seconds(User);
}

cps::String ProgramPath()
{
    wchar_t Path[MAX_PATH * 4];
    const DWORD Length = GetModuleFileNameW(nullptr, Path, sizeof Path / sizeof Path[0]);
    return cps::String(reinterpret_cast<const char16_t*>(Path), Length);
}

bool TerminalModeMeasurable() { return false; }

bool PinThisProcess(const std::vector<int>& Cpus)
{
    DWORD_PTR Mask = 0;
    for (const int Cpu : Cpus)
        if (Cpu >= 0 && Cpu < static_cast<int>(sizeof Mask * 8))
            Mask |= DWORD_PTR{1} << Cpu;
    // A child process inherits its parent's mask.
    return Mask != 0 && SetProcessAffinityMask(GetCurrentProcess(), Mask);
}

}  // namespace throughput

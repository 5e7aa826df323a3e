#include "ThisProcess.h"

#include <sched.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <platform/Text.h>

namespace throughput {

std::int64_t PeakResidentBytes()
{
    // ru_maxrss would do as well; /proc gives the same figure in kB.
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmHWM:", 0) == 0)
            return std::stoll(Line.substr(6)) * 1024;
    return -1;
}

double CpuSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
           static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

cps::String ProgramPath()
{
    return cps::Utf8ToString(std::filesystem::read_symlink("/proc/self/exe").string());
}

bool TerminalModeMeasurable() { return true; }

bool PinThisProcess(const std::vector<int>& Cpus)
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    for (const int Cpu : Cpus)
        CPU_SET(Cpu, &Set);
    // The mask is each thread's own: every thread there is now gets it, and
    // the threads and processes they start inherit it.
    bool Pinned = true;
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task"))
        Pinned = sched_setaffinity(std::stoi(Task.path().filename().string()), sizeof Set, &Set) == 0 && Pinned;
    return Pinned;
}

}  // namespace throughput

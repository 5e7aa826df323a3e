#include "ThisProcess.h"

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

}  // namespace throughput

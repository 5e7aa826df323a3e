// What this process has used so far, for the benchmark's figures.
#pragma once

#include <cstdint>
#include <vector>

#include <platform/Types.h>

namespace throughput {

// The most memory the process has had resident at once since it started, in
// bytes (Linux VmHWM; Windows the peak working set).
std::int64_t PeakResidentBytes();
// User plus kernel time of the whole process, in seconds.
double CpuSeconds();
// The path of this program, to start it again.
cps::String ProgramPath();
// Whether the test child's output can be read in terminal mode here: not
// under Wine, whose pseudo console gives its programs no standard handles.
bool TerminalModeMeasurable();
// Keeps every thread of this process, and the processes it starts from now
// on, to the processors Cpus (numbered from 0); false when the system refused.
bool PinThisProcess(const std::vector<int>& Cpus);

}  // namespace throughput

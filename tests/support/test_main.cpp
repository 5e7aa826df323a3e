// The test programs' main: GoogleTest's own, with standard output unbuffered,
// so that a test that hangs still shows how far it got. The Windows C runtime
// buffers a pipe (CTest's) fully, and a hung test would show nothing at all.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/FrameworkThreads.h"

namespace {

// With CPS_EXIT_CODE_FILE set, the exit code is also written to that file as
// main returns. A runner can then tell a program that was killed while it ran
// from one whose process the system tore down after it had ended: Wine kills
// a program whose leftover threads are slow to go with SIGKILL, and the exit
// code with it.
void ReportExitCode(int Code)
{
    const char* Path = std::getenv("CPS_EXIT_CODE_FILE");
    if (!Path || !*Path)
        return;
    if (std::FILE* File = std::fopen(Path, "wb")) {
        std::fprintf(File, "%d\n", Code);
        std::fclose(File);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::StartFrameworkThreads();
    const int Code = RUN_ALL_TESTS();
    ReportExitCode(Code);
    return Code;
}

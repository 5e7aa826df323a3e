// The test programs' main: GoogleTest's own, with standard output unbuffered,
// so that a test that hangs still shows how far it got. The Windows C runtime
// buffers a pipe (CTest's) fully, and a hung test would show nothing at all.
#include <cstdio>

#include <gtest/gtest.h>

#include "support/FrameworkThreads.h"

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::StartFrameworkThreads();
    return RUN_ALL_TESTS();
}

// Priority classes reach the child.
#include <gtest/gtest.h>

#include <windows.h>

#include <platform/Process.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessCreationFlagsWin32, PriorityClassIsTheChilds)
{
    for (const Cardinal Class : {os::kIdlePriorityClass, os::kBelowNormalPriorityClass, os::kNormalPriorityClass,
                                 os::kAboveNormalPriorityClass, os::kHighPriorityClass}) {
        SCOPED_TRACE(Class);
        TChildOptions Options;
        Options.CreationFlags = Class | os::kCreateUnicodeEnvironment;
        // In this mode the child lives until its input is closed, so its priority class is read
        // while it runs.
        TChildProcess Child({u"wait-stdin"}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        // The handle is cut to 32 bits and then sign-extended to pointer width, as Windows does
        // for handles shared between 32-bit and 64-bit code: 0x80000004 becomes 0xFFFFFFFF80000004
        // in a 64-bit build.
        const HANDLE Process = reinterpret_cast<HANDLE>(
            static_cast<std::intptr_t>(static_cast<std::int32_t>(Child.Info().hProcess)));
        EXPECT_EQ(GetPriorityClass(Process), Class);
        Child.CloseInput();
        EXPECT_EQ(Child.WaitForExit(), 0u);
    }
}

// The flags leave out kCreateUnicodeEnvironment although the block is UTF-16. The value must still
// arrive whole, with its last letter reported as the UTF-8 bytes C3 A9.
TEST(ProcessCreationFlagsWin32, EnvironmentBlockIsUnicodeWithoutTheFlag)
{
    TChildOptions Options;
    Options.CreationFlags = os::kNormalPriorityClass;
    Options.Environment = EnvironmentBlock({u"CPS_TEST_VALUE=caf\u00e9"});
    TChildProcess Child({u"report", u"CPS_TEST_VALUE"}, Options);
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_NE(Child.Output().find("\nenv caf\xc3\xa9\n"), std::string::npos) << Child.Output();
}

}  // namespace

// The layer's own error codes lie apart from errno's, so that each code gets
// its own text: the broken pipe is no "too many references".
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Process.h>
#include <platform/Text.h>

using namespace cps;

namespace {

TEST(OwnErrorCodesPosix, AreNoErrnoValuesAndKeepTheirTexts)
{
    // The number the broken pipe has on Windows is ETOOMANYREFS here.
    static_assert(ETOOMANYREFS == 109);
    EXPECT_EQ(StringToUtf8(os::SysErrorMessage(ETOOMANYREFS)), std::strerror(ETOOMANYREFS));

    const Cardinal Own[] = {kErrorBrokenPipe, kErrorNoData, kErrorInvalidWindowHandle, kErrorChildSignalIgnored,
                            kErrorChildCollectedElsewhere};
    for (std::size_t I = 0; I < std::size(Own); ++I) {
        SCOPED_TRACE(Own[I]);
        // errno values are small; the kernel's own limit is 4095.
        EXPECT_GE(Own[I], kOwnErrorBase);
        const std::string Text = StringToUtf8(os::SysErrorMessage(Own[I]));
        EXPECT_EQ(Text.find("Unknown error"), std::string::npos) << Text;
        for (std::size_t J = 0; J < I; ++J)
            EXPECT_NE(os::SysErrorMessage(Own[J]), os::SysErrorMessage(Own[I]));
    }
    EXPECT_NE(StringToUtf8(os::SysErrorMessage(kErrorChildSignalIgnored)).find("SIGCHLD"), std::string::npos);
    EXPECT_NE(StringToUtf8(os::SysErrorMessage(kOwnErrorBase + 7)).find("Unknown error"), std::string::npos);
}

}  // namespace

// The component's start-up record is the system's STARTUPINFOW, member for
// member, so that callers can hand it to the system as it is.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>

#include <process/StartupInfo.h>

namespace {

#define CPS_SAME_MEMBER(Member)                                                                   \
    static_assert(offsetof(cps::STARTUPINFOW, Member) == offsetof(::STARTUPINFOW, Member) &&      \
                      sizeof(cps::STARTUPINFOW::Member) == sizeof(::STARTUPINFOW::Member),        \
                  "STARTUPINFOW member " #Member)
static_assert(sizeof(cps::STARTUPINFOW) == sizeof(::STARTUPINFOW), "STARTUPINFOW size");
CPS_SAME_MEMBER(cb);
CPS_SAME_MEMBER(lpReserved);
CPS_SAME_MEMBER(lpDesktop);
CPS_SAME_MEMBER(lpTitle);
CPS_SAME_MEMBER(dwX);
CPS_SAME_MEMBER(dwY);
CPS_SAME_MEMBER(dwXSize);
CPS_SAME_MEMBER(dwYSize);
CPS_SAME_MEMBER(dwXCountChars);
CPS_SAME_MEMBER(dwYCountChars);
CPS_SAME_MEMBER(dwFillAttribute);
CPS_SAME_MEMBER(dwFlags);
CPS_SAME_MEMBER(wShowWindow);
CPS_SAME_MEMBER(cbReserved2);
CPS_SAME_MEMBER(lpReserved2);
CPS_SAME_MEMBER(hStdInput);
CPS_SAME_MEMBER(hStdOutput);
CPS_SAME_MEMBER(hStdError);
#undef CPS_SAME_MEMBER

TEST(StartupRecordWin32, FlagsAndShowStatesAreTheSystems)
{
    EXPECT_EQ(cps::os::kStartfUseShowWindow, static_cast<cps::Cardinal>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(cps::os::kStartfUseSize, static_cast<cps::Cardinal>(STARTF_USESIZE));
    EXPECT_EQ(cps::os::kStartfUsePosition, static_cast<cps::Cardinal>(STARTF_USEPOSITION));
    EXPECT_EQ(cps::os::kStartfForceOnFeedback, static_cast<cps::Cardinal>(STARTF_FORCEONFEEDBACK));
    EXPECT_EQ(cps::os::kStartfForceOffFeedback, static_cast<cps::Cardinal>(STARTF_FORCEOFFFEEDBACK));
    EXPECT_EQ(cps::os::kSwHide, SW_HIDE);
    EXPECT_EQ(cps::os::kSwShowNormal, SW_SHOWNORMAL);
    EXPECT_EQ(cps::os::kSwShowMinimized, SW_SHOWMINIMIZED);
    EXPECT_EQ(cps::os::kSwShowMaximized, SW_SHOWMAXIMIZED);
}

}  // namespace

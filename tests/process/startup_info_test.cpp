// The start-up description: defaults, the record built from it, assignment.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <platform/Errors.h>

#include <process/StartupInfo.h>

using namespace cps;

namespace {

// The record's size on this build: the Windows layout with this pointer size.
constexpr Cardinal ExpectedRecordSize = sizeof(void*) == 4 ? 68 : 104;

TEST(TCPSStartupInfo, FreshObjectHasTheDefaults)
{
    const TCPSStartupInfo Info;
    EXPECT_EQ(Info.Desktop(), u"");
    EXPECT_EQ(Info.Title(), u"");
    EXPECT_EQ(Info.Left(), 0);
    EXPECT_EQ(Info.Top(), 0);
    EXPECT_TRUE(Info.DefaultPosition());
    EXPECT_EQ(Info.Width(), 0);
    EXPECT_EQ(Info.Height(), 0);
    EXPECT_TRUE(Info.DefaultSize());
    EXPECT_EQ(Info.ShowWindow(), swNormal);
    EXPECT_EQ(static_cast<int>(swNormal), 3);
    EXPECT_TRUE(Info.DefaultWindowState());
    EXPECT_FALSE(Info.ForceOnFeedback());
    EXPECT_FALSE(Info.ForceOffFeedback());
}

TEST(TCPSStartupInfo, FreshRecordHasOnlyItsSize)
{
    const STARTUPINFOW Record = TCPSStartupInfo().StartupInfo();
    EXPECT_EQ(Record.cb, ExpectedRecordSize);
    EXPECT_EQ(Record.cb, sizeof(STARTUPINFOW));
    EXPECT_EQ(Record.lpReserved, nullptr);
    EXPECT_EQ(Record.lpDesktop, nullptr);
    EXPECT_EQ(Record.lpTitle, nullptr);
    EXPECT_EQ(Record.dwFlags, 0u);
    EXPECT_EQ(Record.wShowWindow, 0u);
    EXPECT_EQ(Record.dwX + Record.dwY + Record.dwXSize + Record.dwYSize, 0u);
    EXPECT_EQ(Record.dwXCountChars + Record.dwYCountChars + Record.dwFillAttribute, 0u);
    EXPECT_EQ(Record.cbReserved2, 0u);
    EXPECT_EQ(Record.lpReserved2, nullptr);
    EXPECT_EQ(Record.hStdInput + Record.hStdOutput + Record.hStdError, 0u);
}

struct TRecordCase {
    const char* Name;
    std::function<void(TCPSStartupInfo&)> Setup;
    Cardinal Flags;
    std::uint16_t ShowWindow;
    Cardinal X, Y, XSize, YSize;
};

void PrintTo(const TRecordCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TStartupRecord : public ::testing::TestWithParam<TRecordCase> {};

TEST_P(TStartupRecord, CarriesWhatIsNotLeftToTheDefaults)
{
    const TRecordCase& Case = GetParam();
    TCPSStartupInfo Info;
    Case.Setup(Info);
    const STARTUPINFOW Record = Info.StartupInfo();
    EXPECT_EQ(Record.cb, ExpectedRecordSize);
    EXPECT_EQ(Record.dwFlags, Case.Flags);
    EXPECT_EQ(Record.wShowWindow, Case.ShowWindow);
    EXPECT_EQ(Record.dwX, Case.X);
    EXPECT_EQ(Record.dwY, Case.Y);
    EXPECT_EQ(Record.dwXSize, Case.XSize);
    EXPECT_EQ(Record.dwYSize, Case.YSize);
    EXPECT_EQ(Record.hStdInput + Record.hStdOutput + Record.hStdError, 0u);
}

void Hidden(TCPSStartupInfo& I)
{
    I.SetShowWindow(swHide);
    I.SetDefaultWindowState(false);
}
void Placed(TCPSStartupInfo& I)
{
    I.SetLeft(10);
    I.SetTop(20);
}
void Sized(TCPSStartupInfo& I)
{
    I.SetWidth(640);
    I.SetHeight(480);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TStartupRecord,
    ::testing::Values(
        TRecordCase{"HiddenWindow", Hidden, 0x1, 0, 0, 0, 0, 0},
        TRecordCase{"Minimized",
                    [](auto& I) { I.SetShowWindow(swMinimize); I.SetDefaultWindowState(false); }, 0x1, 2, 0, 0, 0, 0},
        TRecordCase{"Maximized",
                    [](auto& I) { I.SetShowWindow(swMaximize); I.SetDefaultWindowState(false); }, 0x1, 3, 0, 0, 0, 0},
        TRecordCase{"Normal", [](auto& I) { I.SetDefaultWindowState(false); }, 0x1, 1, 0, 0, 0, 0},
        TRecordCase{"ShowStateIgnoredWhileDefault", [](auto& I) { I.SetShowWindow(swHide); }, 0, 0, 0, 0, 0, 0},
        TRecordCase{"PositionIgnoredWhileDefault", Placed, 0, 0, 0, 0, 0, 0},
        TRecordCase{"Position",
                    [](auto& I) { Placed(I); I.SetDefaultPosition(false); }, 0x4, 0, 10, 20, 0, 0},
        TRecordCase{"NegativePosition",
                    [](auto& I) { I.SetLeft(-5); I.SetTop(-1); I.SetDefaultPosition(false); }, 0x4, 0,
                    0xFFFFFFFB, 0xFFFFFFFF, 0, 0},
        TRecordCase{"SizeIgnoredWhileDefault", Sized, 0, 0, 0, 0, 0, 0},
        TRecordCase{"Size", [](auto& I) { Sized(I); I.SetDefaultSize(false); }, 0x2, 0, 0, 0, 640, 480},
        TRecordCase{"FeedbackOn", [](auto& I) { I.SetForceOnFeedback(true); }, 0x40, 0, 0, 0, 0, 0},
        TRecordCase{"FeedbackOff", [](auto& I) { I.SetForceOffFeedback(true); }, 0x80, 0, 0, 0, 0, 0},
        TRecordCase{"BothFeedbackFlags",
                    [](auto& I) { I.SetForceOnFeedback(true); I.SetForceOffFeedback(true); }, 0xC0, 0, 0, 0, 0, 0},
        TRecordCase{"Everything",
                    [](auto& I) {
                        Hidden(I); Placed(I); Sized(I);
                        I.SetDefaultPosition(false); I.SetDefaultSize(false);
                        I.SetForceOnFeedback(true);
                    },
                    0x47, 0, 10, 20, 640, 480}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TCPSStartupInfo, RecordPointsAtTheObjectsOwnTexts)
{
    TCPSStartupInfo Info;
    Info.SetDesktop(u"WinSta0\\Default");
    Info.SetTitle(u"Console \u00e9");
    const STARTUPINFOW First = Info.StartupInfo();
    ASSERT_NE(First.lpDesktop, nullptr);
    ASSERT_NE(First.lpTitle, nullptr);
    EXPECT_EQ(String(First.lpDesktop), u"WinSta0\\Default");
    EXPECT_EQ(String(First.lpTitle), u"Console \u00e9");
    EXPECT_EQ(First.lpDesktop, Info.Desktop().c_str());
    EXPECT_EQ(First.lpTitle, Info.Title().c_str());

    // Every read builds the record anew from the current settings.
    const STARTUPINFOW Again = Info.StartupInfo();
    EXPECT_EQ(Again.lpDesktop, First.lpDesktop);
    Info.SetTitle(u"Other");
    Info.SetDesktop(u"");
    const STARTUPINFOW Changed = Info.StartupInfo();
    EXPECT_EQ(Changed.lpDesktop, nullptr);
    ASSERT_NE(Changed.lpTitle, nullptr);
    EXPECT_EQ(String(Changed.lpTitle), u"Other");
}

void SetEverything(TCPSStartupInfo& I)
{
    I.SetDesktop(u"Desk");
    I.SetTitle(u"Title");
    I.SetLeft(1);
    I.SetTop(2);
    I.SetDefaultPosition(false);
    I.SetWidth(3);
    I.SetHeight(4);
    I.SetDefaultSize(false);
    I.SetShowWindow(swMaximize);
    I.SetDefaultWindowState(false);
    I.SetForceOnFeedback(true);
    I.SetForceOffFeedback(true);
}

void ExpectSameSettings(const TCPSStartupInfo& A, const TCPSStartupInfo& B)
{
    EXPECT_EQ(A.Desktop(), B.Desktop());
    EXPECT_EQ(A.Title(), B.Title());
    EXPECT_EQ(A.Left(), B.Left());
    EXPECT_EQ(A.Top(), B.Top());
    EXPECT_EQ(A.DefaultPosition(), B.DefaultPosition());
    EXPECT_EQ(A.Width(), B.Width());
    EXPECT_EQ(A.Height(), B.Height());
    EXPECT_EQ(A.DefaultSize(), B.DefaultSize());
    EXPECT_EQ(A.ShowWindow(), B.ShowWindow());
    EXPECT_EQ(A.DefaultWindowState(), B.DefaultWindowState());
    EXPECT_EQ(A.ForceOnFeedback(), B.ForceOnFeedback());
    EXPECT_EQ(A.ForceOffFeedback(), B.ForceOffFeedback());
}

TEST(TCPSStartupInfo, AssignCopiesAllTwelveSettingsBothWays)
{
    TCPSStartupInfo Source;
    SetEverything(Source);
    TCPSStartupInfo Copy;
    Copy.Assign(Source);
    ExpectSameSettings(Copy, Source);
    const STARTUPINFOW Record = Copy.StartupInfo();
    EXPECT_EQ(Record.dwFlags, Source.StartupInfo().dwFlags);
    EXPECT_EQ(Record.lpTitle, Copy.Title().c_str()) << "the copy's record points at the copy's own text";

    // And back to the defaults from a fresh object.
    const TCPSStartupInfo Defaults;
    Copy.Assign(Defaults);
    ExpectSameSettings(Copy, Defaults);
}

TEST(TCPSStartupInfo, SelfAssignmentKeepsTheSettings)
{
    TCPSStartupInfo Info;
    SetEverything(Info);
    TCPSStartupInfo Expected;
    SetEverything(Expected);
    Info.Assign(Info);
    ExpectSameSettings(Info, Expected);
}

class TOtherSettings : public TPersistent {};

TEST(TCPSStartupInfo, AssignmentWithAnotherKindOfObjectRaises)
{
    TCPSStartupInfo Info;
    SetEverything(Info);
    TOtherSettings Other;
    EXPECT_THROW(Info.Assign(Other), EConvertError);
    EXPECT_THROW(Other.Assign(Info), EConvertError);
    TCPSStartupInfo Expected;
    SetEverything(Expected);
    ExpectSameSettings(Info, Expected);
}

}  // namespace

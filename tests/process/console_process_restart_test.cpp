// A run started from inside an event handler (StopWaiting, then Run): the
// new run receives only its own child's output, on both readers, whichever
// event restarted it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/TestChild.h"

using namespace cps;

using testsupport::ChildCommandLine;
using testsupport::TProcessById;
using testsupport::WaitUntil;

namespace {

// The event whose handler restarts the run.
enum class TRestartFrom { Read, RawRead, ErrorRead, ErrorRawRead, Terminate };

std::string Name(TRestartFrom From)
{
    switch (From) {
    case TRestartFrom::Read: return "OnRead";
    case TRestartFrom::RawRead: return "OnRawRead";
    case TRestartFrom::ErrorRead: return "OnErrorRead";
    case TRestartFrom::ErrorRawRead: return "OnErrorRawRead";
    case TRestartFrom::Terminate: return "OnTerminate";
    }
    return "?";
}

void PrintTo(TRestartFrom From, std::ostream* Os) { *Os << Name(From); }

// What one stream of the new run delivered.
struct TStreamSeen {
    std::vector<String> Lines;  // as a consumer of OnRead shows them
    String Raw;
};

class ConsoleProcessRestartTest : public ::testing::TestWithParam<TRestartFrom> {
protected:
    void TearDown() override
    {
        Process.reset();
        for (const TProcessById& Child : OldChildren)
            Child.Kill();
    }

    // Records what reaches Seen once the run has been restarted; the handler
    // of the event under test restarts it the first time it is called.
    void Record(TStreamSeen& Seen, TRestartFrom ReadEvent, TRestartFrom RawEvent)
    {
        const auto SetRead = ReadEvent == TRestartFrom::Read ? &TConsoleProcess::SetOnRead : &TConsoleProcess::SetOnErrorRead;
        const auto SetRaw =
            RawEvent == TRestartFrom::RawRead ? &TConsoleProcess::SetOnRawRead : &TConsoleProcess::SetOnErrorRawRead;
        (Process.get()->*SetRead)([this, &Seen, ReadEvent](TObject*, const String& S, bool StartsOnNewLine) {
            if (!Restarted) {
                if (GetParam() == ReadEvent)
                    Restart();
                return;
            }
            if (StartsOnNewLine || Seen.Lines.empty())
                Seen.Lines.push_back(S);
            else
                Seen.Lines.back() = S;
        });
        (Process.get()->*SetRaw)([this, &Seen, RawEvent](TObject*, const String& S) {
            if (!Restarted) {
                if (GetParam() == RawEvent)
                    Restart();
                return;
            }
            Seen.Raw += S;
        });
    }

    void Restart()
    {
        // Opened while it still runs (a flooding child cannot have ended).
        if (GetParam() != TRestartFrom::Terminate)
            OldChildren.emplace_back(Process->ProcessInfo().dwProcessId);
        Process->StopWaiting();
        Process->SetCommandLine(ChildCommandLine({u"raw", u"4e455752554e0a", u"both"}));  // NEWRUN LF
        Process->Run();
        Restarted = true;
    }

    std::unique_ptr<TConsoleProcess> Process = std::make_unique<TConsoleProcess>(nullptr);
    bool Restarted = false;
    std::vector<TProcessById> OldChildren;
    TStreamSeen Output;
    TStreamSeen Error;
};

TEST_P(ConsoleProcessRestartTest, NewRunReceivesNothingOfTheOldOne)
{
    int Terminated = 0;
    Process->OnTerminate = [&](TObject*, Cardinal) {
        if (!Restarted && GetParam() == TRestartFrom::Terminate)
            Restart();
        else
            ++Terminated;
    };
    Record(Output, TRestartFrom::Read, TRestartFrom::RawRead);
    Record(Error, TRestartFrom::ErrorRead, TRestartFrom::ErrorRawRead);
    Process->SetConsoleOptions({coOwnerData, coRedirect, coSeparateError});
    // The old child floods both streams, unless the run is restarted from
    // OnTerminate: then it ends after a little output.
    const bool Flood = GetParam() != TRestartFrom::Terminate;
    Process->SetCommandLine(ChildCommandLine({u"lines", Flood ? u"200000" : u"20", u"61", u"both"}));
    Process->Run();

    ASSERT_TRUE(WaitUntil("the end of the new run", [&] { return Terminated == 1; }));
    ASSERT_TRUE(Restarted);
    const std::vector<String> Expected = {u"NEWRUN", u""};
    EXPECT_EQ(Output.Lines, Expected);
    EXPECT_EQ(Error.Lines, Expected);
    EXPECT_EQ(Output.Raw, u"NEWRUN\n");
    EXPECT_EQ(Error.Raw, u"NEWRUN\n");
}

INSTANTIATE_TEST_SUITE_P(Handlers, ConsoleProcessRestartTest,
                         ::testing::Values(TRestartFrom::Read, TRestartFrom::RawRead, TRestartFrom::ErrorRead,
                                           TRestartFrom::ErrorRawRead, TRestartFrom::Terminate),
                         [](const ::testing::TestParamInfo<TRestartFrom>& Info) { return Name(Info.param); });

}  // namespace

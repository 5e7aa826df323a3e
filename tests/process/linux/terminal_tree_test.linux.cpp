// In terminal mode the child leads a session: TerminateTree kills what its
// shell left in it, a job in a process group of its own and a process whose
// parent has ended, which no walk from the child finds.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/ProcessIds.h"
#include "support/Wait.h"

using namespace cps;

using testsupport::WaitUntil;

namespace {

TEST(TerminalTree, TerminateTreeKillsTheShellsJobsAndWhatTheyLeftInItsSession)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coTerminal});
    std::vector<std::string> Lines;
    std::vector<Cardinal> ExitCodes;
    Cardinal Job = 0, Orphan = 0;
    Process.SetOnRead([&](TObject*, const String& S, bool) {
        const std::string Line = StringToUtf8(S);
        Lines.push_back(Line);
        // The terminal's echo of the command shows "$!", the output a number.
        for (const auto& [Word, Pid] : {std::pair<std::string, Cardinal*>{"job=", &Job}, {"orphan=", &Orphan}}) {
            const std::size_t At = Line.find(Word);
            if (At != std::string::npos && std::isdigit(static_cast<unsigned char>(Line[At + Word.size()])))
                *Pid = static_cast<Cardinal>(std::stoul(Line.substr(At + Word.size())));
        }
    });
    Process.OnTerminate = [&](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    Process.SetCommandLine(u"bash --norc --noprofile -i");
    Process.Run();
    ASSERT_TRUE(Process.WriteLn("sleep 1000 & echo job=$!"));
    ASSERT_TRUE(Process.WriteLn("(sleep 1000 & echo orphan=$!)"));
    ASSERT_TRUE(WaitUntil("both pids", [&] { return (Job != 0 && Orphan != 0) || !ExitCodes.empty(); }))
        << [&] { std::string All; for (const auto& L : Lines) All += L + "\n"; return All; }();
    const testsupport::TProcessById JobProcess(Job), OrphanProcess(Orphan);
    ASSERT_TRUE(JobProcess.Opened());
    ASSERT_TRUE(OrphanProcess.Opened());

    EXPECT_TRUE(Process.TerminateTree());
    EXPECT_TRUE(JobProcess.WaitForEnd());
    EXPECT_TRUE(OrphanProcess.WaitForEnd());
    JobProcess.Kill();
    OrphanProcess.Kill();
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
}

}  // namespace

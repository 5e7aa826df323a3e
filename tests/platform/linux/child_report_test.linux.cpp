// The test child's report of inherited descriptors, and that StartProcess
// passes none beyond the standard three, not even ones without close-on-exec.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platform/Text.h>

#include "process_test_report.h"
#include "support/ChildProcess.h"
#include "support/TestChild.h"

using namespace cps;

extern char** environ;

using namespace testsupport;

namespace {

// A pipe whose ends are inherited by every exec, closed at the end.
struct TLeakyPipe {
    TLeakyPipe() { EXPECT_EQ(pipe(Fds), 0); }
    ~TLeakyPipe()
    {
        close(Fds[0]);
        close(Fds[1]);
    }
    int Fds[2] = {-1, -1};
};

TEST(ChildReportPosix, ListsDescriptorsThatWereInherited)
{
    // The fixture check: spawned directly, the child does see the pipe.
    const TLeakyPipe Leaky;
    const std::string Path = StringToUtf8(ChildPath());
    char Report[] = "report";
    char* const Argv[] = {const_cast<char*>(Path.c_str()), Report, nullptr};
    int Output[2];
    ASSERT_EQ(pipe2(Output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Output[1], STDOUT_FILENO);
    pid_t Pid = 0;
    ASSERT_EQ(posix_spawn(&Pid, Path.c_str(), &Actions, nullptr, Argv, environ), 0);
    posix_spawn_file_actions_destroy(&Actions);
    close(Output[1]);
    std::string Text;
    char Buffer[4096];
    for (ssize_t Count; (Count = read(Output[0], Buffer, sizeof Buffer)) > 0;)
        Text.append(Buffer, static_cast<std::size_t>(Count));
    close(Output[0]);
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    // Whatever else this test program inherited itself comes along too.
    const std::size_t Line = Text.find("\nhandles");
    ASSERT_NE(Line, std::string::npos) << Text;
    const std::string Handles = Text.substr(Line + 9, Text.find('\n', Line + 1) - Line - 9) + " ";
    for (const int Fd : Leaky.Fds)
        EXPECT_NE((" " + Handles).find(" " + std::to_string(Fd) + " "), std::string::npos) << Text;
}

TEST(ChildReportPosix, StartProcessPassesNoDescriptorWithoutCloseOnExec)
{
    const TLeakyPipe Leaky;
    TChildProcess Child({u"report"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(process_test::ReportedItem(Child, "handles"), "") << Child.Output();
}

}  // namespace

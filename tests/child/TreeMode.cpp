// "tree": a small process tree for the tree-killing and snapshot tests.
//
//   root ── a ── a1
//        └─ b
//
// Every member prints "pid ROLE PID PARENTPID" (ROLE root, a, b, a1); once
// all four lines are out the root prints "ready". All of them then wait
// until killed, the root too: the test must kill the whole tree. The
// descendants write into a pipe of the root, which passes their lines on, and
// get the null device as input and error, so that none of them holds the
// standard streams the root got from the test. With "keep ROLE" (Linux, run
// as root) every member but ROLE gives up root's rights (user 65534) once
// its own members run, before its line.
//
// "churn": the root starts chains of copies of itself (each copy starts the
// next and waits for its end, the last ends at once), one after another,
// until killed; "churning" once the first chain has ended. The copies write
// nothing and get the null device as output, not the root's: under Wine a
// copy whose creator is killed while it creates it can be left half made,
// neither listed nor ended by the kill of its job (Windows kills a job's
// processes whole), and holding the root's output it would keep the run's
// output open for good.
// "leave CODE": the root starts a member ("pid left PID PARENTPID", then it
// waits until killed) that keeps the root's standard output, and ends at
// once with CODE: the member is no descendant of the child any more.
#include <string>

#include "ChildOutput.h"
#include "ChildSystem.h"
#include "Modes.h"

namespace child {
namespace {

void PrintMember(const std::string& Role)
{
    EmitLine("pid " + Role + " " + std::to_string(CurrentProcessId()) + " " +
             std::to_string(ParentProcessId()));
}

// "keep ROLE" among the arguments from Index on: the role that keeps its
// rights; empty without.
std::string KeptRole(const TArguments& Args, std::size_t Index)
{
    return Args.size() >= Index + 2 && Args[Index] == "keep" ? Args[Index + 1] : std::string();
}

// Starts member Role of the tree, passing "keep" on.
bool StartMember(const std::string& Role, const std::string& Kept, std::intptr_t Output)
{
    std::vector<std::string> Arguments{"tree-node", Role};
    if (!Kept.empty())
        Arguments.insert(Arguments.end(), {"keep", Kept});
    return StartCopy(Arguments, Output);
}

// Once its own members run, a member gives up its rights unless it is the
// one that keeps them; then it prints its line.
void BecomeMember(const std::string& Role, const std::string& Kept)
{
    if (!Kept.empty() && Role != Kept && !BecomeUnprivileged())
        Usage("tree: cannot give up the rights");
    PrintMember(Role);
}

}  // namespace

int TreeMode(const TArguments& Args)
{
    const std::string Kept = KeptRole(Args, 0);
    TPipe Pipe;
    if (!CreateOutputPipe(Pipe))
        Usage("tree: no pipe");
    if (!StartMember("a", Kept, Pipe.WriteEnd) || !StartMember("b", Kept, Pipe.WriteEnd))
        Usage("tree: cannot start a member");
    ClosePipeEnd(Pipe.WriteEnd);
    BecomeMember("root", Kept);
    std::string Line;
    for (int Members = 0; Members < 3; ++Members) {
        if (!ReadLine(Pipe.ReadEnd, Line))
            Usage("tree: a member ended early");
        EmitLine(Line);
    }
    EmitLine("ready");
    WaitUntilKilled();
}

int TreeNodeMode(const TArguments& Args)
{
    if (Args.empty())
        Usage("tree-node needs a role");
    const std::string& Role = Args[0];
    const std::string Kept = KeptRole(Args, 1);
    if (Role == "a" && !StartMember("a1", Kept, StandardOutput()))
        Usage("tree: cannot start a1");
    BecomeMember(Role, Kept);
    WaitUntilKilled();
}

int ChurnMode(const TArguments& Args)
{
    // A chain of copies, each starting the next and waiting for it, so that
    // a listing of the tree holds several of them, and they are gone soon
    // after. The first chain has come and gone before the line.
    if (Args.empty()) {
        if (!StartCopy({"churn", "3"}, NullOutput(), true))
            Usage("churn: cannot start a copy");
        EmitLine("churning");
        for (;;)
            StartCopy({"churn", "3"}, NullOutput(), true);
    }
    const unsigned long long Depth = NumberArgument(Args, 0, 0);
    if (Depth > 0 && !StartCopy({"churn", std::to_string(Depth - 1)}, NullOutput(), true))
        Usage("churn: cannot start a copy");
    return 0;
}

int LeaveMode(const TArguments& Args)
{
    const int Code = static_cast<int>(NumberArgument(Args, 0, 0));
    if (!StartCopy({"tree-node", "left"}, StandardOutput()))
        Usage("leave: cannot start a member");
    return Code;
}

}  // namespace child

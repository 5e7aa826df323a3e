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
// standard streams the root got from the test.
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

}  // namespace

int TreeMode(const TArguments&)
{
    PrintMember("root");
    TPipe Pipe;
    if (!CreateOutputPipe(Pipe))
        Usage("tree: no pipe");
    if (!StartCopy({"tree-node", "a"}, Pipe.WriteEnd) || !StartCopy({"tree-node", "b"}, Pipe.WriteEnd))
        Usage("tree: cannot start a member");
    ClosePipeEnd(Pipe.WriteEnd);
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
    PrintMember(Role);
    if (Role == "a" && !StartCopy({"tree-node", "a1"}, StandardOutput()))
        Usage("tree: cannot start a1");
    WaitUntilKilled();
}

}  // namespace child

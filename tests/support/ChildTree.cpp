/*
 * Starts the test child in "tree" mode, takes each member's ids from its "pid " lines and opens
 * the processes by id, so that the destructor can kill them one by one.
 */
#include "support/ChildTree.h"

#include <algorithm>
#include <sstream>


using namespace cps;

namespace testsupport {

TChildTree::TChildTree() : FRoot(std::make_unique<TChildProcess>(std::vector<String>{u"tree"}))
{
    if (!FRoot->Started() || !FRoot->WaitForOutput("ready\n"))
        return;
    for (const std::string& Line : FRoot->OutputLines("pid ")) {
        // "pid a1 120 100" is read from offset 4: role a1, process 120, parent 100.
        std::istringstream Fields(Line.substr(4));
        std::string Role;
        TTreeMember Member;
        if (Fields >> Role >> Member.ProcessId >> Member.ParentProcessId) {
            FMembers[Role] = Member;
            FOpened.emplace(Role, TProcessById(Member.ProcessId));
        }
    }
    FReady = FMembers.size() == 4 && FMembers.count("root") && FMembers.count("a") && FMembers.count("b") &&
             FMembers.count("a1") &&
             std::all_of(FOpened.begin(), FOpened.end(), [](const auto& Opened) { return Opened.second.Opened(); });
}

TChildTree::~TChildTree()
{
    // Deepest first, so that no member is left without its killer.
    for (const char* Role : {"a1", "b", "a"}) {
        const auto It = FOpened.find(Role);
        if (It != FOpened.end())
            It->second.Kill();
    }
    // The root's destructor joins its output readers, which descendants holding the pipe would
    // keep waiting, so it comes last.
    FRoot.reset();
}

TTreeMember TChildTree::Member(const std::string& Role) const
{
    const auto It = FMembers.find(Role);
    return It == FMembers.end() ? TTreeMember{} : It->second;
}

}  // namespace testsupport

// The test child's process tree ("tree" mode): the root (a child of the
// test), its children a and b, and a's child a1. Every member of the tree is
// killed when the object goes, whatever the test did.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/ChildProcess.h"
#include "support/ProcessIds.h"

using namespace cps;

namespace testsupport {

struct TTreeMember {
    Cardinal ProcessId = 0;
    Cardinal ParentProcessId = 0;
};

class TChildTree {
public:
    TChildTree();
    ~TChildTree();
    TChildTree(const TChildTree&) = delete;
    TChildTree& operator=(const TChildTree&) = delete;

    // True once all four members have reported themselves.
    bool Ready() const { return FReady; }
    // By role: "root", "a", "b", "a1".
    TTreeMember Member(const std::string& Role) const;
    // The member opened as soon as it reported itself, for waiting for its
    // end; only while Ready().
    const TProcessById& Process(const std::string& Role) const { return FOpened.at(Role); }
    TChildProcess& Root() { return *FRoot; }

private:
    std::unique_ptr<TChildProcess> FRoot;
    std::map<std::string, TTreeMember> FMembers;
    std::map<std::string, TProcessById> FOpened;
    bool FReady = false;
};

}  // namespace testsupport

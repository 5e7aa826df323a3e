/*
 * Starts a small process tree, takes one snapshot of the running processes and compares the parent
 * ids in it with those the tree's members report themselves. The snapshot is turned into a map
 * from process id to parent id, which also exposes duplicates.
 */
#include <gtest/gtest.h>

#include <map>

#include <platform/ProcessSnapshot.h>

#include "support/ChildTree.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessSnapshot, HoldsAStartedTreeWithItsParents)
{
    TChildTree Tree;
    ASSERT_TRUE(Tree.Ready()) << Tree.Root().Output();
    ASSERT_EQ(Tree.Member("root").ProcessId, Tree.Root().Info().dwProcessId);

    std::vector<os::TProcessEntry> Snapshot;
    ASSERT_TRUE(os::SnapshotProcesses(Snapshot));
    std::map<Cardinal, Cardinal> ParentOf;
    for (const os::TProcessEntry& Entry : Snapshot) {
        EXPECT_TRUE(ParentOf.emplace(Entry.ProcessId, Entry.ParentProcessId).second)
            << "process " << Entry.ProcessId << " listed twice";
    }
    // The root was started by this test, so the parent it reports is the test process, which must
    // be listed as well.
    const Cardinal Self = Tree.Member("root").ParentProcessId;
    EXPECT_EQ(ParentOf.count(Self), 1u) << "the test process itself";
    const std::map<std::string, Cardinal> Expected = {
        {"root", Self},
        {"a", Tree.Member("root").ProcessId},
        {"b", Tree.Member("root").ProcessId},
        {"a1", Tree.Member("a").ProcessId},
    };
    for (const auto& [Role, Parent] : Expected) {
        SCOPED_TRACE(Role);
        const auto It = ParentOf.find(Tree.Member(Role).ProcessId);
        ASSERT_NE(It, ParentOf.end());
        EXPECT_EQ(It->second, Parent);
        EXPECT_EQ(Tree.Member(Role).ParentProcessId, Parent);
    }
}

}  // namespace

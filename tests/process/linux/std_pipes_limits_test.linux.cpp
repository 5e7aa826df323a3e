// CreateStdPipes when descriptors run out part-way: the error is raised and
// every descriptor made until then is closed with the triples.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include <platform/Errors.h>

#include "Descriptors.h"
#include "RedirectedChild.h"
#include "StdPipes.h"

using namespace cps;

namespace {

using descriptors::OpenDescriptors;
using descriptors::TDescriptorLimit;
using descriptors::ThreadCount;

struct TExhaustionCase {
    const char* Name;
    int Free;
    bool SeparateError;
    // Which slots hold a handle after the failure: Local read, write, error;
    // Child read, write, error.
    bool Filled[6];
};

void PrintTo(const TExhaustionCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TStdPipesExhausted : public ::testing::TestWithParam<TExhaustionCase> {};

TEST_P(TStdPipesExhausted, RaisesAndTheTriplesCloseWhatWasMade)
{
    const TExhaustionCase& Case = GetParam();
    // Another thread opening or closing descriptors (a worker of an earlier
    // test freeing itself) would move the limit's meaning; the suites run
    // each test in a process of its own, where no other thread exists.
    ASSERT_TRUE(testsupport::WaitUntil("this process's other threads to end", [] { return ThreadCount() == 1; }));
    // UBSan checks dynamic types by probing memory through a pipe, which
    // fails without a free descriptor and reads as a bad type; the types met
    // once beforehand are found in its cache.
    {
        TRWEHandles Local;
        TRWEHandles Child;
        CreateStdPipes(Local, Child, Case.SeparateError);
    }
    try {
        RaiseOSError(EMFILE, u"warm-up");
    } catch (const EOSError& E) {
        ASSERT_EQ(E.ErrorCode(), static_cast<Cardinal>(EMFILE));
    }
    const std::set<int> Before = OpenDescriptors();
    {
        TRWEHandles Local;
        TRWEHandles Child;
        Cardinal Error = 0;
        {
            TDescriptorLimit Limit(Case.Free);
            ASSERT_TRUE(Limit.Applied);
            try {
                CreateStdPipes(Local, Child, Case.SeparateError);
            } catch (const EOSError& E) {
                Error = E.ErrorCode();
            }
        }
        EXPECT_EQ(Error, static_cast<Cardinal>(EMFILE));
        const THandle Slots[6] = {Local.Read(), Local.Write(), Local.Error(), Child.Read(), Child.Write(), Child.Error()};
        for (int I = 0; I < 6; ++I)
            EXPECT_EQ(Slots[I] != 0, Case.Filled[I]) << "slot " << I;
    }
    const std::set<int> After = OpenDescriptors();
    EXPECT_TRUE(std::includes(Before.begin(), Before.end(), After.begin(), After.end()))
        << "a descriptor made by the failed call is still open";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TStdPipesExhausted,
    ::testing::Values(
        TExhaustionCase{"OutputPipe", 1, false, {false, false, false, false, false, false}},
        // The kept ends are the pipes' own descriptors (no copies here): the
        // next one made after the output pipe is the error copy.
        TExhaustionCase{"ErrorCopy", 2, false, {true, false, false, false, true, false}},
        TExhaustionCase{"ErrorPipe", 3, true, {true, false, false, false, true, false}},
        TExhaustionCase{"InputPipeShared", 4, false, {true, false, false, false, true, true}},
        TExhaustionCase{"InputPipeSeparate", 5, true, {true, false, true, false, true, true}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace

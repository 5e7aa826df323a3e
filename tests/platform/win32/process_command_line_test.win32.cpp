// On Windows the command line reaches the child unchanged; its C runtime
// splits it: quotes group, backslashes are literal except before a quote.
#include <gtest/gtest.h>

#include <platform/Text.h>

#include "process_test_report.h"
#include "support/ChildProcess.h"
#include "support/TestChild.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessCommandLineWin32, ReachesTheChildUnchanged)
{
    const struct {
        const char16_t* Arguments;  // the command line after "<child> report"
        std::vector<std::string> Expected;
    } Cases[] = {
        {u"one two\tthree", {"one", "two", "three"}},
        {u"\"two words\" x", {"two words", "x"}},
        {u"a\\b c\\\\d", {"a\\b", "c\\\\d"}},
        {u"\\\"quote\\\"", {"\"quote\""}},
        {u"\"a\\\\\" b", {"a\\", "b"}},
        {u"\"\" x", {"", "x"}},
        {u"ab\"c d\"ef", {"abc def"}},
        {u"'single' %PATH% *", {"'single'", "%PATH%", "*"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.Arguments));
        TChildOptions Options;
        Options.CommandLine = QuoteArgument(ChildPath()) + u" report " + Case.Arguments;
        TChildProcess Child({}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_EQ(Child.WaitForExit(), 0u);
        ASSERT_TRUE(Child.WaitForOutputEnd());
        std::vector<std::string> Argv = process_test::ReportedArgv(Child);
        ASSERT_GE(Argv.size(), 2u) << Child.Output();
        Argv.erase(Argv.begin(), Argv.begin() + 2);
        EXPECT_EQ(Argv, Case.Expected);
    }
}

}  // namespace

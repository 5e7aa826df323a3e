// On Windows the command line reaches the child unchanged; its C runtime
// splits it: quotes group, backslashes are literal except before a quote.
#include <gtest/gtest.h>

#include <platform/Text.h>

#include "process_test_report.h"

using namespace cps;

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
        EXPECT_EQ(process_test::ArgumentsReported(Case.Arguments), Case.Expected);
    }
}

}  // namespace

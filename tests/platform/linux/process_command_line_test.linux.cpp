// How a command line becomes the child's argv on Linux: shell-like quoting,
// no expansion.
#include <gtest/gtest.h>

#include <platform/Text.h>

#include "process_test_report.h"
#include "support/ChildProcess.h"
#include "support/TestChild.h"

using namespace cps;

using namespace testsupport;

namespace {

struct TCase {
    const char16_t* Arguments;  // the command line after "<child> report"
    std::vector<std::string> Expected;
};

TEST(ProcessCommandLinePosix, IsSplitByShellQuotingWithoutExpansion)
{
    const std::vector<TCase> Cases = {
        {u"one two\tthree", {"one", "two", "three"}},
        {u"  leading   and trailing  ", {"leading", "and", "trailing"}},
        {u"'single quoted' words", {"single quoted", "words"}},
        {u"'keeps \\ and \" and $HOME'", {"keeps \\ and \" and $HOME"}},
        {u"\"double quoted\" words", {"double quoted", "words"}},
        {u"\"escapes \\\" \\\\ \\$ \\`\"", {"escapes \" \\ $ `"}},
        {u"\"other \\q backslash\"", {"other \\q backslash"}},
        {u"back\\ slash\\'s \\\"", {"back slash's", "\""}},
        {u"ab'cd'\"ef\"gh", {"abcdefgh"}},
        {u"'' \"\" x", {"", "", "x"}},
        {u"'it'\\''s'", {"it's"}},
        {u"$HOME ~ * ?x [ab] `date` $(date)", {"$HOME", "~", "*", "?x", "[ab]", "`date`", "$(date)"}},
        {u"a;b|c&d>e<f", {"a;b|c&d>e<f"}},
        {u"line\\\ncontinued \"in\\\nquotes\"", {"linecontinued", "inquotes"}},
        {u"'new\nline' \"in\ndouble\"", {"new\\x0aline", "in\\x0adouble"}},
        {u"trailing\\", {"trailing\\"}},
        {u"'unterminated quote", {"unterminated quote"}},
        {u"\"unterminated \\\" double", {"unterminated \" double"}},
        {u"caf\u00e9 '\u65e5 \u672c'", {"caf\xc3\xa9", "\xe6\x97\xa5 \xe6\x9c\xac"}},
    };
    for (const TCase& Case : Cases) {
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

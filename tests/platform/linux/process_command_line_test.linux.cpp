// How a command line becomes the child's argv on Linux: shell-like quoting,
// no expansion.
#include <gtest/gtest.h>

#include <platform/Text.h>

#include "process_test_report.h"

using namespace cps;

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
    for (const auto& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.Arguments));
        EXPECT_EQ(process_test::ArgumentsReported(Case.Arguments), Case.Expected);
    }
}

}  // namespace

// What the window makes of a program's title and bell before the window
// system sees them: a caption without control characters and of a bounded
// length, and at most one ring per interval.
#include <gtest/gtest.h>

#include <chrono>

#include "BellLimit.h"
#include "WindowTitle.h"

using namespace cps;

namespace {

TEST(WindowTitleTest, ControlCharactersGoAndBlanksStayBetweenWords)
{
    struct TCase {
        String Title;
        String Caption;
    };
    const TCase Cases[] = {
        {u"hello", u"hello"},
        {u"user@host: ~/src", u"user@host: ~/src"},
        {u"a\tb\nc\rd", u"a b c d"},
        {u"\x1b[31mred\x07", u"[31mred"},
        {u"del\x7f c1\x85\x9b end", u"del c1 end"},
        {u"  padded \t", u"padded"},
        {u"\x01\x02\x03", u""},
        {u"", u""},
        {u"left\u202Eevil\u202Ctxt", u"lefteviltxt"},
        {u"iso\u2066late\u2069", u"isolate"},
        {u"line\u2028sep\u2029", u"linesep"},
        {u"caf\u00e9 \u65e5\u672c \U0001F600", u"caf\u00e9 \u65e5\u672c \U0001F600"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(CleanWindowTitle(Case.Title), Case.Caption) << ::testing::PrintToString(std::string(
            Case.Title.begin(), Case.Title.end()));
}

TEST(WindowTitleTest, ALongTitleIsCutWithoutHalfACharacter)
{
    const String Long(10000, u'x');
    EXPECT_EQ(CleanWindowTitle(Long), String(kMaxWindowTitle, u'x'));
    // A character outside the basic plane that the bound would cut in two
    // goes whole.
    String Emoji(kMaxWindowTitle - 1, u'y');
    Emoji += u"\U0001F600tail";
    EXPECT_EQ(CleanWindowTitle(Emoji), String(kMaxWindowTitle - 1, u'y'));
    // Control characters do not count against the bound.
    String Padded(kMaxWindowTitle, u'\x01');
    Padded += u"short";
    EXPECT_EQ(CleanWindowTitle(Padded), u"short");
}

TEST(BellLimitTest, OneRingPerIntervalTheRestDropped)
{
    using namespace std::chrono_literals;
    TBellLimit Limit;
    const TBellLimit::TClock::time_point Start{};
    struct TStep {
        std::chrono::milliseconds At;
        bool Rings;
    };
    const TStep Steps[] = {
        {0ms, true},
        {0ms, false},
        {1ms, false},
        {TBellLimit::kInterval - 1ms, false},
        {TBellLimit::kInterval, true},
        // Measured from the last ring, not from the dropped ones.
        {TBellLimit::kInterval + 100ms, false},
        {2 * TBellLimit::kInterval, true},
        {10s, true},
    };
    for (const TStep& Step : Steps)
        EXPECT_EQ(Limit.Admit(Start + Step.At), Step.Rings) << Step.At.count() << " ms";
}

}  // namespace

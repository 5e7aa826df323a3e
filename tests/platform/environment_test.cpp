#include <algorithm>

#include <gtest/gtest.h>

#include <platform/Environment.h>
#include <platform/Text.h>

#include "support/TestEnvironment.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(Environment, MissingVariableGivesEmptyText)
{
    const TScopedVariable Missing(u"CPS_ENV_MISSING", std::nullopt);
    EXPECT_EQ(os::GetEnvironmentVar(u"CPS_ENV_MISSING"), u"");
}

TEST(Environment, ReferencesToOtherVariablesAreExpandedOnce)
{
    const TScopedVariable Plain(u"CPS_ENV_PLAIN", u"plain value");
    const TScopedVariable Other(u"CPS_ENV_OTHER", u"x\u00e9y");
    const TScopedVariable Nested(u"CPS_ENV_NESTED", u"%CPS_ENV_PLAIN%");
    const TScopedVariable Unknown(u"CPS_ENV_UNKNOWN_4711", std::nullopt);
    const TScopedVariable Empty(u"CPS_ENV_EMPTY_VALUE", u"");
    struct TCase {
        String Value;
        String Expected;
    };
    const std::vector<TCase> Cases = {
        {u"no references", u"no references"},
        {u"%CPS_ENV_PLAIN%", u"plain value"},
        {u"[%CPS_ENV_PLAIN%]", u"[plain value]"},
        {u"%CPS_ENV_PLAIN%%CPS_ENV_OTHER%", u"plain valuex\u00e9y"},
        {u"%CPS_ENV_PLAIN% and %CPS_ENV_OTHER%", u"plain value and x\u00e9y"},
        {u"a%CPS_ENV_UNKNOWN_4711%b", u"a%CPS_ENV_UNKNOWN_4711%b"},
        {u"100%", u"100%"},
        // The text between two % that names no variable is kept, and the
        // second % does not start a reference.
        {u"50% or %CPS_ENV_PLAIN%", u"50% or %CPS_ENV_PLAIN%"},
        {u"%CPS_ENV_UNKNOWN_4711%CPS_ENV_PLAIN%", u"%CPS_ENV_UNKNOWN_4711%CPS_ENV_PLAIN%"},
        {u"%CPS_ENV_UNKNOWN_4711%%CPS_ENV_PLAIN%", u"%CPS_ENV_UNKNOWN_4711%plain value"},
        {u"%%CPS_ENV_PLAIN%", u"%%CPS_ENV_PLAIN%"},
        {u"%CPS_ENV_NESTED%", u"%CPS_ENV_PLAIN%"},
        {u"(%CPS_ENV_EMPTY_VALUE%)", u"()"},
        {u"", u""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.Value));
        const TScopedVariable Variable(u"CPS_ENV_UNDER_TEST", Case.Value);
        EXPECT_EQ(StringToUtf8(os::GetEnvironmentVar(u"CPS_ENV_UNDER_TEST")), StringToUtf8(Case.Expected));
    }
}

}  // namespace

namespace {

TEST(Environment, EntriesHoldEveryVariableAsNameEqualsValue)
{
    const auto Has = [](const String& Entry) {
        const auto Entries = os::EnvironmentEntries();
        return std::find(Entries.begin(), Entries.end(), Entry) != Entries.end();
    };
    {
        const TScopedVariable Variable(u"CPS_ENV_ENTRY", u"a=b \u00e9");
        EXPECT_TRUE(Has(u"CPS_ENV_ENTRY=a=b \u00e9"));
    }
    EXPECT_FALSE(Has(u"CPS_ENV_ENTRY=a=b \u00e9")) << "a removed variable is gone";
    const TScopedVariable Empty(u"CPS_ENV_EMPTY", u"");
    EXPECT_TRUE(Has(u"CPS_ENV_EMPTY="));
}

}  // namespace

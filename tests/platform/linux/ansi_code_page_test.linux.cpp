// On Linux the ANSI code page is UTF-8, whatever the locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <platform/Text.h>

using namespace cps;

namespace {

TEST(AnsiCodePageTest, IsUtf8WithReplacementOfInvalidBytes)
{
    std::setlocale(LC_ALL, "C");
    const std::string Bytes = "\xC3\xA9\x80" "a\xF0\x9F\x98\x80\xED\xA0\x80";
    const String Expected{0x00E9, 0xFFFD, u'a', 0xD83D, 0xDE00, 0xFFFD, 0xFFFD, 0xFFFD};
    EXPECT_TRUE(AnsiToString(Bytes) == Expected);
    EXPECT_EQ(StringToAnsi(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(StringToAnsi(String{0xD800}), "\xEF\xBF\xBD");
}

}  // namespace

// AnsiToUtf8: the UTF-8 of ANSI bytes is what the UTF-16 road gives, and the
// bytes are used as they are where they are UTF-8 already.
#include <gtest/gtest.h>

#include <string>

#include <platform/Text.h>

using namespace cps;

namespace {

TEST(AnsiToUtf8Test, AgreesWithTheConversionThroughUtf16)
{
    const bool CodePageIsUtf8 = AnsiToString("\xC3\xA9") == u"\u00E9";
    std::vector<std::string> Samples = {"", "plain ASCII\t\r\n", std::string("nul\0inside", 10)};
    std::string Every;
    for (int Byte = 1; Byte < 256; ++Byte)
        Every += static_cast<char>(Byte);
    if (!CodePageIsUtf8)
        Samples.push_back(Every);
    Samples.push_back(StringToAnsi(u"caf\u00E9 na\u00EFve \u00FC"));
    std::string Dest = "left over";
    for (const std::string& Sample : Samples) {
        SCOPED_TRACE(Sample);
        EXPECT_EQ(AnsiToUtf8(Sample, Dest), StringToUtf8(AnsiToString(Sample)));
    }
    // ASCII needs no conversion on any code page: the bytes are the text.
    const std::string_view Ascii = "abc";
    EXPECT_EQ(AnsiToUtf8(Ascii, Dest).data(), Ascii.data());
}

}  // namespace

// Text conversions and the small text helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/Text.h>

using namespace cps;

namespace {

// Short, so that an expected string shows one R per replaced sequence.
constexpr char16_t R = 0xFFFD;

std::string Hex(const std::string& Bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string Result;
    // The loop variable is unsigned because a plain char may be signed: 0xC3 would then be
    // negative and index outside Digits. As it is, 0xC3 gives "C3 ".
    for (unsigned char B : Bytes) {
        Result += Digits[B >> 4];
        Result += Digits[B & 15];
        Result += ' ';
    }
    return Result;
}

std::string Units(const String& S)
{
    std::string Result;
    // A code unit needs at most four digits, a blank and the closing NUL, six bytes in all.
    char Buffer[8];
    for (char16_t C : S) {
        std::snprintf(Buffer, sizeof Buffer, "%04X ", static_cast<unsigned>(C));
        Result += Buffer;
    }
    return Result;
}

struct TDecodeCase {
    std::string Bytes;
    String Text;
};

// Valid text, and each kind of invalid sequence: every maximal invalid
// subpart becomes exactly one U+FFFD and the rest of the line survives.
const std::vector<TDecodeCase>& DecodeCases()
{
    // A prefix of a valid sequence counts as one error, while a byte that cannot continue it
    // starts a new one. In the last case F1 80 80, E1 80 and C2 are three such prefixes before
    // 'b', hence three R. Texts with embedded NULs carry an explicit length, since a bare literal
    // would end at the first NUL.
    static const std::vector<TDecodeCase> Cases = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {std::string("a\0b\0", 4), String(u"a\0b\0", 4)},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xEF\xBF\xBD", String(1, R)},
        {"\x80", String(1, R)},
        {"x\xBFy", String{u'x', R, u'y'}},
        {"\xC0\xAF", String{R, R}},            // overlong '/'
        {"\xC1\xBF", String{R, R}},            // overlong
        {"\xE0\x80\xAF", String{R, R, R}},     // overlong, second byte out of range
        {"\xE0\x9F\xBF", String{R, R, R}},
        {"\xED\xA0\x80", String{R, R, R}},     // a surrogate in UTF-8
        {"\xED\xBF\xBF", String{R, R, R}},
        {"\xF0\x8F\xBF\xBF", String{R, R, R, R}},  // overlong four-byte form
        {"\xF4\x90\x80\x80", String{R, R, R, R}},  // above U+10FFFF
        {"\xF5\x80", String{R, R}},
        {"\xFE\xFF", String{R, R}},
        {"\xE2\x82", String(1, R)},            // cut off at the end
        {"\xF0\x9F\x98", String(1, R)},
        {"\xE2\x82x", String{R, u'x'}},        // cut off by another character
        {"\xF0\x9F\x98\xC3\xA9", String{R, 0x00E9}},
        {"\xC3\xC3\xA9", String{R, 0x00E9}},
        // The substitution example of the Unicode standard.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         String{u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
    };
    return Cases;
}

TEST(TextTest, Utf8DecodingReplacesEachInvalidSequenceOnce)
{
    // Comparing the hex dumps makes a failure readable even when the texts hold NULs or
    // unprintable units.
    for (const TDecodeCase& Case : DecodeCases())
        EXPECT_EQ(Units(Utf8ToString(Case.Bytes)), Units(Case.Text)) << "bytes " << Hex(Case.Bytes);
}

TEST(TextTest, Utf8DecodingIsTheSameAtEveryOffsetInsideAsciiText)
{
    // ASCII is widened in blocks of 16 and 8 bytes: every case at every
    // position against those blocks, before and after ASCII of every length,
    // and in text longer than the decoder's work block.
    for (const TDecodeCase& Case : DecodeCases()) {
        // 0 to 33 covers two blocks of 16 and one byte more, so a case starts at every offset of a
        // block and also right behind a full one.
        for (std::size_t Before = 0; Before <= 33; ++Before) {
            for (const std::size_t After : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8},
                                            std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{300}}) {
                const std::string Head(Before, 'h');
                const std::string Tail(After, 't');
                // The pieces can be decoded separately and joined because 't' is no continuation
                // byte: a sequence cut off at the end of Case.Bytes stays cut off when the tail
                // follows.
                const String Expected = Utf8ToString(Head) + Case.Text + Utf8ToString(Tail);
                ASSERT_EQ(Units(Utf8ToString(Head + Case.Bytes + Tail)), Units(Expected))
                    << "bytes " << Hex(Case.Bytes) << " after " << Before << " and before " << After << " ASCII bytes";
            }
        }
    }
    // A character cut at the end of the text after ASCII of every length.
    for (std::size_t Before = 0; Before <= 33; ++Before)
        ASSERT_EQ(Units(Utf8ToString(std::string(Before, 'a') + "\xE2\x82")),
                  Units(String(Before, u'a') + String(1, R)));
}

TEST(TextTest, Utf8EncodingWritesPairsAndReplacesUnpairedSurrogates)
{
    // The third and fourth cases sit on both sides of each change in encoded length: U+007F takes
    // one byte, U+0080 two, U+0800 three and U+10000 four. A low surrogate before a high one is no
    // pair, so it gives two replacements. The literal before "A" is split because the hex escape
    // would otherwise take in the A as a further digit.
    const struct {
        String Text;
        std::string Bytes;
    } Cases[] = {
        {u"", ""},
        {String(u"a\0b", 3), std::string("a\0b", 3)},
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {String{0xD800}, "\xEF\xBF\xBD"},
        {String{0xDC00}, "\xEF\xBF\xBD"},
        {String{0xD83D, u'A'}, "\xEF\xBF\xBD" "A"},
        {String{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {String{u'x', 0xD83D}, "x\xEF\xBF\xBD"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Hex(StringToUtf8(Case.Text)), Hex(Case.Bytes)) << "units " << Units(Case.Text);
}

TEST(TextTest, EveryCharacterSurvivesTheRoundTrip)
{
    String All;
    for (char32_t Code = 0; Code <= 0x10FFFF; ++Code) {
        // Lone surrogates cannot survive the trip, since encoding turns them into U+FFFD.
        if (Code >= 0xD800 && Code <= 0xDFFF)
            continue;
        if (Code < 0x10000) {
            All.push_back(static_cast<char16_t>(Code));
        } else {
            // For example U+1F600 leaves 0xF600 after the subtraction: the upper bits 0x3D give
            // 0xD83D and the lower ten bits 0x200 give 0xDE00.
            All.push_back(static_cast<char16_t>(0xD800 + ((Code - 0x10000) >> 10)));
            All.push_back(static_cast<char16_t>(0xDC00 + ((Code - 0x10000) & 0x3FF)));
        }
    }
    const std::string Bytes = StringToUtf8(All);
    // EXPECT_TRUE keeps a failure from printing more than a million characters.
    EXPECT_TRUE(Utf8ToString(Bytes) == All);
    EXPECT_TRUE(StringToUtf8(Utf8ToString(Bytes)) == Bytes);
}

TEST(TextTest, AnsiConversionKeepsAsciiAndNulsAndNeverThrows)
{
    std::string Ascii;
    for (int C = 0; C < 0x80; ++C)
        Ascii.push_back(static_cast<char>(C));
    const String Text = AnsiToString(Ascii);
    ASSERT_EQ(Text.size(), Ascii.size());
    for (std::size_t I = 0; I < Ascii.size(); ++I)
        EXPECT_EQ(Text[I], static_cast<char16_t>(Ascii[I]));
    EXPECT_EQ(StringToAnsi(Text), Ascii);
    // Offset 65 is 'A', because Ascii holds each code at its own index.
    EXPECT_EQ(AnsiToString(Ascii.data() + 65, 3), u"ABC") << "only Count bytes are read";
    EXPECT_EQ(AnsiToString(nullptr, 0), u"");
    EXPECT_EQ(StringToAnsi(u""), "");

    // Arbitrary bytes, a whole line at once: never more characters than bytes.
    std::string Noise;
    // 37 is odd, so each run of 256 steps produces every byte value exactly once, and 4096 steps
    // repeat that 16 times.
    for (int I = 0; I < 4096; ++I)
        Noise.push_back(static_cast<char>((I * 37 + 11) % 256));
    String Decoded;
    EXPECT_NO_THROW(Decoded = AnsiToString(Noise));
    EXPECT_LE(Decoded.size(), Noise.size());
    EXPECT_FALSE(Decoded.empty());
    std::string Back;
    // Back is not compared with Noise: only the absence of an exception is required for arbitrary
    // bytes.
    EXPECT_NO_THROW(Back = StringToAnsi(Decoded));
}

TEST(TextTest, TrimRemovesBlanksAndControlsAtBothEnds)
{
    // NUL and U+0001 count as trimmable like the blank, while a blank between other characters
    // stays.
    const struct {
        String In;
        String Out;
    } Cases[] = {
        {u"", u""},
        {u"   ", u""},
        {u"abc", u"abc"},
        {u"  a b  ", u"a b"},
        {u"\t\r\n x\x01", u"x"},
        {String(u"\0y\0", 3), u"y"},
        {u"\u00A0z\u00A0", u"\u00A0z\u00A0"},  // only code units up to U+0020
        {u"!\x20", u"!"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Units(Trim(Case.In)), Units(Case.Out)) << Units(Case.In);
}

TEST(TextTest, LowerCaseAsciiChangesOnlyAToZ)
{
    EXPECT_EQ(LowerCaseAscii(u"CLS"), u"cls");
    // '@' and '[' are the neighbours of 'A' and 'Z', '`' and '{' those of 'a' and 'z', so a range
    // that is off by one shows here.
    EXPECT_EQ(LowerCaseAscii(u"MiXeD 123 @[`{"), u"mixed 123 @[`{");
    // These capitals have lower-case forms, but lie outside ASCII and must stay.
    EXPECT_EQ(LowerCaseAscii(u"\u00C4\u00D6\u0130"), u"\u00C4\u00D6\u0130");
    EXPECT_EQ(LowerCaseAscii(u""), u"");
}

TEST(TextTest, DecimalTextWritesEveryCodeAndIndexInFull)
{
    EXPECT_EQ(DecimalText(0), u"0");
    EXPECT_EQ(DecimalText(109), u"109");
    EXPECT_EQ(DecimalText(0xFFFFFFFFu), u"4294967295") << "an unsigned error code stays positive";
    EXPECT_EQ(DecimalText(-1), u"-1");
    EXPECT_EQ(DecimalText(INT32_MIN), u"-2147483648");
}

}  // namespace

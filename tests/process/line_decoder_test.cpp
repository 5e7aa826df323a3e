// The incremental line decoder against decoding the whole line every time.
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <platform/Text.h>

#include "LineDecoder.h"

using namespace cps;

namespace {

TEST(LineDecoder, MatchesAWholeDecodeWhileTheLineGrowsAndIsOverwritten)
{
    // Multi-byte characters of the code page cut at every byte, ASCII and
    // bytes that start or continue nothing.
    std::vector<std::string> Pieces = {"a", "xyz", "\x80", "\xff", "\xc3", "@"};
    for (const String& Character : {String(u"\u00e9"), String(u"\u20ac"), String(u"\u65e5"), String(u"\U0001f600")}) {
        const AnsiString Encoded = StringToAnsi(Character);
        if (AnsiToString(Encoded) != Character)
            continue;  // not in this code page
        for (std::size_t Cut = 0; Cut <= Encoded.size(); ++Cut) {
            Pieces.push_back(Encoded.substr(0, Cut));
            Pieces.push_back(Encoded.substr(Cut));
        }
    }
    std::mt19937 Random(1221);
    for (int Round = 0; Round < 200; ++Round) {
        TLineDecoder Decoder;
        AnsiString Line;
        for (int Step = 0; Step < 40; ++Step) {
            const std::string& Piece = Pieces[Random() % Pieces.size()];
            // Mostly appends; sometimes the piece overwrites bytes from a
            // position inside the line, as after CR or BS.
            const std::size_t At = Random() % 4 == 0 ? Random() % (Line.size() + 1) : Line.size();
            Decoder.Rewrite(At);
            Line.replace(At, std::min(Piece.size(), Line.size() - At), Piece);
            ASSERT_EQ(Decoder.Decode(Line), AnsiToString(Line)) << "round " << Round << ", step " << Step;
        }
        Decoder.Reset();
        ASSERT_EQ(Decoder.Decode("next"), u"next");
    }
}

TEST(LineDecoder, ALongLineStaysRightWhileItsBytesAndTextMove)
{
    // Past 64 KiB the text is let go when the bytes move and decoded anew
    // when it outgrows its room; a rewrite in between must still be seen.
    const std::string Piece = "ab\xc3\xa9\xe2\x82\xacxyz\xf0\x9f\x98\x80-";
    TLineDecoder Decoder;
    AnsiString Line;
    for (int Step = 0; Line.size() < 300000; ++Step) {
        const std::size_t Cut = static_cast<std::size_t>(Step) % Piece.size();
        for (const std::string& Part : {Piece.substr(0, Cut), Piece.substr(Cut)}) {
            if (Line.size() + Part.size() > Line.capacity()) {
                const std::size_t Room = std::max(Line.size() + Part.size(), 2 * Line.capacity());
                Decoder.LineMoves(Line.size(), Room);
                Line.reserve(Room);
            }
            Line += Part;
            const String& Text = Decoder.Decode(Line);
            if (Step % 1000 == 0) {
                ASSERT_EQ(Text, AnsiToString(Line)) << "at " << Line.size() << " bytes";
            }
        }
        if (Step % 3000 == 2999) {
            // Overwrites near the start of the long line, as after CR.
            Decoder.Rewrite(3);
            Line.replace(3, 4, "WXYZ");
            ASSERT_EQ(Decoder.Decode(Line), AnsiToString(Line));
        }
    }
    EXPECT_EQ(Decoder.Decode(Line), AnsiToString(Line));
}

}  // namespace

/// @file
/// Stepping through UTF-8: the one place the text pipeline (the decoder, the
/// reader's pieces, the terminal's parser and cells) tells where a character
/// starts and ends and what it is, and writes one. An invalid sequence (its maximal valid
/// prefix, or one stray byte) counts as one character, U+FFFD, as the decoder
/// shows it; overlong forms, surrogates and values above U+10FFFF are invalid.
#pragma once

#include <cstddef>
#include <string>

namespace cps::utf8 {

/// The character an invalid sequence stands for.
constexpr char32_t kReplacement = 0xFFFD;

/// Whether Byte continues a character (10xxxxxx).
constexpr bool IsTrail(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }

/// The number of bytes after a lead byte; -1 for a byte that starts nothing.
constexpr int TrailCount(unsigned char Lead)
{
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return 1;
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return 2;
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return 3;
    return -1;
}

/// The range the second byte of a sequence may take after a lead byte, which
/// also rules out overlong forms, surrogates and values above U+10FFFF.
struct TSecondRange {
    unsigned char Low;   ///< the lowest second byte
    unsigned char High;  ///< the highest second byte
};

/// The second bytes that may follow Lead.

constexpr TSecondRange SecondRange(unsigned char Lead)
{
    switch (Lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
    }
}

/// The character at Data (Size > 0): its length in bytes, its value in Code
/// (kReplacement for an invalid sequence).
constexpr std::size_t Next(const char* Data, std::size_t Size, char32_t& Code)
{
    const auto Lead = static_cast<unsigned char>(Data[0]);
    if (Lead < 0x80) {
        Code = Lead;
        return 1;
    }
    Code = kReplacement;
    const int Trail = TrailCount(Lead);
    if (Trail < 0)
        return 1;
    char32_t Value = Lead & (0x3F >> Trail);
    std::size_t Length = 1;
    for (int K = 0; K < Trail; ++K, ++Length) {
        const TSecondRange Range = K == 0 ? SecondRange(Lead) : TSecondRange{0x80, 0xBF};
        if (Length >= Size)
            return Length;
        const auto Byte = static_cast<unsigned char>(Data[Length]);
        if (Byte < Range.Low || Byte > Range.High)
            return Length;  // the bytes so far are one maximal subpart
        Value = (Value << 6) | (Byte & 0x3F);
    }
    Code = Value;
    return Length;
}

/// Appends the UTF-8 bytes of Code (a character, U+10FFFF at most) to Out.
inline void Append(std::string& Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
        return;
    }
    if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    }
    Out += static_cast<char>(0x80 | (Code & 0x3F));
}

/// The bytes at the end of Data (which starts at a character boundary) that
/// begin a character Data does not complete; 0 when Data ends with a whole
/// character or with bytes that no continuation could make valid.
constexpr std::size_t IncompleteTail(const char* Data, std::size_t Count)
{
    // The last sequence starts at the last byte that is no continuation byte.
    std::size_t Start = Count;
    while (Start > 0 && Count - Start < 4 && IsTrail(Data[Start - 1]))
        --Start;
    if (Start == 0)
        return 0;
    const auto Lead = static_cast<unsigned char>(Data[Start - 1]);
    const int Trail = TrailCount(Lead);
    const std::size_t Present = Count - Start;
    if (Trail < 0 || Present >= static_cast<std::size_t>(Trail))
        return 0;
    if (Present > 0) {
        const TSecondRange Range = SecondRange(Lead);
        const auto Second = static_cast<unsigned char>(Data[Start]);
        if (Second < Range.Low || Second > Range.High)
            return 0;
    }
    return Present + 1;
}

}  // namespace cps::utf8

// Stepping through UTF-8: the one place the text pipeline tells where a
// character starts, how long it is and what it is. A byte that starts no
// valid character (a stray trail byte, an overlong or surrogate form, a lead
// byte cut short) stands for itself, one byte long, as a decoder shows it
// (one replacement character).
#pragma once

#include <cstddef>

namespace cps::utf8 {

// The value given for a byte that stands for itself.
constexpr char32_t kInvalid = 0xFFFD;

constexpr bool IsTrail(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }

// How many bytes a character starting with Lead has, 1 for a byte that
// starts none.
constexpr std::size_t LengthOf(char Lead)
{
    const auto Byte = static_cast<unsigned char>(Lead);
    return Byte < 0xC2 ? 1 : Byte < 0xE0 ? 2 : Byte < 0xF0 ? 3 : Byte < 0xF5 ? 4 : 1;
}

// The character at Data (Size > 0): its length in bytes, its code point in
// Code. A character cut by Size counts as its lead byte alone (kInvalid).
constexpr std::size_t Next(const char* Data, std::size_t Size, char32_t& Code)
{
    const auto Lead = static_cast<unsigned char>(Data[0]);
    if (Lead < 0x80) {
        Code = Lead;
        return 1;
    }
    const std::size_t Length = LengthOf(Data[0]);
    Code = kInvalid;
    if (Length == 1 || Length > Size)
        return 1;
    char32_t Value = Lead & (0x7F >> Length);
    for (std::size_t I = 1; I < Length; ++I) {
        if (!IsTrail(Data[I]))
            return 1;
        Value = (Value << 6) | (static_cast<unsigned char>(Data[I]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (Value < kSmallest[Length] || (Value >= 0xD800 && Value <= 0xDFFF) || Value > 0x10FFFF)
        return 1;
    Code = Value;
    return Length;
}

// The start of the character that ends just before Offset (Offset > 0):
// back over trail bytes to the lead they belong to, or one byte when they
// belong to none.
constexpr std::size_t Previous(const char* Data, std::size_t Offset)
{
    std::size_t Start = Offset - 1;
    const std::size_t Lowest = Offset >= 4 ? Offset - 4 : 0;
    while (Start > Lowest && IsTrail(Data[Start]))
        --Start;
    char32_t Code = 0;
    if (Start + Next(Data + Start, Offset - Start, Code) == Offset)
        return Start;
    return Offset - 1;
}

// How many bytes at the end of Data (at most 3) begin a character that the
// bytes after them would complete: they wait for the next piece of a stream.
constexpr std::size_t IncompleteTail(const char* Data, std::size_t Size)
{
    for (std::size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
        const char Byte = Data[Size - Back];
        if (IsTrail(Byte))
            continue;
        const std::size_t Length = LengthOf(Byte);
        return Length > Back ? Back : 0;
    }
    return 0;
}

}  // namespace cps::utf8

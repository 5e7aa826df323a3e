#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace cps {

namespace utf8 {

String Decode(const char* Data, std::size_t Count)
{
    String Result;
    DecodeAppend(Result, Data, Count);
    return Result;
}

void DecodeAppend(String& Result, const char* Data, std::size_t Count)
{
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Data);
    // Lines are decoded at every publish, so this loop is on the output's hot
    // path. It decodes into a block on the stack and appends that block when
    // it is full and at the end: growing Result first would fill it with
    // zeros only to overwrite them.
    constexpr std::size_t kBlockUnits = 256;
    constexpr std::size_t kMostUnitsPerStep = 16;
    char16_t Decoded[kBlockUnits];
    char16_t* Out = Decoded;
    Result.reserve(Result.size() + Count);  // never more code units than bytes
    std::size_t I = 0;
    while (I < Count) {
        if (static_cast<std::size_t>(Decoded + kBlockUnits - Out) < kMostUnitsPerStep) {
            Result.append(Decoded, static_cast<std::size_t>(Out - Decoded));
            Out = Decoded;
        }
        // Plain ASCII, the usual case, sixteen or eight bytes at a time. The
        // test reads the input itself: testing a local copy of the block
        // would make each test wait for that copy to be stored.
        if (Count - I >= 16) {
            std::uint64_t Low;
            std::uint64_t High;
            std::memcpy(&Low, Bytes + I, sizeof Low);
            std::memcpy(&High, Bytes + I + 8, sizeof High);
            if (((Low | High) & 0x8080808080808080u) == 0) {
                for (int K = 0; K < 16; ++K)
                    Out[K] = Bytes[I + K];
                Out += 16;
                I += 16;
                continue;
            }
        }
        if (Count - I >= 8) {
            std::uint64_t Word;
            std::memcpy(&Word, Bytes + I, sizeof Word);
            if ((Word & 0x8080808080808080u) == 0) {
                for (int K = 0; K < 8; ++K)
                    Out[K] = Bytes[I + K];
                Out += 8;
                I += 8;
                continue;
            }
        }
        const unsigned char Lead = Bytes[I];
        if (Lead < 0x80) {
            // The ASCII bytes before the next multi-byte sequence or the end,
            // fewer than eight (the step leaves room for sixteen units).
            const std::size_t End = Count - I < 8 ? Count : I + 8;
            do
                *Out++ = Bytes[I++];
            while (I < End && Bytes[I] < 0x80);
            continue;
        }
        char32_t Code = 0;
        I += Next(Data + I, Count - I, Code);
        if (Code >= 0x10000) {
            Code -= 0x10000;
            *Out++ = static_cast<char16_t>(0xD800 + (Code >> 10));
            *Out++ = static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
        } else {
            *Out++ = static_cast<char16_t>(Code);
        }
    }
    Result.append(Decoded, static_cast<std::size_t>(Out - Decoded));
}

std::string Encode(const String& S)
{
    std::string Result;
    Result.reserve(S.size());
    const std::size_t Count = S.size();
    for (std::size_t I = 0; I < Count; ++I) {
        char32_t Code = S[I];
        if (Code < 0x80) {
            Result.push_back(static_cast<char>(Code));
            continue;
        }
        if (Code >= 0xD800 && Code <= 0xDFFF) {
            const bool PairStart = Code <= 0xDBFF && I + 1 < Count && S[I + 1] >= 0xDC00 && S[I + 1] <= 0xDFFF;
            if (PairStart) {
                Code = 0x10000 + ((Code - 0xD800) << 10) + (S[I + 1] - 0xDC00);
                ++I;
            } else {
                Code = kReplacement;
            }
        }
        Append(Result, Code);
    }
    return Result;
}

}  // namespace utf8

}  // namespace cps

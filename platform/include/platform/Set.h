// A set of the values of a small enumeration (at most 32 members).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace cps {

// Keeps one bit per enumerator in a 32-bit word, so union, difference and comparison are single
// bitwise operations; Include and Exclude change the set in place, while + and - return a new one.
template <class TEnum>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<TEnum> Members)
    {
        // A member listed twice just sets the same bit again.
        for (TEnum Member : Members)
            FBits |= Bit(Member);
    }

    constexpr bool Contains(TEnum Member) const { return (FBits & Bit(Member)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(TEnum Member) { FBits |= Bit(Member); return *this; }
    constexpr TSet& Exclude(TEnum Member) { FBits &= ~Bit(Member); return *this; }
    constexpr TSet operator+(TSet Other) const { return FromBits(FBits | Other.FBits); }
    // Members only in Other have no effect: {akLeft, akTop} - {akTop, akBottom} is 3 & ~10 = 1,
    // {akLeft}.
    constexpr TSet operator-(TSet Other) const { return FromBits(FBits & ~Other.FBits); }
    constexpr bool operator==(TSet Other) const { return FBits == Other.FBits; }
    constexpr bool operator!=(TSet Other) const { return FBits != Other.FBits; }
    constexpr std::uint32_t Bits() const { return FBits; }

private:
    // The enumerator's value is the shift count, so it must lie in 0..31; outside that the shift
    // is undefined. akRight, value 2, gives 4.
    static constexpr std::uint32_t Bit(TEnum Member) { return std::uint32_t{1} << static_cast<unsigned>(Member); }
    static constexpr TSet FromBits(std::uint32_t Bits)
    {
        TSet Result;
        Result.FBits = Bits;
        return Result;
    }
    std::uint32_t FBits = 0;
};

}  // namespace cps

/// @file
/// A set of the values of a small enumeration (at most 32 members; at most 8
/// with TBits std::uint8_t, for sets kept by the ten thousand).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace cps {

/// A set of values of the enumeration TEnum (values 0 to 31), as the options
/// and flags of the interfaces are given: {coRedirect, coOwnerData}; its
/// bits are a TBits.
template <class TEnum, class TBits = std::uint32_t>
class TSet {
public:
    /// The empty set.
    constexpr TSet() = default;
    /// The set of the values listed.
    constexpr TSet(std::initializer_list<TEnum> Members)
    {
        // A member listed twice just sets the same bit again.
        for (TEnum Member : Members)
            FBits |= Bit(Member);
    }

    /// Whether Member is in the set.
    constexpr bool Contains(TEnum Member) const { return (FBits & Bit(Member)) != 0; }
    /// Whether the set has no member.
    constexpr bool Empty() const { return FBits == 0; }
    /// Adds Member; returns the set.
    constexpr TSet& Include(TEnum Member) { FBits |= Bit(Member); return *this; }
    /// Removes Member; returns the set.
    constexpr TSet& Exclude(TEnum Member) { FBits &= ~Bit(Member); return *this; }
    /// The union.
    constexpr TSet operator+(TSet Other) const { return FromBits(FBits | Other.FBits); }
    /// The members not in Other.
    constexpr TSet operator-(TSet Other) const { return FromBits(FBits & ~Other.FBits); }
    ///@{
    /// Comparison by members.
    constexpr bool operator==(TSet Other) const { return FBits == Other.FBits; }
    constexpr bool operator!=(TSet Other) const { return FBits != Other.FBits; }
    ///@}
    /// The members as bits: bit N for the value N.
    constexpr TBits Bits() const { return FBits; }

private:
    static constexpr TBits Bit(TEnum Member) { return static_cast<TBits>(TBits{1} << static_cast<unsigned>(Member)); }
    static constexpr TSet FromBits(TBits Bits)
    {
        TSet Result;
        Result.FBits = Bits;
        return Result;
    }
    TBits FBits = 0;
};

}  // namespace cps

// The text of a memo as lines, for a text area that may hold a million of
// them: each line's characters are kept once, in UTF-16, in large shared
// blocks, and beside them 16 bytes a line (where it starts in the text, where
// its characters are). Positions count characters, a line break as one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include <platform/Types.h>

namespace cps::gui {

class TLineStore {
public:
    TLineStore();

    // At least 1: an empty text is one empty line; a text that ends with a
    // line break ends with an empty line.
    Integer LineCount() const { return static_cast<Integer>(FLines.size()); }
    Integer Length() const { return static_cast<Integer>(FLength - FBase); }
    Integer LineStart(Integer Index) const { return static_cast<Integer>(FLines[Index].Start - FBase); }
    Integer LineLength(Integer Index) const;
    std::u16string_view Line(Integer Index) const;
    // The line that holds Position (0..Length(); a line break belongs to the
    // line it ends).
    Integer LineAt(Integer Position) const;
    // The longest line so far, in characters (lines that went may count).
    Integer LongestLine() const { return FLongest; }

    // Replaces Count characters at Start by Text, whose line breaks are LF.
    void Replace(Integer Start, Integer Count, std::u16string_view Text);
    void SetText(std::u16string_view Text) { Replace(0, Length(), Text); }
    String Text() const { return Range(0, Length()); }
    String Range(Integer Start, Integer Count) const;
    // Removes the first Count lines (fewer than LineCount()).
    void DeleteFirstLines(Integer Count);

private:
    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;
    struct TLine {
        std::int64_t Start;   // in the text since the store began: lines removed at the front keep the others'
        std::uint32_t Block;  // kNoBlock for an empty line
        std::uint32_t Offset;
    };
    struct TBlock {
        std::unique_ptr<char16_t[]> Data;
        std::uint32_t Capacity = 0;
        std::uint32_t Used = 0;
        std::uint32_t Lines = 0;  // lines whose characters are here
    };

    TBlock& BlockOf(std::uint32_t Block) { return FBlocks[Block - FFirstBlock]; }
    const TBlock& BlockOf(std::uint32_t Block) const { return FBlocks[Block - FFirstBlock]; }
    // A line holding Text, its characters placed after the last block's.
    TLine Store(std::int64_t Start, std::u16string_view Text);
    // The line no longer holds its characters where they are.
    void Release(const TLine& Line);
    // Writes the new end of line Index (Text from character From on) where
    // its characters are, if they are the last of their block and it has
    // room; false otherwise.
    bool RewriteInPlace(Integer Index, Integer From, std::u16string_view Text);
    void FreeLeadingBlocks();

    std::vector<TLine> FLines;
    std::deque<TBlock> FBlocks;
    std::uint32_t FFirstBlock = 0;  // the number of FBlocks.front()
    std::int64_t FBase = 0;         // Start of the first line
    std::int64_t FLength = 0;       // end of the text, counted as Start is
    Integer FLongest = 0;
};

}  // namespace cps::gui

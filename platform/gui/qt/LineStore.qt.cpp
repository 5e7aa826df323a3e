#include "qt/LineStore.qt.h"

#include <algorithm>

namespace cps::gui {

namespace {

// Characters per block: 128 KiB, which the allocator maps as pages of their
// own, so a block given back returns its memory to the system.
constexpr std::uint32_t kBlockChars = 64 * 1024;

}  // namespace

TLineStore::TLineStore() : FLines{{0, kNoBlock, 0}} {}

Integer TLineStore::LineLength(Integer Index) const
{
    const auto I = static_cast<std::size_t>(Index);
    const std::int64_t End = I + 1 < FLines.size() ? FLines[I + 1].Start - 1 : FLength;
    return static_cast<Integer>(End - FLines[I].Start);
}

std::u16string_view TLineStore::Line(Integer Index) const
{
    const TLine& Line = FLines[static_cast<std::size_t>(Index)];
    if (Line.Block == kNoBlock)
        return {};
    return {BlockOf(Line.Block).Data.get() + Line.Offset, static_cast<std::size_t>(LineLength(Index))};
}

Integer TLineStore::LineAt(Integer Position) const
{
    const std::int64_t At = FBase + std::clamp<Integer>(Position, 0, Length());
    const auto After = std::upper_bound(FLines.begin(), FLines.end(), At,
                                        [](std::int64_t Value, const TLine& Line) { return Value < Line.Start; });
    return static_cast<Integer>(After - FLines.begin()) - 1;
}

TLineStore::TLine TLineStore::Store(std::int64_t Start, std::u16string_view Text)
{
    if (Text.empty())
        return {Start, kNoBlock, 0};
    const auto Size = static_cast<std::uint32_t>(Text.size());
    if (FBlocks.empty() || FBlocks.back().Capacity - FBlocks.back().Used < Size) {
        // A long line gets room to grow in: its end is published again and
        // again, longer, while it arrives.
        TBlock Block;
        Block.Capacity = std::max(kBlockChars, Size + Size / 2);
        Block.Data = std::make_unique_for_overwrite<char16_t[]>(Block.Capacity);
        FBlocks.push_back(std::move(Block));
    }
    TBlock& Block = FBlocks.back();
    std::copy(Text.begin(), Text.end(), Block.Data.get() + Block.Used);
    const TLine Line{Start, FFirstBlock + static_cast<std::uint32_t>(FBlocks.size() - 1), Block.Used};
    Block.Used += Size;
    ++Block.Lines;
    FLongest = std::max(FLongest, static_cast<Integer>(Size));
    return Line;
}

void TLineStore::Release(const TLine& Line)
{
    if (Line.Block == kNoBlock)
        return;
    TBlock& Block = BlockOf(Line.Block);
    if (--Block.Lines > 0)
        return;
    if (&Block == &FBlocks.back()) {
        // The last block is filled again from its start.
        Block.Used = 0;
        return;
    }
    Block.Data.reset();
    Block.Capacity = Block.Used = 0;
}

void TLineStore::FreeLeadingBlocks()
{
    while (FBlocks.size() > 1 && FBlocks.front().Lines == 0) {
        FBlocks.pop_front();
        ++FFirstBlock;
    }
}

bool TLineStore::RewriteInPlace(Integer Index, Integer From, std::u16string_view Text)
{
    const TLine& Line = FLines[static_cast<std::size_t>(Index)];
    if (Line.Block == kNoBlock)
        return false;
    TBlock& Block = BlockOf(Line.Block);
    const auto Length = static_cast<std::uint32_t>(LineLength(Index));
    const auto NewEnd = Line.Offset + static_cast<std::uint32_t>(From) + static_cast<std::uint32_t>(Text.size());
    if (Line.Offset + Length != Block.Used || NewEnd > Block.Capacity)
        return false;
    std::copy(Text.begin(), Text.end(), Block.Data.get() + Line.Offset + From);
    Block.Used = NewEnd;
    FLongest = std::max(FLongest, static_cast<Integer>(NewEnd - Line.Offset));
    return true;
}

void TLineStore::Replace(Integer Start, Integer Count, std::u16string_view Text)
{
    Start = std::clamp<Integer>(Start, 0, Length());
    Count = std::clamp<Integer>(Count, 0, Length() - Start);
    const Integer First = LineAt(Start);
    const Integer Last = LineAt(Start + Count);
    const Integer Head = Start - LineStart(First);
    const Integer TailFrom = Start + Count - LineStart(Last);
    const std::u16string_view Tail = Line(Last).substr(static_cast<std::size_t>(TailFrom));
    const std::int64_t Delta = static_cast<std::int64_t>(Text.size()) - Count;
    const auto Shift = [&](std::size_t From) {
        for (std::size_t I = From; I < FLines.size(); ++I)
            FLines[I].Start += Delta;
        FLength += Delta;
    };

    if (Text.empty() && First == 0 && Head == 0 && TailFrom == 0 && Last > 0) {
        // The oldest lines go.
        DeleteFirstLines(Last);
        return;
    }
    const bool OneLine = First == Last && Text.find(u'\n') == std::u16string_view::npos;
    if (OneLine && (Delta != 0 || Count > 0)) {
        // The common change: a line published again, longer.
        const String End = String(Text) + String(Tail);
        if (RewriteInPlace(First, Head, End)) {
            Shift(static_cast<std::size_t>(First) + 1);
            return;
        }
    } else if (Count == 0 && Text.empty()) {
        return;
    }

    // The lines First..Last become the pieces of Merged between its breaks.
    String Merged;
    Merged.reserve(static_cast<std::size_t>(Head) + Text.size() + Tail.size());
    Merged.append(Line(First).substr(0, static_cast<std::size_t>(Head)));
    Merged.append(Text);
    Merged.append(Tail);
    const std::size_t FirstBreak = Text.find(u'\n');
    const std::size_t LastBreak = Text.rfind(u'\n');
    std::vector<TLine> New;
    std::int64_t At = FLines[static_cast<std::size_t>(First)].Start;
    for (std::size_t Piece = 0;;) {
        const std::size_t Break = Merged.find(u'\n', Piece);
        const std::size_t End = Break == String::npos ? Merged.size() : Break;
        const std::u16string_view Characters = std::u16string_view(Merged).substr(Piece, End - Piece);
        const TLine& Old = FLines[static_cast<std::size_t>(Piece == 0 ? First : Last)];
        // What stays of the first and of the last line where it is.
        if (Piece == 0 && FirstBreak != std::u16string_view::npos && Old.Block != kNoBlock && Head > 0) {
            New.push_back({At, Old.Block, Old.Offset});
            ++BlockOf(Old.Block).Lines;
        } else if (Break == String::npos && LastBreak != std::u16string_view::npos && Old.Block != kNoBlock &&
                   !Tail.empty()) {
            New.push_back({At, Old.Block, Old.Offset + static_cast<std::uint32_t>(TailFrom)});
            ++BlockOf(Old.Block).Lines;
        } else {
            New.push_back(Store(At, Characters));
        }
        At += static_cast<std::int64_t>(Characters.size()) + 1;
        if (Break == String::npos)
            break;
        Piece = Break + 1;
    }
    for (Integer I = First; I <= Last; ++I)
        Release(FLines[static_cast<std::size_t>(I)]);
    const auto Begin = FLines.begin() + First;
    const auto Replaced = static_cast<std::size_t>(Last - First + 1);
    if (New.size() == Replaced) {
        std::copy(New.begin(), New.end(), Begin);
    } else {
        FLines.erase(Begin, Begin + static_cast<std::ptrdiff_t>(Replaced));
        FLines.insert(FLines.begin() + First, New.begin(), New.end());
    }
    Shift(static_cast<std::size_t>(First) + New.size());
    FreeLeadingBlocks();
}

void TLineStore::DeleteFirstLines(Integer Count)
{
    Count = std::clamp<Integer>(Count, 0, LineCount() - 1);
    if (Count == 0)
        return;
    for (Integer I = 0; I < Count; ++I)
        Release(FLines[static_cast<std::size_t>(I)]);
    FLines.erase(FLines.begin(), FLines.begin() + Count);
    FBase = FLines.front().Start;
    FreeLeadingBlocks();
}

String TLineStore::Range(Integer Start, Integer Count) const
{
    Start = std::clamp<Integer>(Start, 0, Length());
    Count = std::clamp<Integer>(Count, 0, Length() - Start);
    String Result;
    Result.reserve(static_cast<std::size_t>(Count));
    const Integer End = Start + Count;
    for (Integer Index = LineAt(Start); Index < LineCount() && LineStart(Index) < End; ++Index) {
        const Integer LineBegin = LineStart(Index);
        const Integer From = std::max(Start, LineBegin) - LineBegin;
        const Integer Until = std::min(End, LineBegin + LineLength(Index)) - LineBegin;
        if (Until > From)
            Result.append(Line(Index).substr(static_cast<std::size_t>(From), static_cast<std::size_t>(Until - From)));
        if (LineBegin + LineLength(Index) < End)
            Result += u'\n';
    }
    return Result;
}

}  // namespace cps::gui

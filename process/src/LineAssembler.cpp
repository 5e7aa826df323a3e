#include "LineAssembler.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace cps {

namespace {

// The bytes the scan acts on; everything else is text.
constexpr bool IsControl(unsigned char Byte)
{
    return Byte == 0x00 || Byte == 0x07 || Byte == 0x08 || Byte == 0x09 || Byte == 0x0A || Byte == 0x0D;
}

// The offset of the first of the eight bytes at Data that is below 0x0E, 8
// when there is none. The classic test for a byte below n in a word (n <=
// 0x80) sets the top bit of each such byte; a borrow may also set it in a
// more significant byte than one that is, never in a less significant one.
unsigned FirstByteBelow0E(const char* Data)
{
    std::uint64_t Word;
    std::memcpy(&Word, Data, sizeof Word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t Found = (Word - kOnes * 0x0E) & ~Word & (kOnes * 0x80);
    if (Found == 0)
        return 8;
    // Little-endian: the least significant bit set is the first such byte.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(Found)) / 8;
    // Big-endian: a borrow may mark a byte before it, so the bytes are
    // looked at in turn; one of them is below 0x0E.
    unsigned Offset = 0;
    while (static_cast<unsigned char>(Data[Offset]) >= 0x0E)
        ++Offset;
    return Offset;
}

}  // namespace

bool TLineAssembler::Feed(char* Data, std::size_t Count, std::size_t& Position)
{
    if (Position < Count)
        FPublishOwed = true;
    std::size_t RunStart = Position;
    // The bytes fed since the last publish start here.
    std::size_t Unpublished = Position;
    for (std::size_t I = Position; I < Count; ++I) {
        // Plain text is skipped eight bytes at a time, up to the first byte
        // below 0x0E, the highest control byte.
        while (Count - I >= 8) {
            const unsigned Offset = FirstByteBelow0E(Data + I);
            I += Offset;
            if (Offset < 8)
                break;
        }
        if (I == Count)
            break;
        const auto Byte = static_cast<unsigned char>(Data[I]);
        if (!IsControl(Byte))
            continue;
        if (Byte == 0x00 || Byte == 0x07) {
            Data[I] = ' ';
            continue;
        }
        FlushRun(Data + RunStart, I - RunStart);
        RunStart = I + 1;
        switch (Byte) {
        case 0x08:
            Backspace();
            break;
        case 0x09:
            PutTab();
            break;
        case 0x0A:
            // Moved on first: if the sink raises, the scan resumes behind the LF.
            Position = I + 1;
            Unpublished = I + 1;
            if (!EmitLine(true))
                return false;
            break;
        default:  // 0x0D
            CarriageReturn();
            break;
        }
    }
    FlushRun(Data + RunStart, Count - RunStart);
    FFedSincePublish += Count - Unpublished;
    Position = Count;
    return true;
}

bool TLineAssembler::EmitLine(bool LineEnded)
{
    // After an LF the new line is owed a publish (the placeholder).
    FPublishOwed = LineEnded;
    FFedSincePublish = 0;
    const unsigned Stops = FStops;
    try {
        FSink.LinePublished(FLine.View(), FStartsOnNewLine);
    } catch (...) {
        // A sink that raises has still been given the line: the state moves
        // on as if it had returned, so the next line neither repeats nor
        // extends it. One that stopped the assembler leaves the new state
        // alone.
        if (FStops == Stops)
            Delivered(LineEnded);
        throw;
    }
    if (FStops != Stops)
        return false;
    Delivered(LineEnded);
    return true;
}

void TLineAssembler::Delivered(bool LineEnded)
{
    if (LineEnded) {
        FLine.Truncate(0);
        FCursor = 0;
        FSink.LineEnded();
    }
    FStartsOnNewLine = LineEnded;
}

void TLineAssembler::Reset()
{
    Stop();
    Restart();
}

void TLineAssembler::Restart()
{
    FSink.LineChanging(0);
    FLine.Truncate(0);
    FCursor = 0;
    FStartsOnNewLine = true;
    FPublishOwed = false;
    FFedSincePublish = 0;
}

void TLineAssembler::FlushRun(const char* Run, std::size_t Count)
{
    if (Count == 0)
        return;
    FPublishOwed = true;
    FSink.LineChanging(FCursor);
    Grow(FCursor + Count);
    FLine.Write(FCursor, Run, Count);
    FCursor += Count;
}

void TLineAssembler::Grow(std::size_t Size)
{
    if (Size <= FLine.Capacity())
        return;
    // Doubled, and said beforehand.
    const std::size_t Room = std::max(Size, 2 * FLine.Capacity());
    FSink.LineMoving(FLine.Size(), Room);
    FLine.Reserve(Room);
}

void TLineAssembler::PutTab()
{
    static constexpr char kTab[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    FlushRun(kTab, sizeof kTab);
}

void TLineAssembler::Replace(std::size_t Offset, std::size_t Length, const char* Run, std::size_t Count)
{
    FPublishOwed = true;
    FSink.LineChanging(Offset);
    Grow(FLine.Size() - Length + Count);
    FLine.Replace(Offset, Length, Run, Count);
    FCursor = Offset + Count;
}

void TLineAssembler::Backspace()
{
    if (FCursor > 0)
        --FCursor;
}

void TLineAssembler::CarriageReturn() { FCursor = 0; }

void TLineAssembler::MoveCursor(std::size_t Offset) { FCursor = std::min(Offset, FLine.Size()); }

void TLineAssembler::EraseToEnd()
{
    if (FCursor == FLine.Size())
        return;
    FSink.LineChanging(FCursor);
    FLine.Truncate(FCursor);
    FPublishOwed = true;
}

}  // namespace cps

#include "LineDecoder.h"

#include <algorithm>

#include <platform/Text.h>

namespace cps {

namespace {

// True when a character of the ANSI code page surely ends before byte End of
// Line, whatever follows. A byte below 0x80 is never the first byte of a
// longer character in UTF-8 or a double-byte code page; one below 0x40 is
// never a trail byte either, and after another byte below 0x80 it cannot be
// one.
bool EndsCharacter(std::string_view Line, std::size_t End)
{
    const auto Last = static_cast<unsigned char>(Line[End - 1]);
    if (Last < 0x40)
        return true;
    return Last < 0x80 && (End == 1 || static_cast<unsigned char>(Line[End - 2]) < 0x80);
}

// Room for decoded text that a finished line leaves to the next one; a line
// longer than this counts as long.
constexpr std::size_t kKeptLineCapacity = 65536;

}  // namespace

const String& TLineDecoder::Decode(std::string_view Line)
{
    const std::size_t Size = Line.size();
    std::size_t Boundary = Size;
    while (Boundary > FStableBytes && !EndsCharacter(Line, Boundary))
        --Boundary;
    // The text never has more units than the line has bytes. A long text is
    // not grown by copying: it is decoded again into room for as many units
    // as the line's block has bytes, so that it never exists twice at once.
    // That happens once each time the bytes double, so the work stays linear.
    if (Size > kKeptLineCapacity && FStableChars + (Size - FStableBytes) > FText.capacity()) {
        FText = String();
        FText.reserve(std::max(FLineRoom, Size));
        FStableBytes = 0;
        FStableChars = 0;
    }
    // Decoded in place: FText keeps its capacity from line to line.
    FUnchanged = FStableChars;
    FText.resize(FStableChars);
    if (Boundary > FStableBytes) {
        AppendAnsiToString(FText, Line.data() + FStableBytes, Boundary - FStableBytes);
        FStableBytes = Boundary;
        FStableChars = FText.size();
    }
    if (Size > Boundary)
        AppendAnsiToString(FText, Line.data() + Boundary, Size - Boundary);
    return FText;
}

void TLineDecoder::Rewrite(std::size_t Offset)
{
    if (Offset < FStableBytes) {
        FStableBytes = 0;
        FStableChars = 0;
    }
}

void TLineDecoder::LineMoves(std::size_t Size, std::size_t Room)
{
    FLineRoom = Room;
    if (Size > kKeptLineCapacity) {
        FText = String();
        FStableBytes = 0;
        FStableChars = 0;
    }
}

void TLineDecoder::Reset()
{
    FStableBytes = 0;
    FStableChars = 0;
    if (FText.capacity() > kKeptLineCapacity)
        FText = String();
}

}  // namespace cps

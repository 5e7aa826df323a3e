// The text of the line being assembled, decoded from the ANSI code page.
#pragma once

#include <cstddef>
#include <string_view>

#include <platform/Types.h>

namespace cps {

// A line is published again and again while it grows; its first bytes that
// end at a character boundary and have not been written since the last
// decode are not decoded again, so a line that only grows is decoded once.
class TLineDecoder {
public:
    // The text of Line. Its first bytes are taken to be those of the last
    // call unless Rewrite said otherwise.
    const String& Decode(std::string_view Line);
    // How many units at the start of the text of the last Decode are those
    // of the Decode before it, unchanged.
    std::size_t Unchanged() const { return FUnchanged; }
    // The bytes of the line from Offset on are about to be overwritten.
    void Rewrite(std::size_t Offset);
    // The line's Size bytes are about to move to a block of Room bytes. The
    // text of a long line is let go first and decoded again by the next
    // Decode, so that the text and both blocks of bytes are never held at
    // once.
    void LineMoves(std::size_t Size, std::size_t Room);
    // A new line starts. The text keeps its room for it, unless an unusually
    // long line made it large.
    void Reset();

private:
    // FText's first FStableChars units are the decoding of the line's first
    // FStableBytes bytes.
    String FText;
    std::size_t FStableBytes = 0;
    std::size_t FStableChars = 0;
    std::size_t FUnchanged = 0;
    // The size of the line's block, as LineMoves last said.
    std::size_t FLineRoom = 0;
};

}  // namespace cps

// What the fuzz targets over the line assembly share: the readers' owner of
// the tests (its window is never needed), the check that aborts on a broken invariant, the input's layout
// (cut sizes, then the stream) and the walk over the stream in those cuts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <platform/Text.h>

#include <process/ConsoleTypes.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "tests/process/reader_line_model.h"
#include "tests/support/ReaderOwner.h"

namespace fuzz {

using namespace cps;

using testsupport::TTestReaderOwner;

inline void Check(bool Condition, const char* What)
{
    if (!Condition) {
        std::fprintf(stderr, "invariant broken: %s\n", What);
        std::abort();
    }
}

struct TCutInput {
    std::vector<std::size_t> Cuts;  // chunk sizes, used in turn
    std::string Stream;
};

// The first byte says how many cut sizes follow (1..8), each 1..255 bytes (0:
// a whole piece of the read size); the rest is the stream. False when Data is
// too short for that.
inline bool ReadCutInput(const std::uint8_t* Data, std::size_t Size, TCutInput& Input)
{
    if (Size < 2)
        return false;
    const std::size_t CutCount = 1 + Data[0] % 8;
    if (Size < 1 + CutCount)
        return false;
    for (std::size_t I = 0; I < CutCount; ++I)
        Input.Cuts.push_back(Data[1 + I] == 0 ? CPS_BUFFER_SIZE : Data[1 + I]);
    Input.Stream.assign(reinterpret_cast<const char*>(Data) + 1 + CutCount, Size - 1 - CutCount);
    return true;
}

// Calls Piece(Chunk) for each chunk of Stream, cut to the sizes Cuts gives in
// turn (none: one piece); Piece may change the chunk's bytes.
template <class TPiece>
void ForEachCut(const std::string& Stream, const std::vector<std::size_t>& Cuts, TPiece Piece)
{
    std::string Chunk;
    for (std::size_t At = 0, Next = 0; At < Stream.size(); ++Next) {
        const std::size_t Count = Cuts.empty() ? Stream.size() : std::min(Cuts[Next % Cuts.size()], Stream.size() - At);
        Chunk.assign(Stream, At, Count);
        Piece(Chunk);
        At += Count;
    }
}

// One OnRead call applied to Lines, once S is checked to be Assembler's whole
// current line decoded.
inline void ApplyRead(std::vector<String>& Lines, const TLineAssembler& Assembler, const String& S,
                      bool StartsOnNewLine)
{
    const std::string_view Line = Assembler.Line();
    Check(S == AnsiToString(Line.data(), Line.size()), "OnRead publishes the whole current line");
    reader_test::ApplyReadCall(Lines, S, StartsOnNewLine);
}

using reader_test::ListEntries;

}  // namespace fuzz

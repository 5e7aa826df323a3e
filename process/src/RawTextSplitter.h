// The raw text of a byte stream that arrives in pieces: each piece up to its
// last complete character of the ANSI code page, so that a character split
// between two pieces goes whole with the second.
#pragma once

#include <cstddef>
#include <string_view>

#include <platform/Types.h>

namespace cps {

class TRawTextSplitter {
public:
    // The bytes left over from the piece before, then those of Data up to
    // its last complete character; valid until the next call. The bytes
    // after that character wait for the next piece.
    std::string_view Split(const char* Data, std::size_t Count);
    // The bytes still waiting for the rest of their character (the stream
    // has ended), valid until the next call; empty when none wait.
    std::string_view Rest();
    // Forgets the bytes waiting.
    void Clear() { FTail.clear(); }

private:
    // The start of a character that the last piece did not complete.
    AnsiString FTail;
    // The bytes handed out last, when they are not the caller's own.
    AnsiString FJoined;
};

}  // namespace cps

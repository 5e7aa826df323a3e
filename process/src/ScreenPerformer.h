// Terminal mode's screen view: the performer of the terminal parser that
// applies a full-screen program's output to a TTerminalScreen, as xterm
// reads it. What every view shares (the answers to the program's queries,
// the key modes, the title) is TTerminalViews' (TerminalViews.h); this
// class only draws.
#pragma once

#include "TerminalParser.h"
#include "TerminalScreen.h"

namespace cps {

// How many cells a character takes: 1, 2 (wide), 0 (a combining mark).
using TCharacterWidth = int (*)(char32_t Char);

class TScreenPerformer final : public TTerminalPerformer {
public:
    TScreenPerformer(TTerminalScreen& Screen, TCharacterWidth Width) : FScreen(Screen), FWidth(Width) {}
    TScreenPerformer(const TScreenPerformer&) = delete;
    TScreenPerformer& operator=(const TScreenPerformer&) = delete;

    // A new stream, or the screen starts again: what REP would repeat goes.
    void Reset() { FLast = 0; }

    bool Print(std::string_view Text) override;
    bool Execute(unsigned char Control) override;
    bool CsiDispatch(const TTerminalSequence& Sequence) override;
    bool EscDispatch(const TTerminalSequence& Sequence) override;
    bool OscDispatch(std::string_view Data) override;

private:
    void Put(char32_t Char, int Width) { FScreen.Put(Char, Width); }
    void SetModes(const TTerminalSequence& Sequence, bool On);

    TTerminalScreen& FScreen;
    TCharacterWidth FWidth;
    // The character printed last, for REP (CSI b); 0 after anything else.
    char32_t FLast = 0;
};

}  // namespace cps

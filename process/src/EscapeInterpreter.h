// The escape sequences of a child on a terminal, read the way a line
// terminal can: ECMA-48 control sequences (CSI), operating system commands
// (OSC, ended by BEL or ST), the other control strings (DCS, SOS, PM, APC),
// the two-byte ESC forms, and the C1 controls that UTF-8 carries (C2 80 to
// C2 9F). Bytes in, text and line edits out; no threads, no line state.
#pragma once

#include <cstddef>
#include <cstdint>

#include <platform/Types.h>

namespace cps {

// What comes out, in the order of the bytes.
class TTerminalActions {
public:
    // Bytes that are no part of a sequence, to be assembled as in pipe mode
    // (CR, LF, BS and TAB among them); they may be changed in place. A
    // character may be split between two calls. Done follows the bytes
    // taken, so that after an exception the stream resumes behind them.
    // False: the consumer has ended the work (the stream stops there).
    virtual bool Text(char* Data, std::size_t Size, std::size_t& Done) = 0;
    // Erase in line: 0 from the cursor to the end, 1 from the start to the
    // cursor (both included), 2 all of it; the cursor stays.
    virtual void EraseInLine(int Mode) = 0;
    // The cursor moves Count columns to the right (ahead of the line's end
    // too: the gap fills with blanks when text comes), to the left (not
    // before the start), or to column Column (0 = the first).
    virtual void CursorForward(Cardinal Count) = 0;
    virtual void CursorBack(Cardinal Count) = 0;
    virtual void CursorToColumn(Cardinal Column) = 0;
    // The screen was cleared (erase in display, a reset): the output so far
    // goes, as `cls` does it, and the next text starts a new first line.
    // False as Text.
    virtual bool ClearOutput() = 0;
    // A window title (OSC 0 or 2), as UTF-8. False as Text.
    virtual bool Title(const char* Data, std::size_t Size) = 0;

protected:
    ~TTerminalActions() = default;
};

class TEscapeInterpreter {
public:
    // The most bytes a sequence may take, introducer included; one that has
    // not ended within it is dropped, and what follows is text again. A
    // control string (a title) may be longer than a control sequence.
    static constexpr std::size_t kMaxSequence = 256;
    static constexpr std::size_t kMaxControlString = 4096;

    // Reads the bytes of Data from Position to Size; Position follows, so
    // that after an exception of Actions the stream resumes behind what was
    // taken. A sequence cut by the end of the bytes is held and finished by
    // the next call. False when Text stopped the stream.
    bool Feed(char* Data, std::size_t Size, std::size_t& Position, TTerminalActions& Actions);
    // The stream has ended: a lead byte held to see what follows (C2) is
    // text after all; a sequence begun is dropped. False as Feed.
    bool End(TTerminalActions& Actions);
    // Forgets a sequence begun (a new stream starts).
    void Reset();

private:
    enum class TState : std::uint8_t {
        Ground,
        Lead,           // C2 seen: a C1 control or a character
        Escape,         // ESC seen
        EscapeForm,     // ESC and intermediates: a two-byte form's final
        Csi,            // parameters, intermediates, final
        ControlString,  // OSC, DCS, SOS, PM, APC up to its terminator
        StringEscape,   // ESC inside a control string: ST or a new sequence
        StringLead,     // C2 inside a control string: C1 ST or content
    };

    // Reads one byte outside a text run; false as Feed.
    bool Step(unsigned char Byte, TTerminalActions& Actions);
    bool SingleText(unsigned char Byte, TTerminalActions& Actions);
    void BeginEscape();
    void StartControlString(unsigned char Kind);
    void StartCsi();
    void Finish();
    // A byte that is no part of the sequence begun: ESC starts a new one,
    // CAN and SUB cancel it, DEL is ignored, anything else abandons it and
    // is read again. False as Feed.
    bool Interrupt(unsigned char Byte, TTerminalActions& Actions);
    bool FinishCsi(unsigned char Final, TTerminalActions& Actions);
    bool FinishControlString(TTerminalActions& Actions);
    // Counts a byte of the sequence; false (and back to text) past the bound.
    bool Count(std::size_t Bound);
    void C1(unsigned char Code);

    TState FState = TState::Ground;
    std::size_t FLength = 0;  // bytes of the sequence so far
    // CSI: its parameters as read, whether it is private ('<' to '?' first)
    // or has intermediates, which no line edit has.
    static constexpr int kMaxParameters = 4;
    Cardinal FParameters[kMaxParameters] = {};
    int FParameterCount = 0;
    bool FPrivate = false;
    bool FIntermediate = false;
    // The control string's introducer (']' for OSC), the OSC's number (-1
    // while none has come, -2 when it has none) and, once its ';' has come,
    // its text.
    unsigned char FStringKind = 0;
    Integer FOscNumber = -1;
    bool FOscText = false;
    char FTitle[kMaxControlString];
    std::size_t FTitleSize = 0;
    // The cursor went home (CSI H with no row and column) and nothing came
    // since: an erase below it clears the whole screen.
    bool FCursorHome = false;
};

}  // namespace cps

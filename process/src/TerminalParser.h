// The output a program writes to its terminal, read as a terminal reads it:
// the DEC/ANSI parser's state machine, with what each piece means left to a
// performer it calls. The parser only splits the stream; a line view and a
// screen model are two performers of the same parser, so they read every
// stream the same way.
//
// The states: ground (text), escape, escape intermediate, CSI entry, param,
// intermediate and ignore, OSC string, DCS entry, param, intermediate,
// passthrough and ignore, and the SOS/PM/APC string. The input is UTF-8:
//  - C0 controls are executed from any state but the control strings (in
//    the middle of a CSI they act and the sequence goes on); inside a DCS's
//    data they are its data, inside the other strings they are ignored. BEL
//    also ends an OSC.
//  - CAN and SUB cancel the sequence begun (and are executed); ESC starts a
//    new one from any state; DEL is ignored everywhere.
//  - The C1 controls arrive as UTF-8 (C2 80 to C2 9F) and act as their
//    two-byte ESC forms: C2 9B is CSI, C2 9C is ST, C2 85 is ESC E (NEL).
//  - Any other byte of 0x80 and above in an escape or CSI is no part of a
//    sequence: the sequence is abandoned and the byte is text again.
//  - A sequence longer than its bound is read to its final byte (or its
//    string's end) and then ignored, however long it is: the memory held
//    stays bounded whatever the input.
// A piece may end anywhere, inside a sequence or a character: the parser
// carries its state to the next piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <platform/Types.h>

namespace cps {

// A control sequence, or the header of a DCS, or the intermediates and final
// of an escape sequence, as they came.
struct TTerminalSequence {
    static constexpr int kMaxParameters = 32;
    static constexpr int kMaxIntermediates = 2;
    static constexpr Cardinal kMaxValue = 65535;

    // The parameters in order, sub-parameters among them (each value at most
    // kMaxValue); 0 where one was left out, so "CSI ;5H" has 0 and 5. Past
    // kMaxParameters the rest are dropped.
    std::uint16_t Parameters[kMaxParameters] = {};
    int ParameterCount = 0;
    // Bit I: parameter I came after ':', a sub-parameter of the one before
    // it ("38:2:1:2:3").
    std::uint32_t SubParameters = 0;
    // The private marker the parameters began with ('<', '=', '>', '?'), or 0.
    char Private = 0;
    char Intermediates[kMaxIntermediates] = {};
    int IntermediateCount = 0;
    char Final = 0;

    // Parameter Index, or Default where it is missing or 0 (the usual
    // reading of a count or a position).
    Cardinal Parameter(int Index, Cardinal Default) const
    {
        return Index < ParameterCount && Parameters[Index] != 0 ? Parameters[Index] : Default;
    }
    bool IsSubParameter(int Index) const { return Index < ParameterCount && (SubParameters >> Index & 1) != 0; }
    std::string_view IntermediateText() const
    {
        return {Intermediates, static_cast<std::size_t>(IntermediateCount)};
    }
};

// What the stream means, called in the order of its bytes. Each call returns
// false when the performer has ended the work (the owner abandoned the run):
// the parser's Feed then returns false at once, the byte that led to the
// call counted as read.
class TTerminalPerformer {
public:
    // Text: whole UTF-8 characters, or single bytes that start no valid
    // character; never a control (C0, DEL, C1). Valid during the call only.
    // Consecutive characters come in one call or several, as the pieces
    // cut them; utf8::Next (Utf8.h) steps through them.
    virtual bool Print(std::string_view Text) = 0;
    // A C0 control (0x00 to 0x1F but ESC), CAN and SUB included.
    virtual bool Execute(unsigned char Control) = 0;
    // A control sequence: ESC [ or CSI, parameters, intermediates, final.
    virtual bool CsiDispatch(const TTerminalSequence& Sequence) = 0;
    // ESC, intermediates, a final of 0x30 to 0x7E (Sequence has no
    // parameters); also a C1 control that starts no string or sequence, as
    // its ESC form (IND is ESC D, NEL ESC E, HTS ESC H, RI ESC M). An ST that
    // ends no string comes as ESC '\'.
    virtual bool EscDispatch(const TTerminalSequence& Sequence) = 0;
    // An operating system command, ended by BEL or ST: its bytes between
    // "ESC ]" and the end, as they came ("0;title"). One longer than
    // TTerminalParser::kMaxString is ignored.
    virtual bool OscDispatch(std::string_view Data) = 0;
    // A device control string: its header (parameters, intermediates,
    // final), then its data in one or more pieces (C0 controls among them),
    // then its end: unhook follows every hook, also when the string is cut
    // off by CAN, SUB, ESC or the end of the stream. By default ignored.
    virtual bool DcsHook(const TTerminalSequence& Sequence);
    virtual bool DcsPut(std::string_view Data);
    virtual bool DcsUnhook();

protected:
    ~TTerminalPerformer() = default;
};

class TTerminalParser {
public:
    // The most bytes an escape or control sequence may take, introducer
    // included, and the most an OSC's text may hold; past them it is ignored.
    static constexpr std::size_t kMaxSequence = 256;
    static constexpr std::size_t kMaxString = 4096;

    // Reads the bytes of Data from Position to Size; Position follows, so
    // that after an exception of the performer the stream resumes behind
    // the byte that led to the call. False when the performer ended the work.
    bool Feed(const char* Data, std::size_t Size, std::size_t& Position, TTerminalPerformer& Performer);
    // The stream has ended: the start of a character held for its rest is
    // printed as it is, a sequence begun is dropped (a DCS unhooked). False
    // as Feed.
    bool End(TTerminalPerformer& Performer);
    // Forgets the state (a new stream starts).
    void Reset();

private:
    enum class TState : std::uint8_t {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        OscString,
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        SosPmApcString,
    };
    // What a byte did.
    enum class TStep : std::uint8_t { Next, Stop, ReadAgain };
    // The states in which a control sequence's header and a DCS's header
    // are read: the two follow one grammar.
    struct THeaderStates {
        TState Entry, Param, Intermediate, Ignore;
    };
    static constexpr THeaderStates kCsiHeader{TState::CsiEntry, TState::CsiParam, TState::CsiIntermediate,
                                              TState::CsiIgnore};
    static constexpr THeaderStates kDcsHeader{TState::DcsEntry, TState::DcsParam, TState::DcsIntermediate,
                                              TState::DcsIgnore};

    // One byte outside a text, string or data run.
    TStep Step(unsigned char Byte, TTerminalPerformer& Performer);
    TStep StepGround(unsigned char Byte, TTerminalPerformer& Performer);
    TStep StepEscape(unsigned char Byte, TTerminalPerformer& Performer);
    TStep StepCsi(unsigned char Byte, TTerminalPerformer& Performer);
    TStep StepDcsHeader(unsigned char Byte, TTerminalPerformer& Performer);
    // A parameter, private marker or intermediate of a header read in
    // States (one out of place spoils the sequence); false for a final byte.
    bool Header(unsigned char Byte, const THeaderStates& States);
    TStep StepString(unsigned char Byte, TTerminalPerformer& Performer);
    // The C1 control 0x80 + Code's low bits, from any state.
    TStep C1(unsigned char Code, TTerminalPerformer& Performer);
    // The byte after a C2 lead seen in a sequence or string.
    TStep AfterLead(unsigned char Byte, TTerminalPerformer& Performer);
    // Completes the character held from the last piece with the bytes at
    // Position: printed once whole, or as it is when they do not complete it.
    bool CompleteHeld(const char* Data, std::size_t Size, std::size_t& Position, TTerminalPerformer& Performer);
    // Leaves a control string as the stream goes elsewhere: a DCS is
    // unhooked; Terminated: the string ended (ST, BEL) and an OSC is
    // dispatched.
    bool LeaveString(bool Terminated, TTerminalPerformer& Performer);
    void Enter(TState State);
    void Collect(unsigned char Byte);
    void Parameter(unsigned char Byte);
    // Counts a byte of a sequence's header; false past kMaxSequence.
    bool Count();
    bool IsString() const;

    TState FState = TState::Ground;
    TTerminalSequence FSequence;
    // Bytes of the sequence so far, and whether it is to be ignored at its
    // end (too long, too many intermediates).
    std::size_t FLength = 0;
    bool FIgnore = false;
    // Whether a digit or a separator has come, and which parameter is read.
    bool FParameterStarted = false;
    int FParameterIndex = 0;
    // A C2 byte inside a sequence or string, waiting for the byte that
    // tells a C1 control from a character.
    bool FLead = false;
    // ESC inside a control string: the ST's first byte, or a new sequence.
    bool FStringEscape = false;
    // The start of a character cut by the end of a piece (ground).
    char FHeld[4] = {};
    std::size_t FHeldSize = 0;
    // The OSC's bytes; too many of them and it is ignored.
    char FString[kMaxString];
    std::size_t FStringSize = 0;
    bool FStringOverflow = false;
};

}  // namespace cps

#include "TerminalParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <platform/Utf8Step.h>


namespace cps {

namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kLead = 0xC2;  // UTF-8 of U+0080 to U+00BF, the C1 controls among them
constexpr unsigned char kSt = 0x9C;

constexpr unsigned char Byte(char C) { return static_cast<unsigned char>(C); }

// Whether the eight bytes at Data are all printable ASCII (0x20 to 0x7E), the
// bulk of most output: the classic tests for a byte below 0x20 and for one
// of 0x7F and above, which may find one where there is none (then the bytes
// are looked at one by one) but never miss one.
bool PrintableWord(const char* Data)
{
    std::uint64_t Word;
    std::memcpy(&Word, Data, sizeof Word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = kOnes * 0x80;
    const std::uint64_t Below = (Word - kOnes * 0x20) & ~Word & kHigh;
    const std::uint64_t Above = (Word | (Word + kOnes)) & kHigh;
    return (Below | Above) == 0;
}
// The bytes that end a run of text: the C0 controls, DEL, and a C2 lead
// that may start a C1 control.
constexpr bool EndsText(unsigned char B) { return B < 0x20 || B == kDel || B == kLead; }
constexpr bool IsC1Second(unsigned char B) { return B >= 0x80 && B <= 0x9F; }
constexpr bool IsIntermediate(unsigned char B) { return B >= 0x20 && B <= 0x2F; }
constexpr bool IsParameter(unsigned char B) { return (B >= '0' && B <= '9') || B == ':' || B == ';'; }
constexpr bool IsPrivateMarker(unsigned char B) { return B >= 0x3C && B <= 0x3F; }
constexpr bool IsFinal(unsigned char B) { return B >= 0x40 && B <= 0x7E; }
// A control string's content: everything but the controls that end or
// break it, and a C2 lead (ST may follow).
constexpr bool IsStringContent(unsigned char B) { return B >= 0x20 && B != kDel && B != kLead; }
// A DCS's data, run by run: its C0 controls count, ESC, CAN and SUB end it.
constexpr bool IsDcsData(unsigned char B)
{
    return B != kEsc && B != kCan && B != kSub && B != kDel && B != kLead;
}

// Where the text that starts at Position ends: at the next control; a C2
// lead of a character (not of a C1 control) is part of it.
std::size_t TextEnd(const char* Data, std::size_t Position, std::size_t Size)
{
    std::size_t End = Position;
    while (End < Size) {
        if (Size - End >= 8 && PrintableWord(Data + End)) {
            End += 8;
            continue;
        }
        const unsigned char B = Byte(Data[End]);
        if (!EndsText(B)) {
            ++End;
        } else if (B == kLead && End + 1 < Size && !IsC1Second(Byte(Data[End + 1]))) {
            End += utf8::IsTrail(Data[End + 1]) ? 2 : 1;
        } else {
            break;
        }
    }
    return End;
}

}  // namespace

bool TTerminalPerformer::DcsHook(const TTerminalSequence&) { return true; }
bool TTerminalPerformer::DcsPut(std::string_view) { return true; }
bool TTerminalPerformer::DcsUnhook() { return true; }

void TTerminalParser::Reset()
{
    FState = TState::Ground;
    FLead = false;
    FStringEscape = false;
    FHeldSize = 0;
}

bool TTerminalParser::End(TTerminalPerformer& Performer)
{
    const std::string_view Held(FHeld, FHeldSize);
    const bool Hooked = FState == TState::DcsPassthrough;
    Reset();
    if (Hooked && !Performer.DcsUnhook())
        return false;
    return Held.empty() || Performer.Print(Held);
}

bool TTerminalParser::Feed(const char* Data, std::size_t Size, std::size_t& Position, TTerminalPerformer& Performer)
{
    while (Position < Size) {
        if (FHeldSize > 0) {
            if (!CompleteHeld(Data, Size, Position, Performer))
                return false;
            continue;
        }
        if (!FLead && !FStringEscape) {
            if (FState == TState::Ground) {
                const std::size_t End = TextEnd(Data, Position, Size);
                if (End > Position) {
                    std::size_t Whole = End;
                    if (End == Size) {
                        // A character cut by the piece's end waits for its rest.
                        FHeldSize = utf8::IncompleteTail(Data + Position, End - Position);
                        Whole -= FHeldSize;
                        std::memcpy(FHeld, Data + Whole, FHeldSize);
                    }
                    const std::string_view Text(Data + Position, Whole - Position);
                    Position = End;
                    if (!Text.empty() && !Performer.Print(Text))
                        return false;
                    continue;
                }
                if (Byte(Data[Position]) == kEsc && Size - Position >= 2 && Data[Position + 1] == '[') {
                    // ESC [, the most common start of a sequence, in one step.
                    Enter(TState::Escape);
                    Enter(TState::CsiEntry);
                    FLength = 1;
                    Position += 2;
                    continue;
                }
            } else if (FState == TState::CsiEntry || FState == TState::CsiParam) {
                // Parameters, the bulk of a control sequence, without a step each.
                std::size_t End = Position;
                const std::size_t Last = std::min(Size, End + (kMaxSequence - std::min(FLength, kMaxSequence)));
                // The parameters stay in registers while their digits and
                // separators come; only the one being read goes back at the end.
                bool Started = FParameterStarted;
                int Index = FParameterIndex;
                Cardinal Value = Started && Index < TTerminalSequence::kMaxParameters ? FSequence.Parameters[Index] : 0;
                while (End < Last) {
                    const unsigned char B = Byte(Data[End]);
                    if ((B < '0' || B > '9') && B != ';')
                        break;
                    if (!Started) {
                        Started = true;
                        Index = 0;
                        FSequence.ParameterCount = 1;
                        Value = 0;
                    }
                    if (B != ';') {
                        Value = std::min<Cardinal>(Value * 10u + (B - '0'), TTerminalSequence::kMaxValue);
                    } else {
                        // Past the last parameter kept, the rest are read and dropped.
                        if (Index < TTerminalSequence::kMaxParameters)
                            FSequence.Parameters[Index] = static_cast<std::uint16_t>(Value);
                        if (++Index < TTerminalSequence::kMaxParameters)
                            FSequence.ParameterCount = Index + 1;
                        Value = 0;
                    }
                    ++End;
                }
                if (Started && Index < TTerminalSequence::kMaxParameters)
                    FSequence.Parameters[Index] = static_cast<std::uint16_t>(Value);
                FParameterStarted = Started;
                FParameterIndex = Index;
                FLength += End - Position;
                if (End != Position)
                    FState = TState::CsiParam;
                Position = End;
                if (Position < Size && IsFinal(Byte(Data[Position])) && FLength < kMaxSequence) {
                    // The final byte right after the parameters.
                    const char Final = Data[Position++];
                    Enter(TState::Ground);
                    if (FIgnore)
                        continue;
                    FSequence.Final = Final;
                    if (!Performer.CsiDispatch(FSequence))
                        return false;
                    continue;
                }
                if (Position == Size)
                    break;
                // Anything else after the parameters takes a step.
            } else if (FState == TState::OscString) {
                const char* const Start = Data + Position;
                const char* const End =
                    std::find_if(Start, Data + Size, [](char C) { return !IsStringContent(Byte(C)); });
                const auto Count = static_cast<std::size_t>(End - Start);
                const std::size_t Room = kMaxString - FStringSize;
                std::memcpy(FString + FStringSize, Start, std::min(Count, Room));
                FStringSize += std::min(Count, Room);
                FStringOverflow = FStringOverflow || Count > Room;
                Position += Count;
                if (Position == Size)
                    break;
            } else if (FState == TState::DcsIgnore || FState == TState::SosPmApcString) {
                const char* const Start = Data + Position;
                Position += static_cast<std::size_t>(
                    std::find_if(Start, Data + Size, [](char C) { return !IsDcsData(Byte(C)); }) - Start);
                if (Position == Size)
                    break;
            } else if (FState == TState::DcsPassthrough) {
                const char* const Start = Data + Position;
                const char* const End = std::find_if(Start, Data + Size, [](char C) { return !IsDcsData(Byte(C)); });
                if (End != Start) {
                    Position += static_cast<std::size_t>(End - Start);
                    if (!Performer.DcsPut(std::string_view(Start, static_cast<std::size_t>(End - Start))))
                        return false;
                    continue;
                }
            }
        }
        // Taken first: after an exception the stream resumes behind it.
        const unsigned char B = Byte(Data[Position++]);
        switch (Step(B, Performer)) {
        case TStep::Next: break;
        case TStep::Stop: return false;
        case TStep::ReadAgain: --Position; break;
        }
    }
    return true;
}

bool TTerminalParser::CompleteHeld(const char* Data, std::size_t Size, std::size_t& Position,
                                   TTerminalPerformer& Performer)
{
    const auto Length = static_cast<std::size_t>(utf8::TrailCount(Byte(FHeld[0])) + 1);
    while (FHeldSize < Length && Position < Size) {
        const char Next = Data[Position];
        if (FHeldSize == 1 && Byte(FHeld[0]) == kLead && IsC1Second(Byte(Next))) {
            ++Position;
            FHeldSize = 0;
            return C1(Byte(Next), Performer) != TStep::Stop;
        }
        if (!utf8::IsTrail(Next))
            break;  // cut short: the bytes held stand for themselves
        if (FHeldSize == 1) {
            // A second byte out of the lead's range ends it as well, as it
            // would in one piece.
            const utf8::TSecondRange Range = utf8::SecondRange(Byte(FHeld[0]));
            if (Byte(Next) < Range.Low || Byte(Next) > Range.High)
                break;
        }
        FHeld[FHeldSize++] = Next;
        ++Position;
    }
    if (FHeldSize < Length && Position == Size)
        return true;  // still incomplete: the next piece may complete it
    const std::string_view Text(FHeld, FHeldSize);
    FHeldSize = 0;
    return Performer.Print(Text);
}

bool TTerminalParser::IsString() const
{
    return FState == TState::OscString || FState == TState::DcsPassthrough || FState == TState::DcsIgnore ||
           FState == TState::SosPmApcString;
}

void TTerminalParser::Enter(TState State)
{
    switch (State) {
    case TState::Escape:
        FLength = 0;
        [[fallthrough]];
    case TState::CsiEntry:
    case TState::DcsEntry:
        // A sequence begins: from ESC, from ESC [ or ESC P, or from its C1.
        // Its parameters are cleared as each one starts.
        FSequence.ParameterCount = 0;
        FSequence.SubParameters = 0;
        FSequence.Private = 0;
        FSequence.IntermediateCount = 0;
        FSequence.Final = 0;
        FIgnore = false;
        FParameterStarted = false;
        break;
    case TState::OscString:
        FStringSize = 0;
        FStringOverflow = false;
        break;
    default:
        break;
    }
    FState = State;
}

bool TTerminalParser::Count() { return ++FLength <= kMaxSequence; }

void TTerminalParser::Collect(unsigned char B)
{
    if (FSequence.IntermediateCount == TTerminalSequence::kMaxIntermediates)
        FIgnore = true;  // more than any sequence has
    else
        FSequence.Intermediates[FSequence.IntermediateCount++] = static_cast<char>(B);
}

void TTerminalParser::Parameter(unsigned char B)
{
    TTerminalSequence& S = FSequence;
    if (!FParameterStarted) {
        FParameterStarted = true;
        FParameterIndex = 0;
        S.ParameterCount = 1;
        S.Parameters[0] = 0;
    }
    // Past the last parameter kept, the rest are read and dropped.
    if (B == ';' || B == ':') {
        if (++FParameterIndex < TTerminalSequence::kMaxParameters) {
            S.ParameterCount = FParameterIndex + 1;
            S.Parameters[FParameterIndex] = 0;
            if (B == ':')
                S.SubParameters |= std::uint32_t{1} << FParameterIndex;
        }
        return;
    }
    if (FParameterIndex >= TTerminalSequence::kMaxParameters)
        return;
    std::uint16_t& Value = S.Parameters[FParameterIndex];
    Value = static_cast<std::uint16_t>(std::min<Cardinal>(Value * 10u + (B - '0'), TTerminalSequence::kMaxValue));
}

TTerminalParser::TStep TTerminalParser::Step(unsigned char B, TTerminalPerformer& Performer)
{
    if (FStringEscape) {
        FStringEscape = false;
        if (B == '\\')
            return LeaveString(true, Performer) ? TStep::Next : TStep::Stop;
        // The string is cut off; the ESC starts what comes next.
        if (!LeaveString(false, Performer))
            return TStep::Stop;
        Enter(TState::Escape);
        return TStep::ReadAgain;
    }
    if (FLead) {
        FLead = false;
        return AfterLead(B, Performer);
    }
    if (B == kEsc) {
        if (IsString())
            FStringEscape = true;
        else
            Enter(TState::Escape);
        return TStep::Next;
    }
    if (B == kCan || B == kSub) {
        if (IsString() && !LeaveString(false, Performer))
            return TStep::Stop;
        Enter(TState::Ground);
        return Performer.Execute(B) ? TStep::Next : TStep::Stop;
    }
    if (B == kDel)
        return TStep::Next;
    if (B == kLead) {
        if (FState == TState::Ground) {
            FHeld[0] = static_cast<char>(B);
            FHeldSize = 1;
        } else {
            FLead = true;
        }
        return TStep::Next;
    }
    if (B >= 0x80 && FState != TState::Ground && !IsString()) {
        // No part of an escape or control sequence: it is abandoned, and
        // the byte is text again.
        Enter(TState::Ground);
        return TStep::ReadAgain;
    }
    switch (FState) {
    case TState::Ground: return StepGround(B, Performer);
    case TState::Escape:
    case TState::EscapeIntermediate: return StepEscape(B, Performer);
    case TState::CsiEntry:
    case TState::CsiParam:
    case TState::CsiIntermediate:
    case TState::CsiIgnore: return StepCsi(B, Performer);
    case TState::DcsEntry:
    case TState::DcsParam:
    case TState::DcsIntermediate: return StepDcsHeader(B, Performer);
    case TState::OscString:
    case TState::DcsPassthrough:
    case TState::DcsIgnore:
    case TState::SosPmApcString: return StepString(B, Performer);
    }
    return TStep::Next;
}

TTerminalParser::TStep TTerminalParser::StepGround(unsigned char B, TTerminalPerformer& Performer)
{
    // Only controls end a run of text (DEL and the C2 lead are taken before).
    return Performer.Execute(B) ? TStep::Next : TStep::Stop;
}

TTerminalParser::TStep TTerminalParser::StepEscape(unsigned char B, TTerminalPerformer& Performer)
{
    if (B < 0x20)
        return Performer.Execute(B) ? TStep::Next : TStep::Stop;
    if (!Count())
        FIgnore = true;
    if (IsIntermediate(B)) {
        Collect(B);
        FState = TState::EscapeIntermediate;
        return TStep::Next;
    }
    if (FState == TState::Escape) {
        switch (B) {
        case '[': Enter(TState::CsiEntry); return TStep::Next;
        case ']': Enter(TState::OscString); return TStep::Next;
        case 'P': Enter(TState::DcsEntry); return TStep::Next;
        case 'X':
        case '^':
        case '_': Enter(TState::SosPmApcString); return TStep::Next;
        default: break;
        }
    }
    Enter(TState::Ground);
    if (FIgnore)
        return TStep::Next;
    FSequence.Final = static_cast<char>(B);
    return Performer.EscDispatch(FSequence) ? TStep::Next : TStep::Stop;
}

bool TTerminalParser::Header(unsigned char B, const THeaderStates& States)
{
    if (IsParameter(B)) {
        if (FState == States.Intermediate) {
            FState = States.Ignore;
        } else {
            Parameter(B);
            FState = States.Param;
        }
    } else if (IsPrivateMarker(B)) {
        if (FState == States.Entry) {
            FSequence.Private = static_cast<char>(B);
            FState = States.Param;
        } else {
            FState = States.Ignore;
        }
    } else if (IsIntermediate(B)) {
        Collect(B);
        FState = States.Intermediate;
    } else {
        return false;
    }
    return true;
}

TTerminalParser::TStep TTerminalParser::StepCsi(unsigned char B, TTerminalPerformer& Performer)
{
    if (B < 0x20)
        return Performer.Execute(B) ? TStep::Next : TStep::Stop;
    if (!Count())
        FState = TState::CsiIgnore;
    if (FState == TState::CsiIgnore) {
        if (IsFinal(B))
            Enter(TState::Ground);
        return TStep::Next;
    }
    if (Header(B, kCsiHeader))
        return TStep::Next;
    Enter(TState::Ground);
    if (FIgnore)
        return TStep::Next;
    FSequence.Final = static_cast<char>(B);
    return Performer.CsiDispatch(FSequence) ? TStep::Next : TStep::Stop;
}

TTerminalParser::TStep TTerminalParser::StepDcsHeader(unsigned char B, TTerminalPerformer& Performer)
{
    if (B < 0x20)
        return TStep::Next;
    if (!Count()) {
        FState = TState::DcsIgnore;
        return TStep::Next;
    }
    if (Header(B, kDcsHeader))
        return TStep::Next;
    if (FIgnore) {
        FState = TState::DcsIgnore;
        return TStep::Next;
    }
    FSequence.Final = static_cast<char>(B);
    FState = TState::DcsPassthrough;
    return Performer.DcsHook(FSequence) ? TStep::Next : TStep::Stop;
}

TTerminalParser::TStep TTerminalParser::StepString(unsigned char B, TTerminalPerformer& Performer)
{
    switch (FState) {
    case TState::OscString:
        if (B == kBel)
            return LeaveString(true, Performer) ? TStep::Next : TStep::Stop;
        if (B >= 0x20) {
            // A byte a run did not take (the one after a C2 that starts no C1).
            if (FStringSize < kMaxString)
                FString[FStringSize++] = static_cast<char>(B);
            else
                FStringOverflow = true;
        }
        return TStep::Next;
    case TState::DcsPassthrough: {
        const char C = static_cast<char>(B);
        return Performer.DcsPut(std::string_view(&C, 1)) ? TStep::Next : TStep::Stop;
    }
    default:
        return TStep::Next;  // ignored up to its end
    }
}

TTerminalParser::TStep TTerminalParser::AfterLead(unsigned char B, TTerminalPerformer& Performer)
{
    if (IsC1Second(B))
        return C1(B, Performer);
    // The C2 began a character.
    switch (FState) {
    case TState::OscString:
        StepString(kLead, Performer);
        return TStep::ReadAgain;
    case TState::DcsPassthrough:
        return StepString(kLead, Performer) == TStep::Stop ? TStep::Stop : TStep::ReadAgain;
    case TState::DcsIgnore:
    case TState::SosPmApcString: return TStep::ReadAgain;
    default:
        // No part of an escape or control sequence: it is abandoned, and the
        // character is text.
        Enter(TState::Ground);
        FHeld[0] = static_cast<char>(kLead);
        FHeldSize = 1;
        return TStep::ReadAgain;
    }
}

TTerminalParser::TStep TTerminalParser::C1(unsigned char Code, TTerminalPerformer& Performer)
{
    if (IsString()) {
        if (!LeaveString(Code == kSt, Performer))
            return TStep::Stop;
        if (Code == kSt)
            return TStep::Next;
    }
    switch (Code) {
    case 0x9B: Enter(TState::Escape); Enter(TState::CsiEntry); break;
    case 0x9D: Enter(TState::Escape); Enter(TState::OscString); break;
    case 0x90: Enter(TState::Escape); Enter(TState::DcsEntry); break;
    case 0x98:
    case 0x9E:
    case 0x9F: Enter(TState::SosPmApcString); break;
    default:
        // The ESC form of the control, ST among them when it ends no string.
        Enter(TState::Escape);
        Enter(TState::Ground);
        FSequence.Final = static_cast<char>(Code - 0x40);
        return Performer.EscDispatch(FSequence) ? TStep::Next : TStep::Stop;
    }
    FLength = 2;
    return TStep::Next;
}

bool TTerminalParser::LeaveString(bool Terminated, TTerminalPerformer& Performer)
{
    const TState State = FState;
    FState = TState::Ground;
    if (State == TState::OscString && Terminated && !FStringOverflow)
        return Performer.OscDispatch(std::string_view(FString, FStringSize));
    if (State == TState::DcsPassthrough)
        return Performer.DcsUnhook();
    return true;
}

}  // namespace cps

#include "EscapeInterpreter.h"

#include <algorithm>

namespace cps {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // UTF-8 of U+0080 to U+00BF
constexpr Cardinal kMaxParameter = 65535;

bool IsIntermediate(unsigned char Byte) { return Byte >= 0x20 && Byte <= 0x2F; }
bool IsParameter(unsigned char Byte) { return Byte >= 0x30 && Byte <= 0x3F; }
bool IsFinal(unsigned char Byte) { return Byte >= 0x40 && Byte <= 0x7E; }
bool IsC1(unsigned char Byte) { return Byte >= 0x80 && Byte <= 0x9F; }

}  // namespace

void TEscapeInterpreter::Reset()
{
    FState = TState::Ground;
    FCursorHome = false;
}

bool TEscapeInterpreter::End(TTerminalActions& Actions)
{
    const bool HeldLead = FState == TState::Lead;
    Reset();
    return !HeldLead || SingleText(kC1Lead, Actions);
}

bool TEscapeInterpreter::Feed(char* Data, std::size_t Size, std::size_t& Position, TTerminalActions& Actions)
{
    while (Position < Size) {
        if (FState == TState::Ground) {
            // Text runs up to the next byte that may start a sequence.
            char* const Start = Data + Position;
            char* const End = std::find_if(Start, Data + Size, [](char C) {
                return static_cast<unsigned char>(C) == kEsc || static_cast<unsigned char>(C) == kC1Lead;
            });
            if (End != Start) {
                FCursorHome = false;
                std::size_t Done = 0;
                bool Going = false;
                try {
                    Going = Actions.Text(Start, static_cast<std::size_t>(End - Start), Done);
                } catch (...) {
                    Position += Done;
                    throw;
                }
                Position += Done;
                if (!Going)
                    return false;
                if (Position == Size)
                    break;
            }
        }
        // Taken first: after an exception the stream resumes behind it, the
        // sequence it ended read.
        const auto Byte = static_cast<unsigned char>(Data[Position++]);
        if (!Step(Byte, Actions))
            return false;
    }
    return true;
}

bool TEscapeInterpreter::SingleText(unsigned char Byte, TTerminalActions& Actions)
{
    FCursorHome = false;
    char Single = static_cast<char>(Byte);
    std::size_t Done = 0;
    return Actions.Text(&Single, 1, Done);
}

void TEscapeInterpreter::Finish() { FState = TState::Ground; }

bool TEscapeInterpreter::Count(std::size_t Bound)
{
    if (++FLength <= Bound)
        return true;
    Finish();
    return false;
}

void TEscapeInterpreter::BeginEscape()
{
    FState = TState::Escape;
    FLength = 1;
}

void TEscapeInterpreter::StartCsi()
{
    FState = TState::Csi;
    std::fill(std::begin(FParameters), std::end(FParameters), 0);
    FParameterCount = 0;
    FPrivate = false;
    FIntermediate = false;
}

void TEscapeInterpreter::StartControlString(unsigned char Kind)
{
    FState = TState::ControlString;
    FStringKind = Kind;
    FOscNumber = Kind == ']' ? -1 : -2;
    FOscText = false;
    FTitleSize = 0;
}

void TEscapeInterpreter::C1(unsigned char Code)
{
    // The C1 control U+00xx in the two bytes C2 xx; those that start no
    // sequence (ST alone among them) have no meaning on a line.
    FLength = 2;
    switch (Code) {
    case 0x9B: StartCsi(); break;
    case 0x9D: StartControlString(']'); break;
    case 0x90: StartControlString('P'); break;
    case 0x98: StartControlString('X'); break;
    case 0x9E: StartControlString('^'); break;
    case 0x9F: StartControlString('_'); break;
    default: Finish(); break;
    }
}

bool TEscapeInterpreter::Step(unsigned char Byte, TTerminalActions& Actions)
{
    switch (FState) {
    case TState::Ground:
        if (Byte == kEsc) {
            BeginEscape();
        } else if (Byte == kC1Lead) {
            FState = TState::Lead;
        } else {
            return SingleText(Byte, Actions);
        }
        return true;

    case TState::Lead:
        if (IsC1(Byte)) {
            C1(Byte);
        } else {
            // A character of Latin-1's upper half: the lead is text.
            Finish();
            return SingleText(kC1Lead, Actions) && Step(Byte, Actions);
        }
        return true;

    case TState::Escape:
        if (!Count(kMaxSequence))
            return Step(Byte, Actions);
        if (Byte == '[') {
            StartCsi();
        } else if (Byte == ']' || Byte == 'P' || Byte == 'X' || Byte == '^' || Byte == '_') {
            StartControlString(Byte);
        } else if (IsIntermediate(Byte)) {
            FState = TState::EscapeForm;
        } else if (Byte >= 0x30 && Byte <= 0x7E) {
            // A two-byte form; of those only the reset changes a line.
            Finish();
            if (Byte == 'c')
                return Actions.ClearOutput();
        } else {
            return Interrupt(Byte, Actions);
        }
        return true;

    case TState::EscapeForm:
        if (!Count(kMaxSequence))
            return Step(Byte, Actions);
        if (Byte >= 0x30 && Byte <= 0x7E)
            Finish();  // a character set designation and the like
        else if (!IsIntermediate(Byte))
            return Interrupt(Byte, Actions);
        return true;

    case TState::Csi:
        if (!Count(kMaxSequence))
            return Step(Byte, Actions);
        if (IsParameter(Byte)) {
            if (FIntermediate) {
                FPrivate = true;  // malformed: read on to the final, then dropped
            } else if (Byte <= '9') {
                if (FParameterCount == 0)
                    FParameterCount = 1;
                if (FParameterCount <= kMaxParameters) {
                    Cardinal& Value = FParameters[FParameterCount - 1];
                    Value = std::min<Cardinal>(Value * 10 + (Byte - '0'), kMaxParameter);
                }
            } else if (Byte == ';') {
                FParameterCount = std::max(FParameterCount, 1) + 1;
            } else {
                // A private marker ('<' to '?') or sub-parameters (':'):
                // nothing a line applies.
                FPrivate = true;
            }
        } else if (IsIntermediate(Byte)) {
            FIntermediate = true;
        } else if (IsFinal(Byte)) {
            Finish();
            return FinishCsi(Byte, Actions);
        } else {
            return Interrupt(Byte, Actions);
        }
        return true;

    case TState::ControlString:
        if (!Count(kMaxControlString))
            return Step(Byte, Actions);
        if (Byte == kBel) {
            Finish();
            return FinishControlString(Actions);
        } else if (Byte == kEsc) {
            FState = TState::StringEscape;
        } else if (Byte == kC1Lead) {
            FState = TState::StringLead;
        } else if (Byte < 0x20) {
            // No control string holds a line break: a stray introducer does
            // not swallow the lines after it.
            return Interrupt(Byte, Actions);
        } else if (FStringKind == ']' && !FOscText) {
            if (Byte >= '0' && Byte <= '9' && FOscNumber != -2)
                FOscNumber = std::min<Integer>((FOscNumber < 0 ? 0 : FOscNumber) * 10 + (Byte - '0'), 1000);
            else if (Byte == ';' && FOscNumber >= 0)
                FOscText = true;
            else
                FOscNumber = -2;
        } else if (FOscText && FTitleSize < sizeof FTitle) {
            FTitle[FTitleSize++] = static_cast<char>(Byte);
        }
        return true;

    case TState::StringEscape:
        if (Byte == '\\') {
            Finish();
            return FinishControlString(Actions);
        } else {
            // The string is broken off; the ESC starts what comes next.
            BeginEscape();
            return Step(Byte, Actions);
        }
        return true;

    case TState::StringLead:
        if (Byte == 0x9C) {
            Finish();
            return FinishControlString(Actions);
        } else if (IsC1(Byte)) {
            C1(Byte);
        } else {
            // Part of the string's text.
            FState = TState::ControlString;
            if (FOscText && FTitleSize < sizeof FTitle)
                FTitle[FTitleSize++] = static_cast<char>(kC1Lead);
            return Step(Byte, Actions);
        }
        return true;
    }
    return true;
}

bool TEscapeInterpreter::Interrupt(unsigned char Byte, TTerminalActions& Actions)
{
    if (Byte == kEsc) {
        BeginEscape();
    } else if (Byte == kCan || Byte == kSub) {
        Finish();
    } else if (Byte != kDel) {
        // The byte ends the sequence unread and is read again as what it is
        // (text, or the start of the next sequence).
        Finish();
        return Step(Byte, Actions);
    }
    return true;
}

bool TEscapeInterpreter::FinishCsi(unsigned char Final, TTerminalActions& Actions)
{
    const bool WasHome = FCursorHome;
    FCursorHome = false;
    if (FPrivate || FIntermediate || FParameterCount > kMaxParameters)
        return true;
    const Cardinal First = FParameters[0];
    const Cardinal Steps = std::max<Cardinal>(First, 1);
    switch (Final) {
    case 'K':
        if (First <= 2)
            Actions.EraseInLine(static_cast<int>(First));
        break;
    case 'C': Actions.CursorForward(Steps); break;
    case 'D': Actions.CursorBack(Steps); break;
    case 'G': Actions.CursorToColumn(Steps - 1); break;
    case 'J':
        // All of the screen, the scrollback too, or all below the cursor
        // once it is home.
        if (First == 2 || First == 3 || (First == 0 && WasHome))
            return Actions.ClearOutput();
        break;
    case 'H':
    case 'f':
        FCursorHome = FParameters[0] <= 1 && FParameters[1] <= 1;
        break;
    case 'm':
        FCursorHome = WasHome;  // colours do not move the cursor
        break;
    default:
        break;  // modes, rows, scrolling, reports: nothing on a line
    }
    return true;
}

bool TEscapeInterpreter::FinishControlString(TTerminalActions& Actions)
{
    FCursorHome = false;
    if (FStringKind == ']' && FOscText && (FOscNumber == 0 || FOscNumber == 2))
        return Actions.Title(FTitle, FTitleSize);
    return true;
}

}  // namespace cps

#include <process/TerminalKeys.h>

#include <platform/Utf8Step.h>

namespace cps {

namespace {

constexpr char kEsc = '\x1B';
constexpr std::string_view kPasteStart = "\x1B[200~";
constexpr std::string_view kPasteEnd = "\x1B[201~";

// xterm's modifier parameter: 1 plus a bit per modifier; 1 means none.
int ModifierParameter(TTerminalModifiers Modifiers)
{
    return 1 + (Modifiers.Contains(tmShift) ? 1 : 0) + (Modifiers.Contains(tmAlt) ? 2 : 0) +
           (Modifiers.Contains(tmCtrl) ? 4 : 0);
}

// A key whose plain form is ESC [ Final or ESC O Final: with modifiers
// ESC [ 1 ; m Final.
std::string LetterKey(char Final, bool Ss3, TTerminalModifiers Modifiers)
{
    const int M = ModifierParameter(Modifiers);
    if (M > 1)
        return std::string("\x1B[1;") + std::to_string(M) + Final;
    return std::string{kEsc, Ss3 ? 'O' : '[', Final};
}

// A key of the form ESC [ Number ~, with modifiers ESC [ Number ; m ~.
std::string TildeKey(int Number, TTerminalModifiers Modifiers)
{
    const int M = ModifierParameter(Modifiers);
    std::string Result = "\x1B[" + std::to_string(Number);
    if (M > 1)
        Result += ";" + std::to_string(M);
    return Result + '~';
}

std::string AltPrefixed(std::string Bytes, TTerminalModifiers Modifiers)
{
    if (Modifiers.Contains(tmAlt))
        Bytes.insert(Bytes.begin(), kEsc);
    return Bytes;
}

// The control character Ctrl makes of an ASCII character, as an X keyboard
// maps it; the character itself where Ctrl makes none.
char32_t ControlOf(char32_t Character)
{
    if ((Character >= '@' && Character < 0x7F) || Character == ' ')
        return Character & 0x1F;
    if (Character == '2')
        return 0x00;
    if (Character >= '3' && Character <= '7')
        return Character - '3' + 0x1B;
    if (Character == '8')
        return 0x7F;
    if (Character == '/')
        return 0x1F;
    return Character;
}

// What a keypad key types in numeric mode, and its final in application mode.
struct TKeypadKey {
    char Character;
    char Final;
};

TKeypadKey KeypadKeyOf(TTerminalKey Key)
{
    if (Key >= tkKeypad0 && Key <= tkKeypad9) {
        const int Digit = Key - tkKeypad0;
        return {static_cast<char>('0' + Digit), static_cast<char>('p' + Digit)};
    }
    switch (Key) {
    case tkKeypadDecimal: return {'.', 'n'};
    case tkKeypadPlus: return {'+', 'k'};
    case tkKeypadMinus: return {'-', 'm'};
    case tkKeypadMultiply: return {'*', 'j'};
    case tkKeypadDivide: return {'/', 'o'};
    default: return {'\r', 'M'};  // tkKeypadEnter
    }
}

}  // namespace

std::string TerminalKeyBytes(TTerminalKey Key, TTerminalModifiers Modifiers, const TTerminalInputModes& Modes)
{
    const bool Ss3 = Modes.ApplicationCursorKeys;
    switch (Key) {
    case tkEnter: return AltPrefixed("\r", Modifiers);
    case tkBackspace: return AltPrefixed(Modifiers.Contains(tmCtrl) ? "\b" : "\x7F", Modifiers);
    case tkTab: return AltPrefixed(Modifiers.Contains(tmShift) ? "\x1B[Z" : "\t", Modifiers);
    case tkEscape: return AltPrefixed("\x1B", Modifiers);
    case tkUp: return LetterKey('A', Ss3, Modifiers);
    case tkDown: return LetterKey('B', Ss3, Modifiers);
    case tkRight: return LetterKey('C', Ss3, Modifiers);
    case tkLeft: return LetterKey('D', Ss3, Modifiers);
    case tkHome: return LetterKey('H', Ss3, Modifiers);
    case tkEnd: return LetterKey('F', Ss3, Modifiers);
    case tkInsert: return TildeKey(2, Modifiers);
    case tkDelete: return TildeKey(3, Modifiers);
    case tkPageUp: return TildeKey(5, Modifiers);
    case tkPageDown: return TildeKey(6, Modifiers);
    case tkF1: return LetterKey('P', true, Modifiers);
    case tkF2: return LetterKey('Q', true, Modifiers);
    case tkF3: return LetterKey('R', true, Modifiers);
    case tkF4: return LetterKey('S', true, Modifiers);
    case tkF5: return TildeKey(15, Modifiers);
    case tkF6: return TildeKey(17, Modifiers);
    case tkF7: return TildeKey(18, Modifiers);
    case tkF8: return TildeKey(19, Modifiers);
    case tkF9: return TildeKey(20, Modifiers);
    case tkF10: return TildeKey(21, Modifiers);
    case tkF11: return TildeKey(23, Modifiers);
    case tkF12: return TildeKey(24, Modifiers);
    default: break;
    }
    const TKeypadKey Keypad = KeypadKeyOf(Key);
    if (Modes.ApplicationKeypad && Modifiers.Empty())
        return std::string{kEsc, 'O', Keypad.Final};
    if (Key == tkKeypadEnter)
        return TerminalKeyBytes(tkEnter, Modifiers, Modes);
    return TerminalCharacterBytes(static_cast<unsigned char>(Keypad.Character), Modifiers);
}

std::string TerminalCharacterBytes(char32_t Character, TTerminalModifiers Modifiers)
{
    if (Character > 0x10FFFF || (Character >= 0xD800 && Character <= 0xDFFF))
        return {};
    std::string Result;
    if (Modifiers.Contains(tmAlt))
        Result += kEsc;
    utf8::Append(Result, Modifiers.Contains(tmCtrl) ? ControlOf(Character) : Character);
    return Result;
}

std::string TerminalPasteBytes(std::string_view Text, const TTerminalInputModes& Modes)
{
    std::string Result;
    Result.reserve(Text.size() + kPasteStart.size() + kPasteEnd.size());
    if (Modes.BracketedPaste)
        Result += kPasteStart;
    const std::size_t Start = Result.size();
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            continue;  // CR LF: the LF gives the CR
        Result += C == '\n' ? '\r' : C;
        // Checked on what is kept, so that a marker left standing by one
        // taken out of its middle is taken out too.
        if (Modes.BracketedPaste && Result.size() - Start >= kPasteEnd.size() && Result.ends_with(kPasteEnd))
            Result.resize(Result.size() - kPasteEnd.size());
    }
    if (Modes.BracketedPaste)
        Result += kPasteEnd;
    return Result;
}

}  // namespace cps

#include "ScreenKeys.h"

#include <optional>

using namespace cps;

namespace {

std::optional<TTerminalKey> TerminalKeyOf(Word Key)
{
    if (Key >= vkF1 && Key <= vkF12)
        return static_cast<TTerminalKey>(tkF1 + (Key - vkF1));
    switch (Key) {
    case vkReturn: return tkEnter;
    case vkBack: return tkBackspace;
    case vkTab: return tkTab;
    case vkEscape: return tkEscape;
    case vkUp: return tkUp;
    case vkDown: return tkDown;
    case vkRight: return tkRight;
    case vkLeft: return tkLeft;
    case vkHome: return tkHome;
    case vkEnd: return tkEnd;
    case vkPrior: return tkPageUp;
    case vkNext: return tkPageDown;
    case vkInsert: return tkInsert;
    case vkDelete: return tkDelete;
    default: return std::nullopt;
    }
}

TTerminalModifiers ModifiersOf(TShiftState Shift)
{
    TTerminalModifiers Modifiers;
    if (Shift.Contains(ssShift))
        Modifiers.Include(tmShift);
    if (Shift.Contains(ssAlt))
        Modifiers.Include(tmAlt);
    if (Shift.Contains(ssCtrl))
        Modifiers.Include(tmCtrl);
    return Modifiers;
}

}  // namespace

std::string ScreenKeyBytes(Word Key, TShiftState Shift, const String& Text, const TTerminalInputModes& Modes)
{
    TTerminalModifiers Modifiers = ModifiersOf(Shift);
    if (const auto Special = TerminalKeyOf(Key))
        return TerminalKeyBytes(*Special, Modifiers, Modes);
    // Shift is in the character already.
    Modifiers.Exclude(tmShift);
    std::string Bytes;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        char32_t Code = Text[I];
        if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
            Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[++I] - 0xDC00);
        Bytes += TerminalCharacterBytes(Code, Modifiers);
    }
    return Bytes;
}

/// @file
/// Keys as a terminal sends them: the bytes xterm (PC-style function keys, its
/// default settings, Alt sending ESC first) writes to a program for a key
/// with its modifiers, in the input modes the program has set. An owner that
/// shows a full-screen program writes them with TConsoleProcess::Write.
#pragma once

#include <string>
#include <string_view>

#include <platform/Set.h>

namespace cps {

/// The keys that send more than a character. The keypad's own keys are the
/// numeric keypad's digits, point, operators and Enter as the keyboard reports
/// them (an owner that cannot tell them from the main keys passes those).
enum TTerminalKey {
    tkEnter, tkBackspace, tkTab, tkEscape,
    tkUp, tkDown, tkRight, tkLeft, tkHome, tkEnd, tkPageUp, tkPageDown, tkInsert, tkDelete,
    tkF1, tkF2, tkF3, tkF4, tkF5, tkF6, tkF7, tkF8, tkF9, tkF10, tkF11, tkF12,
    tkKeypad0, tkKeypad1, tkKeypad2, tkKeypad3, tkKeypad4,
    tkKeypad5, tkKeypad6, tkKeypad7, tkKeypad8, tkKeypad9,
    tkKeypadDecimal, tkKeypadPlus, tkKeypadMinus, tkKeypadMultiply, tkKeypadDivide, tkKeypadEnter
};

/// A modifier key held with a key.
enum TTerminalModifier { tmShift, tmAlt, tmCtrl };
/// The modifier keys held with a key.
using TTerminalModifiers = TSet<TTerminalModifier>;

/// What the program in front has asked of the keyboard with its output; all
/// off after a reset, as a terminal starts.
struct TTerminalInputModes {
    /// DECCKM (CSI ? 1 h / l): unmodified arrows, Home and End send SS3 forms
    /// (ESC O A) instead of CSI ones (ESC [ A).
    bool ApplicationCursorKeys = false;
    /// DECKPAM (ESC =) / DECKPNM (ESC >): the keypad's own keys send SS3 forms
    /// (ESC O p for 0, ESC O M for Enter) instead of their characters.
    bool ApplicationKeypad = false;
    /// CSI ? 2004 h / l: a paste is sent between ESC [ 200 ~ and ESC [ 201 ~,
    /// so that the program can tell it from typing.
    bool BracketedPaste = false;
    /// Whether every mode is the same.
    bool operator==(const TTerminalInputModes&) const = default;
};

/// The bytes for Key pressed with Modifiers:
/// - Enter CR, Backspace DEL (Ctrl+Backspace BS), Tab HT (Shift+Tab CSI Z),
///   Escape ESC; Alt sends ESC before each of them;
/// - arrows and Home/End CSI A B C D H F (SS3 under DECCKM), Insert, Delete,
///   Page Up/Down CSI 2 3 5 6 ~, F1-F4 SS3 P Q R S, F5-F12 CSI 15 17 18 19 20
///   21 23 24 ~; with modifiers these carry the modifier parameter
///   1 + Shift 1 + Alt 2 + Ctrl 4 (Shift+Up: CSI 1 ; 2 A, Ctrl+Delete:
///   CSI 3 ; 5 ~), whatever DECCKM says;
/// - the keypad's keys: their characters (Enter CR), or with the application
///   keypad and no modifier SS3 p-y, n (point), k + m - j * o /, M (Enter).
std::string TerminalKeyBytes(TTerminalKey Key, TTerminalModifiers Modifiers, const TTerminalInputModes& Modes);

/// The bytes for a key that types Character (as Shift made it: 'A' for
/// Shift+A), in UTF-8. Ctrl makes a control character as X keyboards do: of
/// @ A-Z [ \ ] ^ _ and their lower-case neighbours ` a-z { | } ~, and of space,
/// its code & 0x1F (Ctrl+C: ETX); 2 NUL, 3-7 ESC FS GS RS US, 8 DEL, / US;
/// other characters stay as they are. Alt sends ESC first. Nothing for a code
/// point that is no character (a surrogate, beyond U+10FFFF).
std::string TerminalCharacterBytes(char32_t Character, TTerminalModifiers Modifiers);

/// The bytes for pasting Text (UTF-8): its line ends (CR LF, LF) become CR,
/// as Enter sends them; under BracketedPaste it is sent between
/// ESC [ 200 ~ and ESC [ 201 ~, and an ESC [ 201 ~ inside it is left out, so
/// that pasted text can never end the paste early and be taken as typed
/// commands.
std::string TerminalPasteBytes(std::string_view Text, const TTerminalInputModes& Modes);

}  // namespace cps

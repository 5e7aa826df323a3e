// Keys as xterm sends them: each key alone and with modifiers, in the input
// modes a program sets; characters with Ctrl and Alt; pastes, bracketed or
// not, with text that tries to end the bracket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <process/TerminalKeys.h>

using namespace cps;
using namespace std::string_literals;

namespace {

const TTerminalModifiers kNone;
const TTerminalModifiers kShift{tmShift};
const TTerminalModifiers kAlt{tmAlt};
const TTerminalModifiers kCtrl{tmCtrl};
const TTerminalModifiers kCtrlShift{tmCtrl, tmShift};
const TTerminalModifiers kCtrlAlt{tmCtrl, tmAlt};
const TTerminalModifiers kAll{tmShift, tmAlt, tmCtrl};

const TTerminalInputModes kNormal;
const TTerminalInputModes kCursorApp{.ApplicationCursorKeys = true};
const TTerminalInputModes kKeypadApp{.ApplicationKeypad = true};

// Bytes with the controls spelled out, so that a failure reads.
std::string Visible(const std::string& Bytes)
{
    std::string Result;
    for (const char C : Bytes) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte == 0x1B)
            Result += "ESC ";
        else if (Byte < 0x20 || Byte == 0x7F)
            Result += "^" + std::to_string(Byte) + " ";
        else
            Result += C;
    }
    return Result;
}

struct TKeyCase {
    TTerminalKey Key;
    TTerminalModifiers Modifiers;
    TTerminalInputModes Modes;
    std::string Expected;
};

TEST(TerminalKeysTest, KeysSendXtermSequences)
{
    const std::vector<TKeyCase> Cases = {
        // The editing keys: the controls they stand for; Alt sends ESC first.
        {tkEnter, kNone, kNormal, "\r"},
        {tkEnter, kShift, kNormal, "\r"},
        {tkEnter, kCtrl, kNormal, "\r"},
        {tkEnter, kAlt, kNormal, "\x1B\r"},
        {tkBackspace, kNone, kNormal, "\x7F"},
        {tkBackspace, kCtrl, kNormal, "\b"},
        {tkBackspace, kAlt, kNormal, "\x1B\x7F"},
        {tkBackspace, kCtrlAlt, kNormal, "\x1B\b"},
        {tkTab, kNone, kNormal, "\t"},
        {tkTab, kShift, kNormal, "\x1B[Z"},
        {tkTab, kAlt, kNormal, "\x1B\t"},
        {tkEscape, kNone, kNormal, "\x1B"},
        {tkEscape, kAlt, kNormal, "\x1B\x1B"},
        // Cursor keys, Home and End: CSI, SS3 under DECCKM; with modifiers
        // CSI 1 ; m in both modes.
        {tkUp, kNone, kNormal, "\x1B[A"},
        {tkDown, kNone, kNormal, "\x1B[B"},
        {tkRight, kNone, kNormal, "\x1B[C"},
        {tkLeft, kNone, kNormal, "\x1B[D"},
        {tkHome, kNone, kNormal, "\x1B[H"},
        {tkEnd, kNone, kNormal, "\x1B[F"},
        {tkUp, kNone, kCursorApp, "\x1BOA"},
        {tkDown, kNone, kCursorApp, "\x1BOB"},
        {tkRight, kNone, kCursorApp, "\x1BOC"},
        {tkLeft, kNone, kCursorApp, "\x1BOD"},
        {tkHome, kNone, kCursorApp, "\x1BOH"},
        {tkEnd, kNone, kCursorApp, "\x1BOF"},
        {tkUp, kShift, kNormal, "\x1B[1;2A"},
        {tkUp, kAlt, kNormal, "\x1B[1;3A"},
        {tkUp, kCtrl, kCursorApp, "\x1B[1;5A"},
        {tkLeft, kCtrlShift, kNormal, "\x1B[1;6D"},
        {tkRight, kCtrlAlt, kNormal, "\x1B[1;7C"},
        {tkEnd, kAll, kCursorApp, "\x1B[1;8F"},
        // The editing block: CSI n ~, modifiers as a second parameter; the
        // cursor mode does not touch them.
        {tkInsert, kNone, kNormal, "\x1B[2~"},
        {tkDelete, kNone, kCursorApp, "\x1B[3~"},
        {tkPageUp, kNone, kNormal, "\x1B[5~"},
        {tkPageDown, kNone, kNormal, "\x1B[6~"},
        {tkDelete, kCtrl, kNormal, "\x1B[3;5~"},
        {tkPageUp, kShift, kNormal, "\x1B[5;2~"},
        {tkInsert, kAlt, kNormal, "\x1B[2;3~"},
        // Function keys: F1-F4 SS3 (CSI 1 ; m with modifiers), the rest CSI n ~.
        {tkF1, kNone, kNormal, "\x1BOP"},
        {tkF2, kNone, kNormal, "\x1BOQ"},
        {tkF3, kNone, kNormal, "\x1BOR"},
        {tkF4, kNone, kNormal, "\x1BOS"},
        {tkF5, kNone, kNormal, "\x1B[15~"},
        {tkF6, kNone, kNormal, "\x1B[17~"},
        {tkF7, kNone, kNormal, "\x1B[18~"},
        {tkF8, kNone, kNormal, "\x1B[19~"},
        {tkF9, kNone, kNormal, "\x1B[20~"},
        {tkF10, kNone, kNormal, "\x1B[21~"},
        {tkF11, kNone, kNormal, "\x1B[23~"},
        {tkF12, kNone, kNormal, "\x1B[24~"},
        {tkF1, kShift, kNormal, "\x1B[1;2P"},
        {tkF4, kCtrl, kCursorApp, "\x1B[1;5S"},
        {tkF5, kShift, kNormal, "\x1B[15;2~"},
        {tkF12, kCtrlAlt, kNormal, "\x1B[24;7~"},
        // The keypad: its characters, SS3 forms in application keypad mode
        // (not under DECCKM alone); with a modifier it types as the main keys.
        {tkKeypad0, kNone, kNormal, "0"},
        {tkKeypad9, kNone, kNormal, "9"},
        {tkKeypadDecimal, kNone, kNormal, "."},
        {tkKeypadPlus, kNone, kCursorApp, "+"},
        {tkKeypadMinus, kNone, kNormal, "-"},
        {tkKeypadMultiply, kNone, kNormal, "*"},
        {tkKeypadDivide, kNone, kNormal, "/"},
        {tkKeypadEnter, kNone, kNormal, "\r"},
        {tkKeypad0, kNone, kKeypadApp, "\x1BOp"},
        {tkKeypad5, kNone, kKeypadApp, "\x1BOu"},
        {tkKeypad9, kNone, kKeypadApp, "\x1BOy"},
        {tkKeypadDecimal, kNone, kKeypadApp, "\x1BOn"},
        {tkKeypadPlus, kNone, kKeypadApp, "\x1BOk"},
        {tkKeypadMinus, kNone, kKeypadApp, "\x1BOm"},
        {tkKeypadMultiply, kNone, kKeypadApp, "\x1BOj"},
        {tkKeypadDivide, kNone, kKeypadApp, "\x1BOo"},
        {tkKeypadEnter, kNone, kKeypadApp, "\x1BOM"},
        {tkKeypad7, kAlt, kKeypadApp, "\x1B" "7"},
        {tkKeypadEnter, kAlt, kKeypadApp, "\x1B\r"},
        // The keypad mode leaves the cursor keys alone.
        {tkUp, kNone, kKeypadApp, "\x1B[A"},
    };
    for (const TKeyCase& Case : Cases) {
        SCOPED_TRACE("key " + std::to_string(Case.Key) + ", modifiers " + std::to_string(Case.Modifiers.Bits()) +
                     ", cursor app " + std::to_string(Case.Modes.ApplicationCursorKeys) + ", keypad app " +
                     std::to_string(Case.Modes.ApplicationKeypad));
        EXPECT_EQ(Visible(TerminalKeyBytes(Case.Key, Case.Modifiers, Case.Modes)), Visible(Case.Expected));
    }
}

struct TCharacterCase {
    char32_t Character;
    TTerminalModifiers Modifiers;
    std::string Expected;
};

TEST(TerminalKeysTest, CharactersWithCtrlAndAlt)
{
    const std::vector<TCharacterCase> Cases = {
        {U'a', kNone, "a"},
        {U'A', kShift, "A"},
        {U' ', kNone, " "},
        {U'~', kNone, "~"},
        {U'\u00E9', kNone, "\xC3\xA9"},
        {U'\u4E2D', kNone, "\xE4\xB8\xAD"},
        {U'\U0001F600', kNone, "\xF0\x9F\x98\x80"},
        // Ctrl: the letter's control character, whatever its case or Shift.
        {U'a', kCtrl, "\x01"},
        {U'c', kCtrl, "\x03"},
        {U'C', kCtrlShift, "\x03"},
        {U'x', kCtrl, "\x18"},
        {U'z', kCtrl, "\x1A"},
        // and the other controls as an X keyboard makes them.
        {U'@', kCtrl, "\0"s},
        {U' ', kCtrl, "\0"s},
        {U'2', kCtrl, "\0"s},
        {U'`', kCtrl, "\0"s},
        {U'[', kCtrl, "\x1B"},
        {U'3', kCtrl, "\x1B"},
        {U'\\', kCtrl, "\x1C"},
        {U'4', kCtrl, "\x1C"},
        {U']', kCtrl, "\x1D"},
        {U'5', kCtrl, "\x1D"},
        {U'^', kCtrl, "\x1E"},
        {U'6', kCtrl, "\x1E"},
        {U'~', kCtrl, "\x1E"},
        {U'_', kCtrl, "\x1F"},
        {U'7', kCtrl, "\x1F"},
        {U'/', kCtrl, "\x1F"},
        {U'8', kCtrl, "\x7F"},
        // Ctrl makes nothing of the rest.
        {U'1', kCtrl, "1"},
        {U'9', kCtrl, "9"},
        {U'-', kCtrl, "-"},
        {U'\u00E9', kCtrl, "\xC3\xA9"},
        // Alt: ESC first, also before a control character.
        {U'b', kAlt, "\x1B" "b"},
        {U'B', TTerminalModifiers{tmAlt, tmShift}, "\x1B" "B"},
        {U'.', kAlt, "\x1B."},
        {U'\u00E9', kAlt, "\x1B\xC3\xA9"},
        {U'x', kCtrlAlt, "\x1B\x18"},
        // No character: nothing.
        {0xD800, kNone, ""},
        {0xDFFF, kAlt, ""},
        {0x110000, kNone, ""},
    };
    for (const TCharacterCase& Case : Cases) {
        SCOPED_TRACE("character " + std::to_string(static_cast<unsigned long>(Case.Character)) + ", modifiers " +
                     std::to_string(Case.Modifiers.Bits()));
        EXPECT_EQ(Visible(TerminalCharacterBytes(Case.Character, Case.Modifiers)), Visible(Case.Expected));
    }
}

struct TPasteCase {
    std::string Text;
    std::string Plain;      // sent without bracketed paste
    std::string Bracketed;  // sent with it
};

TEST(TerminalKeysTest, PastesEndLinesWithCrAndCannotLeaveTheBracket)
{
    const std::string S = "\x1B[200~";
    const std::string E = "\x1B[201~";
    const std::vector<TPasteCase> Cases = {
        {"", "", S + E},
        {"ls -l", "ls -l", S + "ls -l" + E},
        {"one\ntwo\n", "one\rtwo\r", S + "one\rtwo\r" + E},
        {"one\r\ntwo", "one\rtwo", S + "one\rtwo" + E},
        {"cr\rstays", "cr\rstays", S + "cr\rstays" + E},
        {"\r\r\n", "\r\r", S + "\r\r" + E},
        {"tab\tand \xC3\xA9", "tab\tand \xC3\xA9", S + "tab\tand \xC3\xA9" + E},
        // An end marker in the text would end the paste and make the rest
        // typed commands: it is left out, also one that leaving out another
        // would build, while other sequences stay.
        {"a" + E + "rm -rf ~\n", "a" + E + "rm -rf ~\r", S + "arm -rf ~\r" + E},
        {"\x1B[20" + E + "1~x", "\x1B[20" + E + "1~x", S + "x" + E},
        {E + E, E + E, S + E},
        {S + "inner", S + "inner", S + S + "inner" + E},
        {"\x1B[201", "\x1B[201", S + "\x1B[201" + E},
        {"\x1B[A", "\x1B[A", S + "\x1B[A" + E},
    };
    for (const TPasteCase& Case : Cases) {
        SCOPED_TRACE("paste " + Visible(Case.Text));
        EXPECT_EQ(Visible(TerminalPasteBytes(Case.Text, kNormal)), Visible(Case.Plain));
        EXPECT_EQ(Visible(TerminalPasteBytes(Case.Text, TTerminalInputModes{.BracketedPaste = true})),
                  Visible(Case.Bracketed));
    }
}

}  // namespace

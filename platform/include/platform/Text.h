/// @file
/// Conversions between UTF-16 text and bytes in the system's ANSI code page
/// (CP_ACP on Windows; UTF-8 on Linux whatever the locale says), and the small
/// text helpers the component and the window use.
#pragma once

#include <string_view>

#include <platform/Types.h>

namespace cps {

///@{
/// Decodes Count bytes; embedded NULs are kept. Invalid byte sequences become
/// U+FFFD each; never throws for bad input.
String AnsiToString(const char* Data, std::size_t Count);
inline String AnsiToString(const AnsiString& S) { return AnsiToString(S.data(), S.size()); }
///@}
/// AnsiToString appending to Dest, whose capacity is reused.
void AppendAnsiToString(String& Dest, const char* Data, std::size_t Count);
/// The bytes at the end of Data (which starts at a character boundary) that
/// begin a character of the code page that Data does not complete; 0 when it
/// ends with a whole character, or when no following byte could complete it.
std::size_t IncompleteAnsiTail(const char* Data, std::size_t Count);
/// ANSI bytes as UTF-8, for the component's UTF-8 events: Ansi itself where
/// it is UTF-8 already (Linux, a UTF-8 code page, pure ASCII), else Buffer
/// holding the conversion (its capacity reused). On Linux the bytes are not
/// checked: invalid sequences reach the caller as the child wrote them.
std::string_view AnsiToUtf8(std::string_view Ansi, std::string& Buffer);
/// Encodes text; characters the code page cannot hold become its default character.
AnsiString StringToAnsi(const String& S);

///@{
/// UTF-8 for messages and test output (the same as the ANSI conversion on Linux).
std::string StringToUtf8(const String& S);
String Utf8ToString(const std::string& S);
///@}

/// Removes leading and trailing blanks and control characters (code units <= U+0020).
String Trim(const String& S);
/// Lower-cases the ASCII letters A-Z only.
String LowerCaseAscii(const String& S);
/// The number in decimal digits, with a minus sign when negative.
String DecimalText(std::int64_t Value);

}  // namespace cps

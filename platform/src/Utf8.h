// The UTF-8 codec: the ANSI code page on Linux, and the encoding of messages
// and test output on every backend. It steps through the text with
// <platform/Utf8Step.h>.
#pragma once

#include <platform/Types.h>
#include <platform/Utf8Step.h>

namespace cps {

namespace utf8 {
// Each invalid sequence (its maximal valid prefix, or one stray byte) becomes
// one U+FFFD; overlong forms, surrogates and values above U+10FFFF are invalid.
String Decode(const char* Data, std::size_t Count);
// Decode appending to Result, whose capacity is reused.
void DecodeAppend(String& Result, const char* Data, std::size_t Count);
// Unpaired surrogates become U+FFFD's bytes (EF BF BD).
std::string Encode(const String& S);
}  // namespace utf8

}  // namespace cps

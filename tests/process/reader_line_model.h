// A plain model of line assembly, written independently of the reader: what
// an output stream leaves in ConsoleOutput, however it was cut into chunks;
// and the OnRead protocol as a list of lines.
#pragma once

#include <string>
#include <vector>

#include <platform/Strings.h>
#include <platform/Text.h>

using namespace cps;

// Helpers of the reader tests, apart from the other suites in the same program.
namespace reader_test {

// Applies the OnRead protocol: append on true, replace the last line on false.
inline void ApplyReadCall(std::vector<String>& Lines, const String& S, bool StartsOnNewLine)
{
    if (StartsOnNewLine || Lines.empty())
        Lines.push_back(S);
    else
        Lines.back() = S;
}

inline std::vector<String> ListEntries(const TStrings& List)
{
    std::vector<String> Entries;
    for (Integer I = 0; I < List.Count(); ++I)
        Entries.push_back(List[I]);
    return Entries;
}

inline std::vector<String> ModelConsoleOutput(const std::string& Stream)
{
    std::vector<String> Lines;
    if (Stream.empty())
        return Lines;  // nothing was read, nothing was published
    std::string Line;
    std::size_t Cursor = 0;
    const auto Put = [&](char Byte) {
        if (Cursor < Line.size())
            Line[Cursor] = Byte;
        else
            Line.push_back(Byte);
        ++Cursor;
    };
    for (const char Byte : Stream) {
        switch (static_cast<unsigned char>(Byte)) {
        case 0x00:
        case 0x07:
            Put(' ');
            break;
        case 0x08:
            if (Cursor > 0)
                --Cursor;
            break;
        case 0x09:
            for (int I = 0; I < 8; ++I)
                Put(' ');
            break;
        case 0x0A:
            Lines.push_back(AnsiToString(Line));
            Line.clear();
            Cursor = 0;
            break;
        case 0x0D:
            Cursor = 0;
            break;
        default:
            Put(Byte);
            break;
        }
    }
    // The last chunk ends inside this line (an empty placeholder after an LF).
    Lines.push_back(AnsiToString(Line));
    return Lines;
}

}  // namespace reader_test

// ANSI bytes to UTF-8 without a UTF-16 text in between where the code page
// has one byte per character: each byte's UTF-8 sequence comes from a table
// made once. Code pages with two-byte characters go through a reused buffer.
#include <platform/Text.h>

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

namespace cps {

namespace {

// The API counts in int; longer text is converted in pieces that end on a
// character boundary.
constexpr std::size_t kPiece = 1u << 24;

struct TSingleByteTable {
    UINT CodePage = 0;
    bool SingleByte = false;
    // Each byte's UTF-8 sequence: length, then up to three bytes.
    std::array<std::array<char, 4>, 256> Sequences{};
};

const TSingleByteTable& TableFor(UINT CodePage)
{
    static thread_local TSingleByteTable Table;
    if (Table.CodePage == CodePage)
        return Table;
    Table.CodePage = CodePage;
    CPINFO Info{};
    Table.SingleByte = GetCPInfo(CodePage, &Info) && Info.MaxCharSize == 1;
    for (int Byte = 0; Table.SingleByte && Byte < 256; ++Byte) {
        const char In = static_cast<char>(Byte);
        wchar_t Wide = 0;
        char Out[4] = {};
        if (MultiByteToWideChar(CodePage, 0, &In, 1, &Wide, 1) != 1) {
            Table.SingleByte = false;
            break;
        }
        const int Length = WideCharToMultiByte(CP_UTF8, 0, &Wide, 1, Out, sizeof Out, nullptr, nullptr);
        if (Length < 1 || Length > 3) {
            Table.SingleByte = false;
            break;
        }
        Table.Sequences[Byte] = {static_cast<char>(Length), Out[0], Out[1], Out[2]};
    }
    return Table;
}

bool IsAscii(const char* Data, std::size_t Count)
{
    for (std::size_t I = 0; I < Count; ++I) {
        if (static_cast<unsigned char>(Data[I]) >= 0x80)
            return false;
    }
    return true;
}

void ConvertThroughWide(UINT CodePage, const char* Data, std::size_t Count, std::string& Dest)
{
    static thread_local std::wstring Wide;
    while (Count > 0) {
        std::size_t Length = Count < kPiece ? Count : kPiece;
        // A piece must not end inside a two-byte character.
        if (Length < Count) {
            std::size_t At = 0;
            while (At < Length)
                At += IsDBCSLeadByteEx(CodePage, static_cast<BYTE>(Data[At])) ? 2 : 1;
            Length = At;
        }
        const int Units = MultiByteToWideChar(CodePage, 0, Data, static_cast<int>(Length), nullptr, 0);
        if (Units <= 0)
            return;
        Wide.resize(static_cast<std::size_t>(Units));
        MultiByteToWideChar(CodePage, 0, Data, static_cast<int>(Length), Wide.data(), Units);
        const int Bytes = WideCharToMultiByte(CP_UTF8, 0, Wide.data(), Units, nullptr, 0, nullptr, nullptr);
        const std::size_t Start = Dest.size();
        Dest.resize(Start + static_cast<std::size_t>(Bytes));
        WideCharToMultiByte(CP_UTF8, 0, Wide.data(), Units, Dest.data() + Start, Bytes, nullptr, nullptr);
        Data += Length;
        Count -= Length;
    }
}

}  // namespace

std::string_view AnsiToUtf8(std::string_view Ansi, std::string& Dest)
{
    const char* Data = Ansi.data();
    const std::size_t Count = Ansi.size();
    const UINT CodePage = GetACP();
    if (CodePage == CP_UTF8 || IsAscii(Data, Count))
        return Ansi;
    Dest.clear();
    const TSingleByteTable& Table = TableFor(CodePage);
    if (!Table.SingleByte) {
        ConvertThroughWide(CodePage, Data, Count, Dest);
        return Dest;
    }
    Dest.resize(Count * 3);
    char* Out = Dest.data();
    for (std::size_t I = 0; I < Count; ++I) {
        const auto& Sequence = Table.Sequences[static_cast<unsigned char>(Data[I])];
        std::memcpy(Out, Sequence.data() + 1, 3);
        Out += Sequence[0];
    }
    Dest.resize(static_cast<std::size_t>(Out - Dest.data()));
    return Dest;
}

}  // namespace cps

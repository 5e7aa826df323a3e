// The ANSI code page is the system's (CP_ACP).
#include <platform/Text.h>

#include <windows.h>

#include "Utf8.h"

namespace cps {

namespace {

// The API counts in int; longer text is converted in pieces.
constexpr std::size_t kPiece = 1u << 28;

}  // namespace

String AnsiToString(const char* Data, std::size_t Count)
{
    String Result;
    AppendAnsiToString(Result, Data, Count);
    return Result;
}

void AppendAnsiToString(String& Result, const char* Data, std::size_t Count)
{
    while (Count > 0) {
        const int Length = static_cast<int>(Count < kPiece ? Count : kPiece);
        // No MB_ERR_INVALID_CHARS: bytes the code page cannot map become its
        // replacement character instead of failing the whole call.
        const int Needed = MultiByteToWideChar(CP_ACP, 0, Data, Length, nullptr, 0);
        if (Needed <= 0)
            break;
        const std::size_t Start = Result.size();
        Result.resize(Start + static_cast<std::size_t>(Needed));
        MultiByteToWideChar(CP_ACP, 0, Data, Length, reinterpret_cast<wchar_t*>(&Result[Start]), Needed);
        Data += Length;
        Count -= static_cast<std::size_t>(Length);
    }
}

std::size_t IncompleteAnsiTail(const char* Data, std::size_t Count)
{
    const UINT CodePage = GetACP();
    if (CodePage == CP_UTF8)
        return utf8::IncompleteTail(Data, Count);
    CPINFO Info{};
    if (!GetCPInfo(CodePage, &Info) || Info.MaxCharSize < 2)
        return 0;
    // A trail byte can look like a lead byte: walk from the boundary at the
    // start, a character at a time.
    std::size_t At = 0;
    while (At < Count) {
        if (!IsDBCSLeadByteEx(CodePage, static_cast<BYTE>(Data[At])))
            ++At;
        else if (At + 1 == Count)
            return 1;
        else
            At += 2;
    }
    return 0;
}

AnsiString StringToAnsi(const String& S)
{
    AnsiString Result;
    const char16_t* Data = S.data();
    std::size_t Count = S.size();
    while (Count > 0) {
        int Length = static_cast<int>(Count < kPiece ? Count : kPiece);
        if (static_cast<std::size_t>(Length) < Count && Data[Length - 1] >= 0xD800 && Data[Length - 1] <= 0xDBFF)
            --Length;  // keep a surrogate pair in one piece
        const auto* Wide = reinterpret_cast<const wchar_t*>(Data);
        const int Needed = WideCharToMultiByte(CP_ACP, 0, Wide, Length, nullptr, 0, nullptr, nullptr);
        if (Needed <= 0)
            break;
        const std::size_t Start = Result.size();
        Result.resize(Start + static_cast<std::size_t>(Needed));
        WideCharToMultiByte(CP_ACP, 0, Wide, Length, &Result[Start], Needed, nullptr, nullptr);
        Data += Length;
        Count -= static_cast<std::size_t>(Length);
    }
    return Result;
}

}  // namespace cps

#include <platform/Environment.h>

#include <windows.h>

#include <cwchar>

namespace cps {

namespace os {
namespace {

// Calls Fill(Buffer, Size) until the buffer was large enough; Fill returns
// the needed size (with the NUL) when it was not, the length when it was,
// and 0 on failure.
template <class TFill>
String WithGrowingBuffer(TFill Fill)
{
    String Buffer(256, u'\0');
    for (;;) {
        const DWORD Result = Fill(reinterpret_cast<LPWSTR>(Buffer.data()), static_cast<DWORD>(Buffer.size()));
        if (Result == 0)
            return String();
        if (Result < Buffer.size()) {
            Buffer.resize(Result);
            return Buffer;
        }
        Buffer.resize(Result + 1);
    }
}

}  // namespace

String GetEnvironmentVar(const String& Name)
{
    const auto VariableName = reinterpret_cast<LPCWSTR>(Name.c_str());
    const String Value = WithGrowingBuffer(
        [&](LPWSTR Buffer, DWORD Size) { return GetEnvironmentVariableW(VariableName, Buffer, Size); });
    if (Value.empty())
        return Value;
    // ExpandEnvironmentStringsW counts the NUL in its result.
    String Expanded = WithGrowingBuffer([&](LPWSTR Buffer, DWORD Size) {
        const DWORD Needed = ExpandEnvironmentStringsW(reinterpret_cast<LPCWSTR>(Value.c_str()), Buffer, Size);
        return Needed <= Size && Needed != 0 ? Needed - 1 : Needed;
    });
    return Expanded;
}

std::vector<String> EnvironmentEntries()
{
    std::vector<String> Entries;
    LPWCH Block = GetEnvironmentStringsW();
    if (!Block)
        return Entries;
    for (const wchar_t* Entry = Block; *Entry != L'\0'; Entry += wcslen(Entry) + 1)
        Entries.emplace_back(reinterpret_cast<const char16_t*>(Entry));
    FreeEnvironmentStringsW(Block);
    return Entries;
}

}  // namespace os

}  // namespace cps

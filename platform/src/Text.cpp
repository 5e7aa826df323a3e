#include <platform/Text.h>

#include <string>

#include "Utf8.h"

namespace cps {

std::string StringToUtf8(const String& S)
{
    return utf8::Encode(S);
}

String Utf8ToString(const std::string& S)
{
    return utf8::Decode(S.data(), S.size());
}

String Trim(const String& S)
{
    std::size_t First = 0;
    std::size_t Last = S.size();
    while (First < Last && S[First] <= u' ')
        ++First;
    while (Last > First && S[Last - 1] <= u' ')
        --Last;
    return S.substr(First, Last - First);
}

String LowerCaseAscii(const String& S)
{
    String Result = S;
    for (char16_t& C : Result) {
        if (C >= u'A' && C <= u'Z')
            C = static_cast<char16_t>(C + (u'a' - u'A'));
    }
    return Result;
}

String DecimalText(std::int64_t Value)
{
    const std::string Digits = std::to_string(Value);
    return String(Digits.begin(), Digits.end());
}

}  // namespace cps

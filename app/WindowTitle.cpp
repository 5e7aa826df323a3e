#include "WindowTitle.h"

using namespace cps;

namespace {

bool IsControl(char16_t C)
{
    return C < 0x20 || (C >= 0x7F && C <= 0x9F) || C == 0x2028 || C == 0x2029 || (C >= 0x202A && C <= 0x202E) ||
           (C >= 0x2066 && C <= 0x2069);
}

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

}  // namespace

String CleanWindowTitle(const String& Title)
{
    String Clean;
    for (const char16_t C : Title) {
        if (C == u'\t' || C == u'\n' || C == u'\r')
            Clean += u' ';
        else if (!IsControl(C))
            Clean += C;
    }
    const std::size_t First = Clean.find_first_not_of(u' ');
    if (First == String::npos)
        return String();
    Clean.erase(0, First);
    Clean.erase(Clean.find_last_not_of(u' ') + 1);
    if (Clean.size() > kMaxWindowTitle) {
        std::size_t Keep = kMaxWindowTitle;
        if (IsHighSurrogate(Clean[Keep - 1]))
            --Keep;
        Clean.resize(Keep);
        Clean.erase(Clean.find_last_not_of(u' ') + 1);
    }
    return Clean;
}

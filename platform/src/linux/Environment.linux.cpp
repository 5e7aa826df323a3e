// Environment variables, with %NAME% references expanded as on Windows, so
// that a value behaves the same on both backends. Names are case-sensitive.
#include <platform/Environment.h>
#include <platform/Text.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace cps {

namespace os {
namespace {

std::optional<String> Variable(const String& Name)
{
    if (Name.empty() || Name.find(u'=') != String::npos)
        return std::nullopt;
    const char* Value = std::getenv(StringToUtf8(Name).c_str());
    if (!Value)
        return std::nullopt;
    return Utf8ToString(Value);
}

// Replaces each %NAME% of a defined variable by its value, in one pass; a
// reference to an unknown variable stays as written, both of its % included
// (so "50% or %A%" keeps %A%), and so does a lone %.
String ExpandReferences(const String& Text)
{
    String Result;
    std::size_t I = 0;
    while (I < Text.size()) {
        const std::size_t Open = Text.find(u'%', I);
        if (Open == String::npos) {
            Result.append(Text, I, String::npos);
            break;
        }
        Result.append(Text, I, Open - I);
        const std::size_t Close = Text.find(u'%', Open + 1);
        if (Close == String::npos) {
            Result.append(Text, Open, String::npos);
            break;
        }
        if (const std::optional<String> Value = Variable(Text.substr(Open + 1, Close - Open - 1))) {
            Result += *Value;
            I = Close + 1;
        } else {
            Result.append(Text, Open, Close - Open + 1);
            I = Close + 1;
        }
    }
    return Result;
}

}  // namespace

String GetEnvironmentVar(const String& Name)
{
    const std::optional<String> Value = Variable(Name);
    return Value ? ExpandReferences(*Value) : String();
}

std::vector<String> EnvironmentEntries()
{
    std::vector<String> Entries;
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
        Entries.push_back(Utf8ToString(*Entry));
    return Entries;
}

}  // namespace os

}  // namespace cps

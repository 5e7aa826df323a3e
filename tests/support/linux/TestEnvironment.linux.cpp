/*
 * Reads and writes the process environment, converting between String and UTF-8.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>

#include <platform/Text.h>

using namespace cps;

namespace testsupport {

void SetProcessVariable(const String& Name, const std::optional<String>& Value)
{
    // An empty string still sets the variable; only an absent value removes it. The 1 lets setenv
    // replace an existing value.
    if (Value)
        setenv(StringToUtf8(Name).c_str(), StringToUtf8(*Value).c_str(), 1);
    else
        unsetenv(StringToUtf8(Name).c_str());
}

std::optional<String> ProcessVariable(const String& Name)
{
    const char* Value = std::getenv(StringToUtf8(Name).c_str());
    if (!Value)
        return std::nullopt;
    return Utf8ToString(Value);
}

}  // namespace testsupport

/*
 * Sets, removes and reads variables through the wide-character API, enlarging the read buffer
 * until the value fits.
 */
#include "support/TestEnvironment.h"

#include <windows.h>

using namespace cps;

namespace testsupport {

void SetProcessVariable(const String& Name, const std::optional<String>& Value)
{
    SetEnvironmentVariableW(reinterpret_cast<LPCWSTR>(Name.c_str()),
                            Value ? reinterpret_cast<LPCWSTR>(Value->c_str()) : nullptr);
}

std::optional<String> ProcessVariable(const String& Name)
{
    String Value(256, u'\0');
    for (;;) {
        // An empty value also returns 0, so a stale error code could make it pass for a missing
        // variable.
        SetLastError(0);
        const DWORD Length = GetEnvironmentVariableW(reinterpret_cast<LPCWSTR>(Name.c_str()),
                                                     reinterpret_cast<LPWSTR>(Value.data()),
                                                     static_cast<DWORD>(Value.size()));
        if (Length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;
        // Length leaves out the terminator on success but includes it when the buffer is too
        // small: 300 characters give 301 first, then 300 in a buffer of 301.
        if (Length < Value.size()) {
            Value.resize(Length);
            return Value;
        }
        Value.resize(Length);
    }
}

}  // namespace testsupport

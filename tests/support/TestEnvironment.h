// Setting environment variables of the test process for the length of a test.
#pragma once

#include <optional>

#include <platform/Types.h>

using namespace cps;

namespace testsupport {

// Sets (or, with no value, removes) a variable of this process.
void SetProcessVariable(const String& Name, const std::optional<String>& Value);
// Its current value; none when it does not exist.
std::optional<String> ProcessVariable(const String& Name);

// Sets a variable and restores its old value (or its absence) at the end.
class TScopedVariable {
public:
    TScopedVariable(String Name, const std::optional<String>& Value);
    ~TScopedVariable();
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    String FName;
    std::optional<String> FOldValue;
};

}  // namespace testsupport

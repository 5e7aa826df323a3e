// Reading the program's environment.
#pragma once

#include <platform/Types.h>

namespace os {
// The value of variable Name with references to other variables (%NAME%)
// expanded; empty text when the variable does not exist.
String GetEnvironmentVar(const String& Name);
}  // namespace os

// Reading the program's environment.
#pragma once

#include <platform/Types.h>

namespace cps {

namespace os {
// The value of variable Name with references to other variables (%NAME%)
// expanded once, as ExpandEnvironmentStringsW does (on Linux too, where names
// are case-sensitive): a reference to an unknown variable stays as written.
// Empty text when the variable does not exist.
String GetEnvironmentVar(const String& Name);
}  // namespace os

}  // namespace cps

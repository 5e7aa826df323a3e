/// @file
/// Reading the program's environment.
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps {

namespace os {
/// The value of variable Name with references to other variables (%NAME%)
/// expanded once, as ExpandEnvironmentStringsW does (on Linux too, where names
/// are case-sensitive): a reference to an unknown variable stays as written.
/// Empty text when the variable does not exist.
String GetEnvironmentVar(const String& Name);
/// This program's whole environment as entries NAME=value, as a child started
/// without an environment of its own would inherit it.
std::vector<String> EnvironmentEntries();
}  // namespace os

}  // namespace cps

/*
 * Saves a variable's value on construction and writes it back on destruction, so overlapping
 * scopes for one name must end in reverse order.
 */
#include "support/TestEnvironment.h"

#include <utility>

using namespace cps;

namespace testsupport {

// The old value is read through FName, as Name has already been moved from.
TScopedVariable::TScopedVariable(String Name, const std::optional<String>& Value)
    : FName(std::move(Name)), FOldValue(ProcessVariable(FName))
{
    SetProcessVariable(FName, Value);
}

TScopedVariable::~TScopedVariable()
{
    SetProcessVariable(FName, FOldValue);
}

}  // namespace testsupport

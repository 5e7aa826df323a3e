/*
 * Asks Windows for a handle's inherit flag; a handle the query rejects counts as not inheritable.
 */
#include "HandleInheritance.h"

#include <windows.h>

using namespace cps;

extern const bool kChildEndsInheritable = true;

bool IsInheritable(THandle Handle)
{
    DWORD Flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(Handle)), &Flags) &&
           (Flags & HANDLE_FLAG_INHERIT) != 0;
}

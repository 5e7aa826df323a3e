#include "support/ThreadProbes.h"

#include <windows.h>

using namespace cps;

int CurrentThreadPriorityLevel()
{
    return GetThreadPriority(GetCurrentThread());
}

Cardinal CurrentThreadOsId()
{
    return GetCurrentThreadId();
}

bool CurrentThreadDebugName(String& Name)
{
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const HMODULE Kernel = GetModuleHandleW(L"kernel32.dll");
    const auto Get = Kernel ? reinterpret_cast<TGetThreadDescription>(
                                  reinterpret_cast<void*>(GetProcAddress(Kernel, "GetThreadDescription")))
                            : nullptr;
    if (!Get)
        return false;
    PWSTR Text = nullptr;
    if (FAILED(Get(GetCurrentThread(), &Text)) || !Text)
        return false;
    Name.assign(reinterpret_cast<const char16_t*>(Text));
    LocalFree(Text);
    return true;
}

// Threads are Win32 threads started through the C runtime, created suspended
// and resumed once their priority is set.
#include "ThreadNative.h"

#include <windows.h>

#include <process.h>

#include <platform/Errors.h>

namespace cps {

namespace native {

// The caller of CreateParkedThread holds this record until JoinThread or DetachThread; each closes
// the handle and frees the record, so only one of them may be called, and once.
class TNativeThread {
public:
    HANDLE Handle = nullptr;
    DWORD Id = 0;
    TThreadEntry Entry = nullptr;
    void* Arg = nullptr;
};

namespace {

unsigned __stdcall ThreadStart(void* Arg)
{
    // Copied first: the entry may free the record (a thread that deletes itself).
    auto* Self = static_cast<TNativeThread*>(Arg);
    const TThreadEntry Entry = Self->Entry;
    void* const EntryArg = Self->Arg;
    Entry(EntryArg);
    return 0;
}

int LevelFor(TThreadPriority Priority)
{
    switch (Priority) {
    case tpIdle: return THREAD_PRIORITY_IDLE;
    case tpLowest: return THREAD_PRIORITY_LOWEST;
    case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case tpNormal: return THREAD_PRIORITY_NORMAL;
    case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case tpHighest: return THREAD_PRIORITY_HIGHEST;
    case tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    // Reached only by a value outside the enumerators listed above.
    return THREAD_PRIORITY_NORMAL;
}

}  // namespace

TNativeThread* NewThread() { return new TNativeThread; }

void FreeUnstartedThread(TNativeThread* Thread) { delete Thread; }

void StartThread(TNativeThread* Thread, TThreadEntry Entry, void* Arg, TThreadPriority Priority)
{
    Thread->Entry = Entry;
    Thread->Arg = Arg;
    // Suspended until its priority is set: here that costs no wait for the
    // thread, and the record is complete before it runs.
    unsigned Id = 0;
    const std::uintptr_t Handle = _beginthreadex(nullptr, 0, ThreadStart, Thread, CREATE_SUSPENDED, &Id);
    if (Handle == 0) {
        const DWORD Error = ::GetLastError();
        RaiseOSError(Error != 0 ? Error : ERROR_NOT_ENOUGH_MEMORY, u"CreateThread");
    }
    Thread->Handle = reinterpret_cast<HANDLE>(Handle);
    Thread->Id = Id;
    if (Priority != tpNormal)
        ::SetThreadPriority(Thread->Handle, LevelFor(Priority));
    ::ResumeThread(Thread->Handle);
}

Cardinal ThreadId(TNativeThread* Thread) { return Thread->Id; }

void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority)
{
    ::SetThreadPriority(Thread->Handle, LevelFor(Priority));
}

bool IsCurrentThread(const TNativeThread* Thread)
{
    return Thread && Thread->Id == GetCurrentThreadId();
}

// Blocks for ever on a thread that was never resumed or that joins itself, as the handle is
// signalled only when the thread ends.
void JoinThread(TNativeThread* Thread)
{
    WaitForSingleObject(Thread->Handle, INFINITE);
    CloseHandle(Thread->Handle);
    delete Thread;
}

// Does not stop the thread. ThreadStart reads the record as it starts, so this is for a thread
// whose entry has already been reached.
void DetachThread(TNativeThread* Thread)
{
    CloseHandle(Thread->Handle);
    delete Thread;
}

void EndOsThreadWithCurrentThread()
{
    // Every OS thread ends with its thread here.
}

void NameCurrentThread(const String& Name)
{
    // SetThreadDescription came with Windows 10 1607; older systems (and some
    // Wine versions) lack it, and then threads stay unnamed.
    using TSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up once, on the first call; a null result is kept too, so later calls skip the
    // search.
    static const TSetThreadDescription Set = [] {
        for (const wchar_t* Module : {L"kernel32.dll", L"kernelbase.dll"}) {
            if (const HMODULE Handle = GetModuleHandleW(Module)) {
                if (FARPROC Proc = GetProcAddress(Handle, "SetThreadDescription"))
                    return reinterpret_cast<TSetThreadDescription>(reinterpret_cast<void*>(Proc));
            }
        }
        return TSetThreadDescription(nullptr);
    }();
    if (Set)
        Set(GetCurrentThread(), reinterpret_cast<const wchar_t*>(Name.c_str()));
}

}  // namespace native

}  // namespace cps

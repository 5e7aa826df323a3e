#include "support/FrameworkThreads.h"

#include <windows.h>

#include <atomic>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Set by the next thread of this program that starts running code of its own.
std::atomic<HANDLE> ThreadStarted{nullptr};

void NTAPI OnThreadEvent(PVOID, DWORD Reason, PVOID)
{
    if (Reason != DLL_THREAD_ATTACH)
        return;
    if (const HANDLE Event = ThreadStarted.load())
        SetEvent(Event);
}

}  // namespace

void StartFrameworkThreads()
{
    // Never closed: a starting thread may still be about to set it.
    const HANDLE Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!Event)
        return;
    ThreadStarted.store(Event);
    {
        // The main thread's first per-thread value starts its waiting thread,
        // the only thread the program starts at this point.
        const ::testing::ScopedTrace Trace(__FILE__, __LINE__, "start-up");
    }
    // A loaded machine can hold a new thread back for long; past the
    // deadline the tests run anyway.
    WaitForSingleObject(Event, 30000);
    ThreadStarted.store(nullptr);
}

}  // namespace testsupport

// The loader calls the program's TLS callbacks in every new thread once it is
// set up, before its thread function.
__attribute__((used, section(".CRT$XLY"))) PIMAGE_TLS_CALLBACK CpsThreadStartedCallback = testsupport::OnThreadEvent;

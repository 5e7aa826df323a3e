// A manual-reset event owned by a test, for handing a moment from one thread
// to another without sleeping.
#pragma once

#include <platform/Handles.h>

using namespace cps;

class TTestEvent {
public:
    TTestEvent() : FHandle(os::CreateManualResetEvent()) {}
    ~TTestEvent() { CloseAndClear(FHandle); }
    TTestEvent(const TTestEvent&) = delete;
    TTestEvent& operator=(const TTestEvent&) = delete;

    THandle Handle() const { return FHandle; }
    void Set() const { os::SetEvent(FHandle); }
    void Reset() const { os::ResetEvent(FHandle); }
    // True when the event is set within Milliseconds.
    bool WaitFor(Cardinal Milliseconds = 20000) const { return os::WaitForAny(&FHandle, 1, Milliseconds) == 0; }

private:
    THandle FHandle;
};

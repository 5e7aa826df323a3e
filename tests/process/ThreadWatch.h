// Runs a watch thread for a test and records what its OnTerminate saw.
#pragma once

#include <chrono>
#include <functional>
#include <type_traits>

#include "WaitForProcessThread.h"
#include "support/Wait.h"

using namespace cps;

template <class TWatchThread>
class TThreadWatch {
public:
    // Takes the suspended Thread; OnEnd, if given, runs inside OnTerminate.
    explicit TThreadWatch(TWatchThread* Thread,
                          std::function<void(std::type_identity_t<TWatchThread>&)> OnEnd = {})
        : FThread(Thread)
    {
        FThread->OnTerminate = [this, OnEnd](TObject* Sender) {
            auto& Finished = *static_cast<TWatchThread*>(Sender);
            ExitCode = Finished.ExitCode();
            if (OnEnd)
                OnEnd(Finished);
            Done = true;
        };
    }
    // A thread that has not finished is abandoned the way the component does
    // it: no callback, then the stop request; one never started is deleted.
    ~TThreadWatch()
    {
        if (Done)
            return;
        if (!FStarted) {
            delete FThread;
            return;
        }
        FThread->OnTerminate = nullptr;
        FThread->TerminateThread();
    }
    TThreadWatch(const TThreadWatch&) = delete;
    TThreadWatch& operator=(const TThreadWatch&) = delete;

    void Start()
    {
        FThread->Start();
        FStarted = true;
    }
    // Only while the thread has not finished: it frees itself after OnTerminate.
    TWatchThread* Thread() const { return FThread; }
    TWatchThread* operator->() const { return FThread; }
    // Pumps messages until OnTerminate has run.
    [[nodiscard]] ::testing::AssertionResult WaitForEnd(std::chrono::milliseconds Timeout = testsupport::kWaitLimit)
    {
        return testsupport::WaitUntil("the thread's OnTerminate", [this] { return Done; }, Timeout);
    }

    bool Done = false;
    Cardinal ExitCode = 0;

private:
    TWatchThread* FThread;
    bool FStarted = false;
};

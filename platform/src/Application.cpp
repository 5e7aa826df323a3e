#include <platform/Application.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <platform/Errors.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

#include "MainLoop.h"
#include "MainThreadCall.h"

namespace cps {

namespace {

// A call that a worker hands to the main thread. Both hold it, and the one
// that lets go last frees it: so the main thread can wake the worker after
// releasing the lock, and the woken worker never waits for that lock again.
struct TSyncRequest {
    const std::function<void()>* Method = nullptr;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Done = false;
    std::exception_ptr Error;
    std::atomic<int> Holders{2};
    void Release()
    {
        if (Holders.fetch_sub(1) == 1)
            delete this;
    }
};

constexpr Cardinal kSyncRequest = kUserMessage;
// Posted by HandleDueMessages behind the messages waiting then; WPARAM = its
// number.
constexpr Cardinal kDueMarker = kUserMessage + 1;
// mainthread::PostCall: WPARAM = the argument, LPARAM = the function.
constexpr Cardinal kMainThreadCall = kUserMessage + 2;

std::thread::id MainThreadId;
// The application's own notification window, which runs Synchronize requests
// and the calls posted to the main thread.
// Atomic: workers a program abandoned may still look it up while it exits.
std::atomic<THandle> SyncWindow{0};
// The number of the last marker handled (main thread only).
std::uintptr_t DueMarkerSeen = 0;

void RunSyncRequest(TMessage& Message)
{
    if (Message.Msg == kDueMarker) {
        DueMarkerSeen = std::max(DueMarkerSeen, Message.WParam);
        return;
    }
    if (Message.Msg == kMainThreadCall) {
        const auto Call = reinterpret_cast<mainthread::TCall>(Message.LParam);
        Call(reinterpret_cast<void*>(Message.WParam));
        return;
    }
    if (Message.Msg != kSyncRequest) {
        DefaultWindowProc(SyncWindow.load(), Message);
        return;
    }
    auto* Request = reinterpret_cast<TSyncRequest*>(Message.WParam);
    try {
        (*Request->Method)();
    } catch (...) {
        Request->Error = std::current_exception();
    }
    {
        std::lock_guard Lock(Request->Lock);
        Request->Done = true;
    }
    Request->Changed.notify_one();
    Request->Release();
}

TApplication TheApplication;

}  // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() : TComponent(nullptr)
{
    MainThreadId = std::this_thread::get_id();
    SyncWindow.store(AllocateHWnd(RunSyncRequest));
}

TApplication::~TApplication()
{
    // Requests posted from now on fail in the worker that made them.
    DeallocateHWnd(SyncWindow.exchange(0));
}

void TApplication::ProcessMessages()
{
    for (;;) {
        switch (mainloop::DispatchOne()) {
        case mainloop::TDispatch::None: return;
        case mainloop::TDispatch::Quit: FTerminated = true; return;
        case mainloop::TDispatch::Dispatched: break;
        }
    }
}

void TApplication::HandleDueMessages()
{
    // A marker behind what waits now ends the call; a nested call (from a
    // handler) posts a later one, which also ends the outer call once seen.
    static std::uintptr_t LastMarker = 0;
    const std::uintptr_t Marker = ++LastMarker;
    if (!os::PostWindowMessage(SyncWindow.load(), kDueMarker, Marker, 0)) {
        ProcessMessages();
        return;
    }
    while (DueMarkerSeen < Marker) {
        switch (mainloop::DispatchOne()) {
        case mainloop::TDispatch::None: return;
        case mainloop::TDispatch::Quit: FTerminated = true; return;
        case mainloop::TDispatch::Dispatched: break;
        }
    }
}

bool TApplication::HandleMessage(TClock::time_point Deadline)
{
    for (;;) {
        // The wake-up signal of the queue this empties is cleared by the next
        // call before it waits: after what the caller does in reply (a write
        // to a child, say), not before it.
        switch (mainloop::DispatchOne(mainloop::TWakeClear::Later)) {
        case mainloop::TDispatch::Dispatched: return true;
        case mainloop::TDispatch::Quit: FTerminated = true; return true;
        case mainloop::TDispatch::None: break;
        }
        if (mainloop::WaitForHandleOrMessage(0, Deadline) == mainloop::TWake::Timeout) {
            if (TClock::now() >= Deadline)
                return false;
        }
    }
}

void TApplication::HandleMessage()
{
    HandleMessage(TClock::time_point::max());
}

void TApplication::Run()
{
    while (!FTerminated)
        HandleMessage();
}

void TApplication::Terminate()
{
    FTerminated = true;
}

void TApplication::HandleException(TObject* Sender)
{
    const std::exception_ptr Current = std::current_exception();
    if (!Current)
        return;
    const auto Handle = [&](const std::exception& E) {
        if (OnException)
            OnException(Sender, E);
        else
            ShowException(E);
    };
    try {
        std::rethrow_exception(Current);
    } catch (const std::exception& E) {
        Handle(E);
    } catch (...) {
        Handle(Exception(u"Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& E)
{
    std::string Line = E.what();
    std::replace_if(Line.begin(), Line.end(), [](char C) { return C == '\n' || C == '\r'; }, ' ');
    std::fprintf(stderr, "%s\n", Line.c_str());
    std::fflush(stderr);
}

THandle TApplication::WakeHandle() const
{
    return mainloop::WakeHandle();
}

bool mainthread::PostCall(TCall Call, void* Arg)
{
    return os::PostWindowMessage(SyncWindow.load(), kMainThreadCall, reinterpret_cast<std::uintptr_t>(Arg),
                                 reinterpret_cast<std::intptr_t>(Call));
}

bool IsMainThread()
{
    return std::this_thread::get_id() == MainThreadId;
}

void Synchronize(const std::function<void()>& Method)
{
    if (IsMainThread()) {
        Method();
        return;
    }
    auto* Request = new TSyncRequest;
    Request->Method = &Method;
    if (!os::PostWindowMessage(SyncWindow.load(), kSyncRequest, reinterpret_cast<std::uintptr_t>(Request), 0)) {
        const Cardinal Error = os::GetLastError();
        delete Request;
        RaiseOSError(Error, u"Synchronize");
    }
    std::exception_ptr Error;
    {
        std::unique_lock Lock(Request->Lock);
        Request->Changed.wait(Lock, [&] { return Request->Done; });
        Error = std::move(Request->Error);
    }
    Request->Release();
    if (Error)
        std::rethrow_exception(Error);
}

}  // namespace cps

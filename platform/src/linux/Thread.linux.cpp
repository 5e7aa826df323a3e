// Threads are pthreads. Priorities are nice values relative to the one the
// thread started with (the creator's): tpLower is one step nicer.
#include "ThreadNative.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include <platform/Errors.h>
#include <platform/Text.h>

namespace cps {

namespace native {

class TNativeThread {
public:
    TThreadEntry Entry = nullptr;
    void* Arg = nullptr;
    pthread_t Thread{};
    pid_t Tid = 0;
    int BaseNice = 0;

    // The start-up handshake: the thread reports its id, then waits to be resumed.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Reported = false;
    bool Resumed = false;
};

namespace {

void* ThreadStart(void* Arg)
{
    auto* Self = static_cast<TNativeThread*>(Arg);
    TThreadEntry Entry;
    void* EntryArg;
    {
        std::unique_lock Lock(Self->Lock);
        Self->Tid = gettid();
        errno = 0;
        const int Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(Self->Tid));
        Self->BaseNice = errno == 0 ? Nice : 0;
        Self->Reported = true;
        Self->Changed.notify_all();
        Self->Changed.wait(Lock, [Self] { return Self->Resumed; });
        Entry = Self->Entry;
        EntryArg = Self->Arg;
    }
    // Self may be freed by the entry (a thread that deletes itself).
    Entry(EntryArg);
    return nullptr;
}

int NiceFor(int Base, TThreadPriority Priority)
{
    int Nice = Base;
    switch (Priority) {
    case tpIdle: Nice = 19; break;
    case tpLowest: Nice = Base + 2; break;
    case tpLower: Nice = Base + 1; break;
    case tpNormal: Nice = Base; break;
    case tpHigher: Nice = Base - 1; break;
    case tpHighest: Nice = Base - 2; break;
    case tpTimeCritical: Nice = -20; break;
    }
    return std::clamp(Nice, -20, 19);
}

}  // namespace

TNativeThread* CreateParkedThread(TThreadEntry Entry, void* Arg, Cardinal& ThreadID)
{
    auto* Thread = new TNativeThread;
    Thread->Entry = Entry;
    Thread->Arg = Arg;
    const int Error = pthread_create(&Thread->Thread, nullptr, ThreadStart, Thread);
    if (Error != 0) {
        delete Thread;
        RaiseOSError(static_cast<Cardinal>(Error), u"pthread_create");
    }
    std::unique_lock Lock(Thread->Lock);
    Thread->Changed.wait(Lock, [Thread] { return Thread->Reported; });
    ThreadID = static_cast<Cardinal>(Thread->Tid);
    return Thread;
}

void ResumeThread(TNativeThread* Thread)
{
    // Notified under the lock: once it is released the thread may run to its
    // end and free Thread.
    std::lock_guard Lock(Thread->Lock);
    Thread->Resumed = true;
    Thread->Changed.notify_all();
}

void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority)
{
    // Raising needs privileges most users lack; the thread then keeps its value.
    setpriority(PRIO_PROCESS, static_cast<id_t>(Thread->Tid), NiceFor(Thread->BaseNice, Priority));
}

bool IsCurrentThread(const TNativeThread* Thread)
{
    return Thread && pthread_equal(Thread->Thread, pthread_self());
}

void JoinThread(TNativeThread* Thread)
{
    pthread_join(Thread->Thread, nullptr);
    delete Thread;
}

void DetachThread(TNativeThread* Thread)
{
    pthread_detach(Thread->Thread);
    delete Thread;
}

void NameCurrentThread(const String& Name)
{
    // The kernel keeps 15 bytes; cut at a character boundary.
    std::string Bytes = StringToUtf8(Name);
    if (Bytes.size() > 15) {
        std::size_t Cut = 15;
        while (Cut > 0 && (static_cast<unsigned char>(Bytes[Cut]) & 0xC0) == 0x80)
            --Cut;
        Bytes.resize(Cut);
    }
    pthread_setname_np(pthread_self(), Bytes.c_str());
}

}  // namespace native

}  // namespace cps

// Threads are pthreads, running from their creation. Priorities are nice
// values relative to the one the thread started with (the creator's): tpLower
// is one step nicer; each thread sets its own start priority, so that its
// creator never waits for it. SIGPIPE stays blocked in them (SigPipe.linux.h).
#include "ThreadNative.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <platform/Errors.h>
#include <platform/Text.h>

#include "linux/SigPipe.linux.h"

namespace cps {

namespace native {

class TNativeThread {
public:
    TThreadEntry Entry = nullptr;
    void* Arg = nullptr;
    pthread_t Thread{};
    // The priority asked for; the thread applies it itself before its entry.
    std::atomic<TThreadPriority> Priority{tpNormal};
    // Written by the thread before it publishes Tid.
    int BaseNice = 0;
    // The kernel's id, published by the thread once its priority is set.
    std::atomic<pid_t> Tid{0};
};

namespace {

// The record of the thread running here; none in threads not made here.
thread_local const TNativeThread* CurrentThread = nullptr;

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

void* ThreadStart(void* Arg)
{
    auto* Self = static_cast<TNativeThread*>(Arg);
    CurrentThread = Self;
    // Its writes to pipes then need no guard each.
    posix::BlockSigPipeForThisThread();
    // A new thread starts with its creator's nice value; PRIO_PROCESS with 0
    // is the calling thread.
    errno = 0;
    const int Nice = getpriority(PRIO_PROCESS, 0);
    Self->BaseNice = errno == 0 ? Nice : 0;
    const TThreadPriority Wanted = Self->Priority.load();
    if (Wanted != tpNormal)
        setpriority(PRIO_PROCESS, 0, NiceFor(Self->BaseNice, Wanted));
    Self->Tid.store(gettid());
    Self->Tid.notify_all();
    // Self may be freed by the entry (a thread that deletes itself).
    const TThreadEntry Entry = Self->Entry;
    Entry(Self->Arg);
    return nullptr;
}

}  // namespace

TNativeThread* NewThread() { return new TNativeThread; }

void FreeUnstartedThread(TNativeThread* Thread) { delete Thread; }

void StartThread(TNativeThread* Thread, TThreadEntry Entry, void* Arg, TThreadPriority Priority)
{
    Thread->Entry = Entry;
    Thread->Arg = Arg;
    Thread->Priority.store(Priority);
    // The id is stored before the thread runs, but the thread itself never
    // reads it (its creator may still be writing it): it uses pthread_self.
    const int Error = pthread_create(&Thread->Thread, nullptr, ThreadStart, Thread);
    if (Error != 0)
        RaiseOSError(static_cast<Cardinal>(Error), u"pthread_create");
}

Cardinal ThreadId(TNativeThread* Thread)
{
    pid_t Tid;
    while ((Tid = Thread->Tid.load()) == 0)
        Thread->Tid.wait(0);
    return static_cast<Cardinal>(Tid);
}

void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority)
{
    // Stored first: a thread that has not yet applied its start priority
    // applies this one. Raising needs privileges most users lack; the thread
    // then keeps its value.
    Thread->Priority.store(Priority);
    const auto Tid = static_cast<id_t>(ThreadId(Thread));
    setpriority(PRIO_PROCESS, Tid, NiceFor(Thread->BaseNice, Priority));
}

bool IsCurrentThread(const TNativeThread* Thread)
{
    return Thread && CurrentThread == Thread;
}

void JoinThread(TNativeThread* Thread)
{
    pthread_join(Thread->Thread, nullptr);
    delete Thread;
}

void DetachThread(TNativeThread* Thread)
{
    // Called by the thread itself, which must not read the id its creator wrote.
    pthread_detach(pthread_self());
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

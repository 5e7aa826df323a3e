// Threads are pthreads, running from their creation, and kept for the next
// thread: when a thread's body has returned, its pthread waits up to
// kIdleTime for another start (at most kMaxIdle wait so), so that a program
// starting child after child does not create and end its workers each time.
// Each start is still a thread of its own to TThread: its record, priority,
// id and end are the start's. Priorities are nice values relative to the one
// the pthread started with (its first creator's): tpLower is one step nicer;
// each thread sets its own start priority, so that its creator never waits
// for it, and a pthread that already has it makes no call. A waiting pthread
// runs only a thread whose priority it can take: without the privilege to
// lower a nice value, one made nicer by its last thread does not run one that
// asks for less (a fresh pthread does). A forked child has none of the
// waiting pthreads, so it forgets them (pthread_atfork). SIGPIPE stays
// blocked in them (SigPipe.linux.h). A thread told to stop ends its pthread
// (EndOsThreadWithCurrentThread).
#include "ThreadNative.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <platform/Errors.h>
#include <platform/Text.h>

#include "linux/SigPipe.linux.h"

namespace cps {

namespace native {

namespace {

constexpr std::size_t kMaxIdle = 4;
constexpr auto kIdleTime = std::chrono::seconds(2);

}  // namespace

// A pthread that runs one thread after another.
struct TWorker {
    std::mutex Lock;
    std::condition_variable Changed;  // a thread ended
    std::uint64_t Ended = 0;          // threads whose body has returned (under Lock)
    std::uint64_t Given = 0;          // threads handed over (under Lock)
    // Handed over, not yet begun: written before Handed is set, taken by the
    // worker once it sees Handed set.
    TNativeThread* Next = nullptr;
    // kHanded once Next is there; the idle worker sleeps on it (a futex), so
    // a hand-over costs the waker one system call and the worker one.
    std::atomic<std::uint32_t> Handed{0};
    // Written by the worker before it publishes Tid.
    int BaseNice = 0;
    std::atomic<pid_t> Tid{0};
    std::atomic<int> Nice{0};  // the nice value it has now
    bool Named = false;        // worker only: a thread named it
    bool Kept = true;          // worker only: it waits for another thread after this one
    char StartName[16] = {};   // the name it started with
};

class TNativeThread {
public:
    TThreadEntry Entry = nullptr;
    void* Arg = nullptr;
    // The priority asked for; the thread applies it itself before its entry.
    std::atomic<TThreadPriority> Priority{tpNormal};
    // Set before the thread runs: the pthread running it, and which of its
    // threads this one is.
    std::shared_ptr<TWorker> Worker;
    std::uint64_t Number = 0;
};

namespace {

// The record of the thread running here; none in threads not made here.
thread_local const TNativeThread* CurrentThread = nullptr;

// Workers waiting for a thread; never destroyed, as they outlive main.
struct TIdleWorkers {
    std::mutex Lock;
    std::vector<std::shared_ptr<TWorker>> Workers;  // under Lock
    // In a forked child, the parent's: never destroyed, as a thread of the
    // parent may have been inside a wait on one's condition at the fork.
    std::vector<std::shared_ptr<TWorker>> OfTheParent;
};

TIdleWorkers& Idle();

// The lock is held across fork(), so that the child's list is whole. Only the
// forking thread goes on in the child: the workers listed are not there.
void LockIdleForFork() { Idle().Lock.lock(); }
void UnlockIdleAfterFork() { Idle().Lock.unlock(); }
void ForgetIdleInForkedChild()
{
    TIdleWorkers& Waiting = Idle();
    Waiting.Lock.unlock();
    for (std::shared_ptr<TWorker>& Worker : Waiting.Workers)
        Waiting.OfTheParent.push_back(std::move(Worker));
    Waiting.Workers.clear();
}

TIdleWorkers& Idle()
{
    static TIdleWorkers* const Instance = [] {
        auto* const Made = new TIdleWorkers;
        pthread_atfork(LockIdleForFork, UnlockIdleAfterFork, ForgetIdleInForkedChild);
        return Made;
    }();
    return *Instance;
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

void RunThread(TWorker& Worker, TNativeThread* Thread)
{
    CurrentThread = Thread;
    const int Wanted = NiceFor(Worker.BaseNice, Thread->Priority.load());
    // A raise that is not permitted leaves the value it has.
    if (Wanted != Worker.Nice.load() && setpriority(PRIO_PROCESS, 0, Wanted) == 0)
        Worker.Nice.store(Wanted);
    // Thread may be freed by the entry (a thread that deletes itself).
    const TThreadEntry Entry = Thread->Entry;
    void* const Arg = Thread->Arg;
    Entry(Arg);
    CurrentThread = nullptr;
    if (Worker.Named) {
        prctl(PR_SET_NAME, Worker.StartName);
        Worker.Named = false;
    }
    {
        std::lock_guard Lock(Worker.Lock);
        ++Worker.Ended;
    }
    Worker.Changed.notify_all();
}

constexpr std::uint32_t kHanded = 1;

// Sleeps while Word is 0, at most Timeout (none: no limit); spurious and
// early wake-ups return too, the caller looks at Word again.
void SleepWhileZero(std::atomic<std::uint32_t>& Word, const timespec* Timeout)
{
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&Word), FUTEX_WAIT_PRIVATE, 0, Timeout, nullptr, 0);
}

void WakeSleeper(std::atomic<std::uint32_t>& Word)
{
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&Word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Waits until Worker is handed a thread and takes it; false when that took
// until Deadline.
bool TakeHandedThread(TWorker& Worker, TNativeThread*& Thread, std::chrono::steady_clock::time_point Deadline)
{
    using namespace std::chrono;
    while (Worker.Handed.load(std::memory_order_acquire) != kHanded) {
        const auto Left = Deadline - steady_clock::now();
        if (Left <= steady_clock::duration::zero())
            return false;
        const auto Seconds = duration_cast<seconds>(Left);
        const timespec Timeout{static_cast<time_t>(Seconds.count()),
                               static_cast<long>(duration_cast<nanoseconds>(Left - Seconds).count())};
        SleepWhileZero(Worker.Handed, Deadline == steady_clock::time_point::max() ? nullptr : &Timeout);
    }
    Worker.Handed.store(0, std::memory_order_relaxed);
    Thread = std::exchange(Worker.Next, nullptr);
    return true;
}

// The next thread handed to Worker, or none when it is to end: too many
// wait already, or none came within kIdleTime.
TNativeThread* WaitForNextThread(const std::shared_ptr<TWorker>& Worker)
{
    {
        std::lock_guard Lock(Idle().Lock);
        auto& Workers = Idle().Workers;
        if (Workers.size() >= kMaxIdle)
            return nullptr;
        Workers.push_back(Worker);
    }
    TNativeThread* Thread = nullptr;
    if (TakeHandedThread(*Worker, Thread, std::chrono::steady_clock::now() + kIdleTime))
        return Thread;
    // Whoever took it from the list hands it a thread; otherwise it ends.
    {
        std::lock_guard IdleGuard(Idle().Lock);
        auto& Workers = Idle().Workers;
        const auto Found = std::find(Workers.begin(), Workers.end(), Worker);
        if (Found != Workers.end()) {
            Workers.erase(Found);
            return nullptr;
        }
    }
    TakeHandedThread(*Worker, Thread, std::chrono::steady_clock::time_point::max());
    return Thread;
}

void* WorkerStart(void* Arg)
{
    std::shared_ptr<TWorker> Worker = std::move(*static_cast<std::shared_ptr<TWorker>*>(Arg));
    delete static_cast<std::shared_ptr<TWorker>*>(Arg);
    // Its writes to pipes then need no guard each.
    posix::BlockSigPipeForThisThread();
    prctl(PR_GET_NAME, Worker->StartName);
    // A new thread starts with its creator's nice value; PRIO_PROCESS with 0
    // is the calling thread.
    errno = 0;
    const int Nice = getpriority(PRIO_PROCESS, 0);
    Worker->BaseNice = errno == 0 ? Nice : 0;
    Worker->Nice.store(Worker->BaseNice);
    Worker->Tid.store(gettid());
    Worker->Tid.notify_all();
    // Its first thread was there before it ran.
    TNativeThread* Thread = std::exchange(Worker->Next, nullptr);
    while (Thread) {
        RunThread(*Worker, Thread);
        Thread = std::exchange(Worker->Kept, true) ? WaitForNextThread(Worker) : nullptr;
    }
    return nullptr;
}

pid_t WorkerTid(TWorker& Worker)
{
    pid_t Tid;
    while ((Tid = Worker.Tid.load()) == 0)
        Worker.Tid.wait(0);
    return Tid;
}

// Hands Thread to a waiting worker, which runs it; none ends the worker.
void HandOver(TWorker& Worker, TNativeThread* Thread)
{
    Worker.Next = Thread;
    Worker.Handed.store(kHanded, std::memory_order_release);
    WakeSleeper(Worker.Handed);
}

// A waiting worker that can run a thread of Priority, taken off the list;
// none when none can.
std::shared_ptr<TWorker> TakeIdleWorker(TThreadPriority Priority)
{
    std::shared_ptr<TWorker> Nicer;
    {
        std::lock_guard Lock(Idle().Lock);
        auto& Workers = Idle().Workers;
        if (Workers.empty())
            return nullptr;
        // Any process may make its threads nicer: a worker at or below the
        // nice value asked for sets it itself.
        for (auto It = Workers.rbegin(); It != Workers.rend(); ++It) {
            TWorker& Worker = **It;
            if (Worker.Nice.load() <= NiceFor(Worker.BaseNice, Priority)) {
                std::shared_ptr<TWorker> Found = std::move(*It);
                Workers.erase(std::next(It).base());
                return Found;
            }
        }
        Nicer = std::move(Workers.back());
        Workers.pop_back();
    }
    // Lowering its nice value takes a privilege (CAP_SYS_NICE or
    // RLIMIT_NICE). Where it is refused the worker ends, and a fresh pthread,
    // which starts at its creator's value, runs the thread.
    const int Wanted = NiceFor(Nicer->BaseNice, Priority);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(WorkerTid(*Nicer)), Wanted) == 0) {
        Nicer->Nice.store(Wanted);
        return Nicer;
    }
    HandOver(*Nicer, nullptr);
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
    if (std::shared_ptr<TWorker> Worker = TakeIdleWorker(Priority)) {
        {
            std::lock_guard Lock(Worker->Lock);
            Thread->Number = ++Worker->Given;
        }
        Thread->Worker = Worker;
        HandOver(*Worker, Thread);
        return;
    }
    auto Worker = std::make_shared<TWorker>();
    Thread->Worker = Worker;
    Thread->Number = Worker->Given = 1;
    Worker->Next = Thread;
    auto* WorkerArg = new std::shared_ptr<TWorker>(Worker);
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED);
    pthread_t Id;
    const int Error = pthread_create(&Id, &Attributes, WorkerStart, WorkerArg);
    pthread_attr_destroy(&Attributes);
    if (Error != 0) {
        delete WorkerArg;
        Thread->Worker.reset();
        RaiseOSError(static_cast<Cardinal>(Error), u"pthread_create");
    }
}

Cardinal ThreadId(TNativeThread* Thread) { return static_cast<Cardinal>(WorkerTid(*Thread->Worker)); }

void SetThreadPriority(TNativeThread* Thread, TThreadPriority Priority)
{
    // Stored first: a thread that has not yet applied its start priority
    // applies this one. Raising needs privileges most users lack; the thread
    // then keeps its value.
    Thread->Priority.store(Priority);
    TWorker& Worker = *Thread->Worker;
    const auto Tid = static_cast<id_t>(WorkerTid(Worker));
    const int Wanted = NiceFor(Worker.BaseNice, Priority);
    if (setpriority(PRIO_PROCESS, Tid, Wanted) == 0)
        Worker.Nice.store(Wanted);
}

bool IsCurrentThread(const TNativeThread* Thread)
{
    return Thread && CurrentThread == Thread;
}

void JoinThread(TNativeThread* Thread)
{
    {
        TWorker& Worker = *Thread->Worker;
        std::unique_lock Lock(Worker.Lock);
        Worker.Changed.wait(Lock, [&] { return Worker.Ended >= Thread->Number; });
    }
    delete Thread;
}

void DetachThread(TNativeThread* Thread)
{
    // Called by the thread itself: its worker touches the record no more.
    delete Thread;
}

void EndOsThreadWithCurrentThread()
{
    if (CurrentThread)
        CurrentThread->Worker->Kept = false;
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
    // Given back when the thread ends: a later thread on the same pthread
    // does not show this one's name.
    if (CurrentThread)
        CurrentThread->Worker->Named = true;
}

}  // namespace native

}  // namespace cps

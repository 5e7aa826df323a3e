// The life cycle of TThread: start, body, end-of-thread callback in the main
// thread, self-deletion, priorities and names.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

#include "support/ThreadProbes.h"
#include "support/TestEvent.h"

using namespace cps;
using testsupport::TTestEvent;
using testsupport::WaitUntil;

namespace {

using namespace std::chrono_literals;


// A thread whose body is a function given by the test.
class TFunctionThread : public TThread {
public:
    explicit TFunctionThread(std::function<void()> Body) : FBody(std::move(Body)) {}

protected:
    void Execute() override
    {
        // An empty std::function would throw std::bad_function_call, which would then look like a
        // failure of the body.
        if (FBody)
            FBody();
    }

private:
    std::function<void()> FBody;
};

// Records what happens, from whichever thread, in order.
class TLog {
public:
    void Add(const std::string& Entry)
    {
        std::lock_guard Lock(FLock);
        FEntries.push_back(Entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard Lock(FLock);
        // Returns a copy made under the lock, so the caller can compare it while other threads go
        // on adding.
        return FEntries;
    }

private:
    std::mutex FLock;
    std::vector<std::string> FEntries;
};

// Turns a kept exception into text that can be compared. The two bracketed results let a failed
// check tell a missing exception from one of a foreign type.
std::string RethrownMessage(const std::exception_ptr& Error)
{
    if (!Error)
        return "(none)";
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "(not a std::exception)";
    }
}

// Fails the test when anything reaches the application's exception handler.
class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Exceptions are only collected here and judged in TearDown, so a test needs no check of
        // its own.
        Application->OnException = [this](TObject*, const std::exception& E) { Reported.push_back(E.what()); };
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is destroyed.
        Application->OnException = nullptr;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(Reported.empty()) << "reported: " << Reported.front();
    }

    std::vector<std::string> Reported;
};

TEST_F(ThreadTest, BodyIsSkippedWhenTerminatedBeforeStartButTheCallbackStillRuns)
{
    // BodyRan is atomic because the worker would write it. Callbacks can be a plain int because
    // OnTerminate runs in the main thread, which also reads it.
    std::atomic<bool> BodyRan{false};
    int Callbacks = 0;
    TFunctionThread Thread([&] { BodyRan = true; });
    EXPECT_EQ(Thread.ThreadID(), 0u) << "no OS thread before Start";
    Thread.OnTerminate = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Thread);
        ++Callbacks;
    };
    Thread.Terminate();
    // Start still creates the OS thread after Terminate, as the ID below shows; only the body is
    // left out.
    Thread.Start();
    EXPECT_NE(Thread.ThreadID(), 0u);
    // WaitFor has to let the callback through while it blocks the main thread: the worker cannot
    // end before the callback has returned, and nothing else pumps here.
    Thread.WaitFor();
    EXPECT_FALSE(BodyRan);
    EXPECT_TRUE(Thread.Finished());
    EXPECT_EQ(Callbacks, 1);
    EXPECT_FALSE(Thread.FatalException());
}

TEST_F(ThreadTest, BodyExceptionIsKeptSilentlyAndTheThreadEndsNormally)
{
    int Callbacks = 0;
    TFunctionThread Thread([] { throw std::runtime_error("body failed"); });
    Thread.OnTerminate = [&](TObject*) {
        ++Callbacks;
        // Reading FatalException inside the callback shows that the exception is stored before the
        // end-of-thread call, not after it.
        EXPECT_EQ(RethrownMessage(Thread.FatalException()), "body failed")
            << "the callback already sees the body's exception";
    };
    Thread.Start();
    Thread.WaitFor();
    EXPECT_EQ(Callbacks, 1);
    EXPECT_EQ(RethrownMessage(Thread.FatalException()), "body failed");
    // TearDown checks that nothing was reported.
}

TEST_F(ThreadTest, CallbackRunsInTheMainThreadWhileTheWorkerWaits)
{
    const std::thread::id MainThread = std::this_thread::get_id();
    ASSERT_TRUE(IsMainThread());
    std::atomic<Cardinal> BodyThreadId{0};
    std::atomic<bool> BodyReturned{false};
    bool WorkerWasWaiting = false;
    bool InMainThread = false;
    TFunctionThread Thread([&] {
        EXPECT_FALSE(IsMainThread());
        // The ID is taken inside the body, to be compared later with what the object reports from
        // outside.
        BodyThreadId = CurrentThreadOsId();
        BodyReturned = true;
    });
    Thread.OnTerminate = [&](TObject*) {
        InMainThread = std::this_thread::get_id() == MainThread && IsMainThread();
        // The body has returned, but the thread is not finished: the worker
        // is still inside its end, waiting for this call.
        WorkerWasWaiting = BodyReturned && !Thread.Finished();
    };
    bool Called = false;
    // Check keeps a copy of the first handler, so replacing OnTerminate does not lose it. The new
    // handler sets Called only after Check has returned, so both results are recorded when the
    // wait below ends.
    const TNotifyEvent Check = Thread.OnTerminate;
    Thread.OnTerminate = [&](TObject* Sender) {
        Check(Sender);
        Called = true;
    };
    Thread.Start();
    // Pumping the queue is what runs the callback.
    ASSERT_TRUE(WaitUntil("the end-of-thread callback", [&] { return Called; }));
    Thread.WaitFor();
    EXPECT_TRUE(InMainThread);
    EXPECT_TRUE(WorkerWasWaiting);
    // The object still reports the ID after its thread has ended.
    EXPECT_EQ(Thread.ThreadID(), BodyThreadId.load());
    EXPECT_NE(BodyThreadId.load(), CurrentThreadOsId());
}

TEST_F(ThreadTest, CallbackClearedBeforeTheStopIsNotMadeEvenWhenTheEndIsAlreadyUnderWay)
{
    // Many rounds: the worker's end request is often already queued when the
    // main thread clears OnTerminate; the main thread's own check must catch it.
    for (int Round = 0; Round < 200; ++Round) {
        TTestEvent BodyDone;
        int Callbacks = 0;
        TFunctionThread Thread([&] { BodyDone.Set(); });
        Thread.OnTerminate = [&](TObject*) { ++Callbacks; };
        Thread.Start();
        // Once the body has signalled, the worker may be anywhere between returning from it and
        // waiting for the main thread, which is the race the rounds are meant to hit.
        ASSERT_TRUE(BodyDone.Wait("the body"));
        Thread.OnTerminate = nullptr;
        Thread.Terminate();
        // An end request that is already queued gets handled during this wait, after OnTerminate
        // was cleared, and must then find nothing to call.
        Thread.WaitFor();
        ASSERT_EQ(Callbacks, 0) << "round " << Round;
    }
}

TEST_F(ThreadTest, StopRequestReachesARunningBody)
{
    TTestEvent Started;
    TTestEvent Wake;
    std::atomic<bool> SawTerminated{false};
    int Callbacks = 0;
    TFunctionThread* Self = nullptr;
    TFunctionThread Thread([&] {
        Started.Set();
        while (!Self->Terminated())
            EXPECT_TRUE(Wake.Wait("the stop request"));
        SawTerminated = true;
    });
    // Set before Start, so the body cannot read a null pointer.
    Self = &Thread;
    Thread.OnTerminate = [&](TObject*) { ++Callbacks; };
    Thread.Start();
    ASSERT_TRUE(Started.Wait("the body"));
    // Terminate must come before Wake.Set: the body tests Terminated again as soon as it wakes,
    // and in the other order it could find the flag still clear and go back to waiting.
    Thread.Terminate();
    Wake.Set();
    Thread.WaitFor();
    EXPECT_TRUE(SawTerminated);
    // A thread that was asked to stop gets its callback like any other.
    EXPECT_EQ(Callbacks, 1);
}

// Records its own destruction, for the FreeOnTerminate tests.
class TSelfFreeingThread : public TFunctionThread {
public:
    // Log and Destroyed are kept as references and used by the destructor on the worker, so both
    // must outlive the object. The tests ensure this by waiting for Destroyed before their locals
    // go out of scope.
    TSelfFreeingThread(std::function<void()> Body, TLog& Log, std::atomic<bool>& Destroyed)
        : TFunctionThread(std::move(Body)), FLog(Log), FDestroyed(Destroyed)
    {
        SetFreeOnTerminate(true);
    }
    ~TSelfFreeingThread() override
    {
        // The entry is written before the flag is set, because the test reads the log as soon as
        // it sees the flag.
        FLog.Add(std::string("destroyed") + (IsMainThread() ? " in main" : " in worker"));
        FDestroyed = true;
    }
    // A known value for the callback to read, as proof that the object has not been destroyed yet.
    int Payload = 42;

private:
    TLog& FLog;
    std::atomic<bool>& FDestroyed;
};

TEST_F(ThreadTest, FreeOnTerminateDeletesTheObjectInTheMainThreadOnlyAfterTheCallback)
{
    TLog Log;
    std::atomic<bool> Destroyed{false};
    auto* Thread = new TSelfFreeingThread([&] { Log.Add("body"); }, Log, Destroyed);
    Thread->OnTerminate = [&](TObject* Sender) {
        // The object is still whole here (AddressSanitizer checks this read).
        Log.Add("callback payload " + std::to_string(static_cast<TSelfFreeingThread*>(Sender)->Payload));
    };
    Thread->Start();
    ASSERT_TRUE(WaitUntil("the thread object's deletion", [&] { return Destroyed.load(); }));
    EXPECT_EQ(Log.Entries(), (std::vector<std::string>{"body", "callback payload 42", "destroyed in main"}));
}

TEST_F(ThreadTest, FreeOnTerminateWithoutCallbackStillDeletesItself)
{
    TLog Log;
    std::atomic<bool> Destroyed{false};
    auto* Thread = new TSelfFreeingThread([&] { Log.Add("body"); }, Log, Destroyed);
    Thread->Start();
    // The end crosses into the main thread even without a callback, so pump.
    ASSERT_TRUE(WaitUntil("the thread object's deletion", [&] { return Destroyed.load(); }));
    EXPECT_EQ(Log.Entries(), (std::vector<std::string>{"body", "destroyed in main"}));
}

TEST_F(ThreadTest, FreeOnTerminateCallbackExceptionIsKeptSilentlyAndTheObjectStillDeleted)
{
    TLog Log;
    std::atomic<bool> Destroyed{false};
    auto* Thread = new TSelfFreeingThread([&] { Log.Add("body"); }, Log, Destroyed);
    Thread->OnTerminate = [&](TObject*) {
        Log.Add("callback");
        throw std::runtime_error("callback failed");
    };
    Thread->Start();
    ASSERT_TRUE(WaitUntil("the thread object's deletion", [&] { return Destroyed.load(); }));
    EXPECT_EQ(Log.Entries(), (std::vector<std::string>{"body", "callback", "destroyed in main"}));
    // TearDown: the application's handler saw nothing.
}

TEST_F(ThreadTest, CallbackExceptionIsHandedBackToTheWorker)
{
    const struct {
        const char* Name;
        bool BodyFails;
        // The message expected in FatalException: the first exception wins, so a failing callback
        // does not replace the body's.
        const char* Kept;
    } Cases[] = {
        {"body succeeds", false, "callback failed"},
        {"body failed first", true, "body failed"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        int Callbacks = 0;
        TFunctionThread Thread([&] {
            if (Case.BodyFails)
                throw std::runtime_error("body failed");
        });
        Thread.OnTerminate = [&](TObject*) {
            ++Callbacks;
            // Thrown in the main thread, yet it must neither leave WaitFor nor reach
            // Application->OnException; it ends up in the thread's FatalException.
            throw std::runtime_error("callback failed");
        };
        Thread.Start();
        Thread.WaitFor();
        EXPECT_EQ(Callbacks, 1);
        EXPECT_TRUE(Thread.Finished());
        EXPECT_EQ(RethrownMessage(Thread.FatalException()), Case.Kept);
    }
    // TearDown: the application's handler saw nothing.
}

TEST_F(ThreadTest, PriorityIsAppliedAtStartAndWhenChangedLater)
{
    // All levels are checked relative to this one, so the test does not depend on the priority the
    // process was started with.
    const int MainLevel = CurrentThreadPriorityLevel();
    {
        // The start value differs from an ordinary level, so a body that stored nothing fails the
        // check.
        std::atomic<int> Level{1000};
        TFunctionThread Thread([&] { Level = CurrentThreadPriorityLevel(); });
        Thread.Start();
        Thread.WaitFor();
        EXPECT_EQ(Level.load(), MainLevel) << "tpNormal is the creator's level";
    }
    {
        std::atomic<int> Level{1000};
        TFunctionThread Thread([&] { Level = CurrentThreadPriorityLevel(); });
        // Set before there is an OS thread, so the object has to remember the value and Start has
        // to apply it. With a MainLevel of 0 the body must read -1.
        Thread.SetPriority(tpLower);
        EXPECT_EQ(Thread.Priority(), tpLower);
        Thread.Start();
        Thread.WaitFor();
        EXPECT_EQ(Level.load(), MainLevel - 1) << "tpLower is one step below";
    }
    {
        // The two events fix the order: Started tells that Before has been read at the old level,
        // and Changed holds the body back until SetPriority has returned.
        TTestEvent Changed;
        TTestEvent Started;
        std::atomic<int> Before{1000};
        std::atomic<int> After{1000};
        TFunctionThread Thread([&] {
            Before = CurrentThreadPriorityLevel();
            Started.Set();
            EXPECT_TRUE(Changed.Wait("the priority change"));
            After = CurrentThreadPriorityLevel();
        });
        Thread.Start();
        ASSERT_TRUE(Started.Wait("the body"));
        Thread.SetPriority(tpLower);
        Changed.Set();
        Thread.WaitFor();
        EXPECT_EQ(Before.load(), MainLevel);
        EXPECT_EQ(After.load(), MainLevel - 1) << "a change after Start takes effect at once";
    }
    EXPECT_EQ(CurrentThreadPriorityLevel(), MainLevel) << "the creator keeps its own level";
}

TEST_F(ThreadTest, WaitForFromAnotherThreadAndDeletingARunningThread)
{
    {
        // A worker waits for another thread while the main thread pumps the
        // end-of-thread callback through.
        int Callbacks = 0;
        TFunctionThread Thread([] {});
        Thread.OnTerminate = [&](TObject*) { ++Callbacks; };
        Thread.Start();
        std::atomic<bool> Waited{false};
        // A plain std::thread makes the call, so that WaitFor runs outside the main thread and
        // cannot pump the callback itself.
        std::thread Waiter([&] {
            Thread.WaitFor();
            Waited = true;
        });
        // The result is kept and checked after the join. An ASSERT here could leave the test with
        // Waiter still joinable, and destroying a joinable std::thread terminates the program.
        const auto Done = WaitUntil("the other thread's WaitFor", [&] { return Waited.load(); });
        Waiter.join();
        EXPECT_TRUE(Done);
        EXPECT_EQ(Callbacks, 1);
    }
    {
        // Deleting a started thread that has not ended waits for its end:
        // here the body is over but the end (the callback) is still to come.
        std::atomic<int> Callbacks{0};
        TTestEvent BodyDone;
        auto* Thread = new TFunctionThread([&] { BodyDone.Set(); });
        Thread->OnTerminate = [&](TObject*) { ++Callbacks; };
        Thread->Start();
        ASSERT_TRUE(BodyDone.Wait("the body"));
        // The delete runs in the main thread, so its wait must let the callback through as WaitFor
        // does. The count is therefore already 1 when it returns.
        delete Thread;
        EXPECT_EQ(Callbacks.load(), 1);
    }
    {
        // Never started: nothing runs, nothing to wait for.
        bool Called = false;
        auto* Thread = new TFunctionThread([] {});
        Thread->OnTerminate = [&](TObject*) { Called = true; };
        delete Thread;
        EXPECT_FALSE(Called);
    }
}

TEST_F(ThreadTest, StartingTwiceOrWaitingForAnUnstartedThreadRaises)
{
    TFunctionThread Thread([] {});
    // Raising leaves the object usable: the Start that follows must still work.
    EXPECT_THROW(Thread.WaitFor(), Exception);
    Thread.Start();
    // Raises whether the body is still running or already over, and the first run still ends
    // normally in the WaitFor below.
    EXPECT_THROW(Thread.Start(), Exception);
    Thread.WaitFor();
}

class TNamedThread : public TCustomThread {
public:
    // The worker writes SeenName and NameKnown and the test reads them only after WaitFor, so they
    // need no lock.
    String SeenName;
    bool NameKnown = false;
    String NameToUse;

protected:
    void Execute() override
    {
        // An empty NameToUse selects the default name, which is derived from the class.
        NameThreadForDebugging(NameToUse.empty() ? ThreadName() : NameToUse);
        // The name is read back on the thread itself, while it is still alive.
        NameKnown = CurrentThreadDebugName(SeenName);
    }
};

TEST_F(ThreadTest, CustomThreadNamesItselfAfterItsClass)
{
    TNamedThread Thread;
    EXPECT_EQ(Thread.ThreadName(), u"TNamedThread");
    Thread.Start();
    Thread.WaitFor();
    // GTEST_SKIP leaves the test, so the long name below is tried only where names can be read
    // back.
    if (!Thread.NameKnown)
        GTEST_SKIP() << "this system cannot report thread names";
    EXPECT_EQ(Thread.SeenName, u"TNamedThread");

    TNamedThread Long;
    // 26 characters, or 27 bytes in UTF-8, because the last one takes two. A limit of 15 bytes
    // leaves "AVeryLongThread".
    Long.NameToUse = u"AVeryLongThreadNameIndeed\u00e9";
    Long.Start();
    Long.WaitFor();
    ASSERT_TRUE(Long.NameKnown);
    // Linux keeps 15 bytes; either way the name is a whole-character prefix.
    EXPECT_FALSE(Long.SeenName.empty());
    // Compares just as many units as were reported, so a full name and a shortened one both pass,
    // but a changed character does not.
    EXPECT_EQ(Long.NameToUse.compare(0, Long.SeenName.size(), Long.SeenName), 0);
}

}  // namespace

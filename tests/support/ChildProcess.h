// A child process of a test, started through the platform layer, with its
// standard streams on pipes and its output collected by a thread, so that a
// test can wait for output or for the end with a deadline instead of sleeping.
// These waits block without handling messages: they are woken by the
// collecting threads and the child's end, not by the message queue.
// A child still running when the object goes is killed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <platform/Process.h>
#include <platform/Types.h>

#include "support/Wait.h"

using namespace cps;

namespace testsupport {

struct TChildOptions {
    // The command line; empty: the test child with the given arguments.
    String CommandLine;
    // Passed as ApplicationName when set.
    std::optional<String> ApplicationName;
    // A UTF-16 block ("A=1" NUL "B=2" NUL NUL); none: inherited.
    std::optional<String> Environment;
    std::optional<String> CurrentDirectory;
    Cardinal CreationFlags = os::kCreateUnicodeEnvironment | os::kNormalPriorityClass;
    // Standard error on a pipe of its own (ErrorOutput()); otherwise it shares
    // the output pipe.
    bool SeparateError = false;
};

class TChildProcess {
public:
    using TMilliseconds = std::chrono::milliseconds;
    static constexpr TMilliseconds kDefaultTimeout = kWaitLimit;

    // Starts the test child with Arguments (see TestChild.h).
    explicit TChildProcess(const std::vector<String>& Arguments, const TChildOptions& Options = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Whether StartProcess succeeded; otherwise the last error it left.
    bool Started() const { return FStarted; }
    Cardinal StartError() const { return FStartError; }
    const os::PROCESS_INFORMATION& Info() const { return FInfo; }
    // Hands the process handle over to the caller, who closes it; the object
    // then neither waits for nor kills the child.
    THandle ExtractProcessHandle();

    bool WriteInput(const std::string& Bytes);
    void CloseInput();

    // Waits until the output holds Text; a failure that shows the output at
    // the deadline or when the output ended without it.
    [[nodiscard]] ::testing::AssertionResult WaitForOutput(const std::string& Text,
                                                           TMilliseconds Timeout = kDefaultTimeout);
    // Waits until both output pipes have ended; a failure at the deadline.
    [[nodiscard]] ::testing::AssertionResult WaitForOutputEnd(TMilliseconds Timeout = kDefaultTimeout);
    std::string Output() const;
    std::string ErrorOutput() const;
    // The output's lines (without LF) that begin with Prefix.
    std::vector<std::string> OutputLines(const std::string& Prefix = std::string()) const;

    // Waits for the process to end (not for its output); its exit code, or
    // none at the deadline.
    std::optional<Cardinal> WaitForExit(TMilliseconds Timeout = kDefaultTimeout);
    // Kills it (when still running) and waits for its end.
    void Kill();

private:
    struct TStream {
        THandle Read = 0;
        std::string Bytes;
        bool Ended = false;
        std::thread Reader;
    };
    void Collect(TStream& Stream);
    void StopReaders();

    bool FStarted = false;
    Cardinal FStartError = 0;
    os::PROCESS_INFORMATION FInfo{};
    THandle FInput = 0;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    TStream FOut;
    TStream FErr;
};

// The UTF-16 environment block of Entries, each NUL-terminated, with one
// more NUL at the end.
String EnvironmentBlock(const std::vector<String>& Entries);

}  // namespace testsupport

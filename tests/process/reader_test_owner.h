// What the reader tests share: the readers' owner, a recorder of the
// application's exceptions, pipes and deterministic streams.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Text.h>

#include "ReadThread.h"
#include "reader_line_model.h"
#include "Run.h"
#include <process/Reader.h>

#include "support/ReaderOwner.h"
#include "support/Wait.h"

using namespace cps;

// Helpers of the reader tests, apart from the other suites in the same program.
namespace reader_test {

using namespace std::chrono_literals;

using testsupport::WaitUntil;

using testsupport::TTestReaderOwner;

// Records what reaches the application's exception handler while it lives.
class TExceptionRecorder {
public:
    TExceptionRecorder()
    {
        Application->OnException = [this](TObject* Sender, const std::exception& E) {
            Senders.push_back(Sender);
            Messages.push_back(E.what());
        };
    }
    ~TExceptionRecorder() { Application->OnException = nullptr; }
    TExceptionRecorder(const TExceptionRecorder&) = delete;
    TExceptionRecorder& operator=(const TExceptionRecorder&) = delete;

    std::vector<TObject*> Senders;
    std::vector<std::string> Messages;
};

// One OnRead call as the reader made it.
struct TReadCall {
    std::string Text;  // UTF-8
    bool StartsOnNewLine;
    bool operator==(const TReadCall& Other) const = default;
};

inline void PrintTo(const TReadCall& Call, std::ostream* Os)
{
    *Os << "{\"" << Call.Text << "\", " << (Call.StartsOnNewLine ? "new" : "replace") << "}";
}

// Pulls everything a read thread holds now.
inline std::string PullAll(TReadThread& Thread)
{
    std::string Bytes;
    while (Thread.ReadBuffer(Bytes, CPS_BUFFER_SIZE) > 0) {
    }
    return Bytes;
}

// Both ends of an anonymous pipe, closed when the test ends.
struct TTestPipe {
    TTestPipe()
    {
        if (!os::CreatePipe(Read, Write, false))
            RaiseLastOSError(u"CreatePipe");
    }
    ~TTestPipe()
    {
        CloseAndClear(Read);
        CloseAndClear(Write);
    }
    TTestPipe(const TTestPipe&) = delete;
    TTestPipe& operator=(const TTestPipe&) = delete;
    // Hands the read end over (to a reader or a thread).
    THandle ExtractRead()
    {
        const THandle Handle = Read;
        Read = 0;
        return Handle;
    }
    THandle Read = 0;
    THandle Write = 0;
};

// Writes everything; false when the pipe broke first.
inline bool WriteAll(THandle Handle, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        Cardinal Written = 0;
        if (!os::WriteFile(Handle, Data, static_cast<Cardinal>(std::min<std::size_t>(Size, 65536)), Written))
            return false;
        Data += Written;
        Size -= Written;
    }
    return true;
}

inline bool WriteAll(THandle Handle, const std::string& Data) { return WriteAll(Handle, Data.data(), Data.size()); }

// Line Index of a deterministic stream of lines of Length bytes (LF
// included): the zero-padded index, then letters, so that loss or
// reordering shows.
inline std::string NumberedLine(std::size_t Index, std::size_t Length)
{
    const std::size_t Width = std::min<std::size_t>(10, Length - 1);
    std::string Line = std::to_string(Index);
    Line.insert(0, Width - std::min(Width, Line.size()), '0');
    for (std::size_t I = Line.size(); I + 1 < Length; ++I)
        Line += static_cast<char>(I == Width ? ' ' : 'a' + (Index * 7 + I) % 26);
    Line.resize(Length - 1);
    Line += '\n';
    return Line;
}

}  // namespace reader_test

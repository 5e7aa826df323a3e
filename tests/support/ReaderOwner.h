// The owner a component would be to readers that run without one (the
// reader tests, the reader benchmark, the fuzz targets): its notification
// window, made when first asked for, routes CPS_READ_AVAILABLE to the named
// reader's DrainThreadBuffer and hands a drain's exceptions to the
// application's handler with itself as sender; each reader's thread starts
// a run of its own, whose end it counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <platform/Application.h>
#include <platform/Messages.h>

#include <process/Reader.h>

#include "Run.h"

namespace testsupport {

class TTestReaderOwner : public cps::TObject, public cps::TReaderOwner {
public:
    explicit TTestReaderOwner(bool AOwnerData = false) : FOwnerData(AOwnerData) {}
    ~TTestReaderOwner() override
    {
        if (FHandle != 0)
            cps::DeallocateHWnd(FHandle);
    }
    TTestReaderOwner(const TTestReaderOwner&) = delete;
    TTestReaderOwner& operator=(const TTestReaderOwner&) = delete;

    bool OwnerData() const override { return FOwnerData; }
    cps::THandle NotifyHandle() override
    {
        if (FHandle == 0)
            FHandle = cps::AllocateHWnd([this](cps::TMessage& Message) { WndProc(Message); });
        return FHandle;
    }
    cps::TObject* EventSender() override { return this; }
    cps::TRunToken JoinRun() override
    {
        FRun.Begin();
        return FRun.Join();
    }

    bool LeaderInFront() override { return !ProgramInFront; }
    void AnswerTerminal(std::string_view Bytes) override { Answers += Bytes; }

    void SetOwnerData(bool Value) { FOwnerData = Value; }

    // Terminal mode: a program the leader started has the terminal; what
    // the terminal answered.
    bool ProgramInFront = false;
    std::string Answers;
    int Finished = 0;  // ends of the readers' runs
    std::function<void()> OnFinished;
    int ReadAvailable = 0;  // CPS_READ_AVAILABLE received
    std::vector<std::intptr_t> Ends;  // the tags of CPS_THREAD_FINISHED received
    // False: notifications are counted but nothing is drained.
    bool Drain = true;

private:
    void WndProc(cps::TMessage& Message)
    {
        try {
            switch (Message.Msg) {
            case cps::CPS_READ_AVAILABLE:
                ++ReadAvailable;
                if (Drain)
                    cps::TReader::Notified(Message).DrainThreadBuffer();
                break;
            case cps::CPS_THREAD_FINISHED:
                Ends.push_back(Message.LParam);
                if (FRun.WorkerEnded(Message.LParam)) {
                    ++Finished;
                    if (OnFinished)
                        OnFinished();
                }
                break;
            default:
                cps::DefaultWindowProc(FHandle, Message);
                return;
            }
        } catch (...) {
            cps::Application->HandleException(this);
        }
        Message.Result = 0;
    }

    bool FOwnerData;
    cps::THandle FHandle = 0;
    cps::TRun FRun{*this};
};

}  // namespace testsupport

// The consumer of a reader's line assembly: decodes each published line from
// the ANSI code page, keeps it in ConsoleOutput unless the owner keeps its own
// data, and raises OnRead.
#pragma once

#include <cstdint>
#include <string_view>

#include <platform/Strings.h>

#include <process/ConsoleTypes.h>

#include "LineAssembler.h"
#include "LineDecoder.h"
#include "TerminalLine.h"

namespace cps {

class TLinePublisher final : public TLineSink, public TTerminalEvents {
public:
    // Owner, ConsoleOutput and the events are the reader's; an event is
    // read each time it is raised.
    TLinePublisher(TReaderOwner& Owner, TStringList& ConsoleOutput, const TCPSReadEvent& OnRead,
                   const TNotifyEvent& OnClear = kNoClear, const TCPSTitleEvent& OnTitle = kNoTitle);
    TLinePublisher(const TLinePublisher&) = delete;
    TLinePublisher& operator=(const TLinePublisher&) = delete;

    void LineChanging(std::size_t Offset) override { FDecoder.Rewrite(Offset); }
    void LineMoving(std::size_t Size, std::size_t Room) override { FDecoder.LineMoves(Size, Room); }
    // ConsoleOutput first, then OnRead.
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override;
    void LineEnded() override { FDecoder.Reset(); }
    // TTerminalEvents: ConsoleOutput is emptied, then OnClear; OnTitle.
    void OutputCleared() override;
    void TitleChanged(std::string_view Title) override;

private:
    static inline const TNotifyEvent kNoClear;
    static inline const TCPSTitleEvent kNoTitle;

    // Puts the decoded line into ConsoleOutput: a new entry when it starts a
    // new line, else in place of the last one.
    void KeepLine(const String& Text, bool StartsOnNewLine);

    TReaderOwner& FOwner;
    TStringList& FConsoleOutput;
    const TCPSReadEvent& FOnRead;
    const TNotifyEvent& FOnClear;
    const TCPSTitleEvent& FOnTitle;
    // The text of the line.
    TLineDecoder FDecoder;
    // Whether ConsoleOutput's last entry holds the line's last decoded text,
    // as it was left when the list had FKeptChanges changes.
    bool FLineKept = false;
    std::uint64_t FKeptChanges = 0;
};

}  // namespace cps

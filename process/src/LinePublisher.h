// The consumer of a reader's line assembly: decodes each published line from
// the ANSI code page, keeps it in ConsoleOutput unless the owner keeps its own
// data, and raises OnRead, then OnReadUtf8 with the line's UTF-8.
#pragma once

#include <cstdint>
#include <string>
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
                   const TNotifyEvent& OnClear = kNoClear, const TCPSTitleEvent& OnTitle = kNoTitle,
                   const TCPSReadUtf8Event& OnReadUtf8 = kNoUtf8Event);
    TLinePublisher(const TLinePublisher&) = delete;
    TLinePublisher& operator=(const TLinePublisher&) = delete;

    void LineChanging(std::size_t Offset) override { FDecoder.Rewrite(Offset); }
    void LineMoving(std::size_t Size, std::size_t Room) override { FDecoder.LineMoves(Size, Room); }
    // ConsoleOutput first, then OnRead, then OnReadUtf8.
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override;
    void LineEnded() override { FDecoder.Reset(); }
    // TTerminalEvents: ConsoleOutput is emptied, then OnClear; OnTitle.
    void OutputCleared() override;
    void TitleChanged(std::string_view Title) override;
    // The run was abandoned: a publish in progress raises no further event.
    void Stop() { ++FStops; }

private:
    static inline const TNotifyEvent kNoClear;
    static inline const TCPSTitleEvent kNoTitle;

    // Puts the decoded line into ConsoleOutput: a new entry when it starts a
    // new line, else in place of the last one.
    void KeepLine(const String& Text, bool StartsOnNewLine);

    static inline const TCPSReadUtf8Event kNoUtf8Event;

    TReaderOwner& FOwner;
    TStringList& FConsoleOutput;
    const TCPSReadEvent& FOnRead;
    const TNotifyEvent& FOnClear;
    const TCPSTitleEvent& FOnTitle;
    const TCPSReadUtf8Event& FOnReadUtf8;
    unsigned FStops = 0;
    // The line's UTF-8 where it is not its bytes (Windows).
    std::string FUtf8;
    // The text of the line.
    TLineDecoder FDecoder;
    // Whether ConsoleOutput's last entry holds the line's last decoded text,
    // as it was left when the list had FKeptChanges changes.
    bool FLineKept = false;
    std::uint64_t FKeptChanges = 0;
};

}  // namespace cps

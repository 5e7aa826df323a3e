// The consumer of a reader's line assembly: decodes each published line from
// the ANSI code page, keeps it in the reader's ConsoleOutput unless the owner
// keeps its own data, and raises the reader's OnRead, then OnReadUtf8 with the
// line's UTF-8; in terminal mode also OnClear, OnTitle and OnBell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <platform/Strings.h>

#include <process/ConsoleTypes.h>
#include <process/Reader.h>

#include "LineAssembler.h"
#include "LineDecoder.h"
#include "TerminalEvents.h"

namespace cps {

class TLinePublisher final : public TLineSink, public TTerminalEvents {
public:
    // Owner is the reader's; the reader's events are read each time one is
    // raised.
    TLinePublisher(TReaderOwner& Owner, TBaseReader& Reader);
    TLinePublisher(const TLinePublisher&) = delete;
    TLinePublisher& operator=(const TLinePublisher&) = delete;

    void LineChanging(std::size_t Offset) override { FDecoder.Rewrite(Offset); }
    void LineMoving(std::size_t Size, std::size_t Room) override { FDecoder.LineMoves(Size, Room); }
    // ConsoleOutput first, then OnRead, then OnReadUtf8.
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override;
    void LineEnded() override { FDecoder.Reset(); }
    // TTerminalEvents: ConsoleOutput is emptied, then OnClear; OnTitle; OnBell.
    void OutputCleared() override;
    void TitleChanged(std::string_view Title) override;
    void Bell() override;
    // The run was abandoned: a publish in progress raises no further event.
    void Stop() { ++FStops; }

private:
    // Puts the decoded line into ConsoleOutput: a new entry when it starts a
    // new line, else in place of the last one.
    void KeepLine(const String& Text, bool StartsOnNewLine);

    TReaderOwner& FOwner;
    TBaseReader& FReader;
    TStringList& FConsoleOutput;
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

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

namespace cps {

class TLinePublisher final : public TLineSink {
public:
    // Owner, ConsoleOutput and OnRead are the reader's; OnRead is read at
    // each publish.
    TLinePublisher(TReaderOwner& Owner, TStringList& ConsoleOutput, const TCPSReadEvent& OnRead);
    TLinePublisher(const TLinePublisher&) = delete;
    TLinePublisher& operator=(const TLinePublisher&) = delete;

    void LineChanging(std::size_t Offset) override { FDecoder.Rewrite(Offset); }
    void LineMoving(std::size_t Size, std::size_t Room) override { FDecoder.LineMoves(Size, Room); }
    // ConsoleOutput first, then OnRead.
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override;
    void LineEnded() override { FDecoder.Reset(); }

private:
    // Puts the decoded line into ConsoleOutput: a new entry when it starts a
    // new line, else in place of the last one.
    void KeepLine(const String& Text, bool StartsOnNewLine);

    TReaderOwner& FOwner;
    TStringList& FConsoleOutput;
    const TCPSReadEvent& FOnRead;
    // The text of the line.
    TLineDecoder FDecoder;
    // Whether ConsoleOutput's last entry holds the line's last decoded text,
    // as it was left when the list had FKeptChanges changes.
    bool FLineKept = false;
    std::uint64_t FKeptChanges = 0;
};

}  // namespace cps

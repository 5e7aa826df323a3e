#include "LinePublisher.h"

#include <platform/Text.h>

namespace cps {

TLinePublisher::TLinePublisher(TReaderOwner& Owner, TBaseReader& Reader)
    : FOwner(Owner), FReader(Reader), FConsoleOutput(*Reader.FConsoleOutput)
{
}

void TLinePublisher::OutputCleared()
{
    if (!FOwner.OwnerData())
        FConsoleOutput.Clear();
    FLineKept = false;
    if (FReader.OnClear)
        FReader.OnClear(FOwner.EventSender());
}

void TLinePublisher::Bell()
{
    if (FReader.OnBell)
        FReader.OnBell(FOwner.EventSender());
}

void TLinePublisher::TitleChanged(std::string_view Title)
{
    FReader.FTitle = AnsiToString(Title.data(), Title.size());
    if (FReader.OnTitle)
        FReader.OnTitle(FOwner.EventSender(), FReader.FTitle);
}

void TLinePublisher::LinePublished(std::string_view Line, bool StartsOnNewLine)
{
    // Nobody sees the UTF-16 text when no handler wants it and the owner
    // keeps its own data: it is then not decoded at all.
    const bool Kept = !FOwner.OwnerData();
    if (!Kept)
        FLineKept = false;  // the list no longer holds the text decoded last
    if (Kept || FReader.OnRead) {
        const String& Text = FDecoder.Decode(Line);
        if (Kept)
            KeepLine(Text, StartsOnNewLine);
        const unsigned Stops = FStops;
        if (FReader.OnRead)
            FReader.OnRead(FOwner.EventSender(), Text, StartsOnNewLine);
        if (FStops != Stops)
            return;  // the handler abandoned the run; Line is no longer its
    }
    if (FReader.OnReadUtf8)
        FReader.OnReadUtf8(FOwner.EventSender(), AnsiToUtf8(Line, FUtf8), StartsOnNewLine);
}

void TLinePublisher::KeepLine(const String& Text, bool StartsOnNewLine)
{
    const Integer Count = FConsoleOutput.Count();
    if (StartsOnNewLine || Count == 0) {
        FConsoleOutput.Add(Text);
    } else if (FLineKept && FConsoleOutput.Changes() == FKeptChanges) {
        // The last entry is the text decoded before, which nobody has
        // changed since: only what the decoder changed is written.
        FConsoleOutput.PutTail(Count - 1, Text, FDecoder.Unchanged());
    } else {
        FConsoleOutput.Put(Count - 1, Text);
    }
    FLineKept = true;
    FKeptChanges = FConsoleOutput.Changes();
}

}  // namespace cps

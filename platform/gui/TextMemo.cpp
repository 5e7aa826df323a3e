#include "TextMemo.h"

#include <algorithm>

namespace cps::gui {

String ToLineFeeds(const String& Text)
{
    String Result;
    Result.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r') {
            Result += u'\n';
            if (I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
        } else {
            Result += Text[I];
        }
    }
    return Result;
}

void TTextMemo::SetText(const String& Text)
{
    FText = ToLineFeeds(Text);
    FCaret = 0;
}

const String& TTextMemo::LineBreak() const
{
    static const String Break = u"\n";
    return Break;
}

Integer TTextMemo::LineCount() const
{
    return static_cast<Integer>(std::count(FText.begin(), FText.end(), u'\n')) + 1;
}

Integer TTextMemo::LineStart(Integer Index) const
{
    std::size_t Start = 0;
    for (Integer I = 0; I < Index; ++I) {
        const auto Break = FText.find(u'\n', Start);
        if (Break == String::npos)
            return -1;
        Start = Break + 1;
    }
    return static_cast<Integer>(Start);
}

Integer TTextMemo::LineLength(Integer Index) const
{
    const Integer Start = LineStart(Index);
    if (Start < 0)
        return 0;
    const auto Break = FText.find(u'\n', Start);
    return static_cast<Integer>((Break == String::npos ? FText.size() : Break) - Start);
}

String TTextMemo::Line(Integer Index) const
{
    const Integer Start = LineStart(Index);
    if (Start < 0)
        return String();
    return FText.substr(Start, LineLength(Index));
}

void TTextMemo::Replace(Integer Start, Integer Length, const String& Text)
{
    FText.replace(Start, Length, ToLineFeeds(Text));
    FCaret = Start + static_cast<Integer>(ToLineFeeds(Text).size());
}

void TTextMemo::SetCaret(Integer Position)
{
    FCaret = std::clamp<Integer>(Position, 0, TextLength());
}

}  // namespace cps::gui

#include "win32/MemoText.win32.h"

#include <algorithm>

namespace cps::gui::win32 {

String ToCrLf(const String& Text)
{
    String Result;
    Result.reserve(Text.size() + Text.size() / 32);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char16_t C = Text[I];
        if (C == u'\r' || C == u'\n') {
            Result += u"\r\n";
            if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
        } else {
            Result += C;
        }
    }
    return Result;
}

Integer TMemoText::LineStart(Integer Index) const
{
    if (Index < 0 || Index >= LineCount())
        return -1;
    return FLineStarts[static_cast<std::size_t>(Index)];
}

Integer TMemoText::LineLength(Integer Index) const
{
    const Integer Start = LineStart(Index);
    if (Start < 0)
        return 0;
    const Integer End = Index + 1 < LineCount() ? FLineStarts[static_cast<std::size_t>(Index) + 1] - 2 : Length();
    return End - Start;
}

Integer TMemoText::LineAt(Integer Position) const
{
    const auto After = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Position);
    return static_cast<Integer>(std::max<std::ptrdiff_t>(After - FLineStarts.begin() - 1, 0));
}

String TMemoText::Line(Integer Index) const
{
    const Integer Start = LineStart(Index);
    if (Start < 0)
        return String();
    return FText.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(LineLength(Index)));
}

void TMemoText::SetText(const String& Text)
{
    FText = ToCrLf(Text);
    IndexLinesFrom(0);
}

Integer TMemoText::Replace(Integer Start, Integer Count, const String& Text)
{
    Start = std::clamp<Integer>(Start, 0, Length());
    Count = std::clamp<Integer>(Count, 0, Length() - Start);
    const String New = ToCrLf(Text);
    FText.replace(static_cast<std::size_t>(Start), static_cast<std::size_t>(Count), New);
    // Lines before the one holding Start are unchanged.
    const auto Line = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Start) - FLineStarts.begin() - 1;
    IndexLinesFrom(static_cast<Integer>(std::max<std::ptrdiff_t>(Line, 0)));
    return Start + static_cast<Integer>(New.size());
}

void TMemoText::IndexLinesFrom(Integer Index)
{
    FLineStarts.resize(static_cast<std::size_t>(Index) + 1);
    std::size_t Position = static_cast<std::size_t>(FLineStarts.back());
    while ((Position = FText.find(u"\r\n", Position)) != String::npos) {
        Position += 2;
        FLineStarts.push_back(static_cast<Integer>(Position));
    }
}

}  // namespace cps::gui::win32

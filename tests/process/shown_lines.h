// What a consumer of terminal mode's line view shows: the lines as the
// publisher gives them (a part replaces the line it continues), the clears,
// the titles and the bells.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "LineAssembler.h"
#include "TerminalEvents.h"

namespace terminal_test {

class TShownLines : public cps::TLineSink, public cps::TTerminalEvents {
public:
    std::vector<std::string> Lines;
    std::vector<std::string> Titles;
    int Clears = 0;
    int Bells = 0;

    void LineChanging(std::size_t) override {}
    void LineMoving(std::size_t, std::size_t) override {}
    void LinePublished(std::string_view Line, bool StartsOnNewLine) override
    {
        if (StartsOnNewLine || Lines.empty())
            Lines.emplace_back(Line);
        else
            Lines.back() = Line;
    }
    void LineEnded() override {}
    void OutputCleared() override
    {
        Lines.clear();
        ++Clears;
    }
    void TitleChanged(std::string_view Title) override { Titles.emplace_back(Title); }
    void Bell() override { ++Bells; }
};

}  // namespace terminal_test

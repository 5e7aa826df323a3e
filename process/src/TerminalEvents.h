// What terminal mode's line view raises beside the lines themselves.
#pragma once

#include <string_view>

namespace cps {

class TTerminalEvents {
public:
    // The screen and its scroll-back were cleared: the output so far is gone
    // (ConsoleOutput, the owner's view).
    virtual void OutputCleared() = 0;
    // A window title, as UTF-8.
    virtual void TitleChanged(std::string_view Title) = 0;
    // The bell (BEL).
    virtual void Bell() = 0;

protected:
    ~TTerminalEvents() = default;
};

}  // namespace cps

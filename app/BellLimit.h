// The bell as the window rings it: a program that rings in a flood (a
// `yes $'\a'`) gets one ring now and then, not a queue of thousands.
#pragma once

#include <chrono>
#include <optional>

class TBellLimit {
public:
    using TClock = std::chrono::steady_clock;
    // The shortest time between two rings.
    static constexpr std::chrono::milliseconds kInterval{200};

    // Whether a bell at Now rings: the first one does, and then the first
    // one at least kInterval after the last that rang; the others are
    // dropped, not put off.
    bool Admit(TClock::time_point Now);

private:
    std::optional<TClock::time_point> FLastRung;
};

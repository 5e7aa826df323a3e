// The pseudo console behind a TPseudoTerminal.
#pragma once

#include <platform/Terminal.h>

#include <windows.h>

#include <mutex>

namespace cps {

struct TPseudoTerminal::TImpl {
    // The pseudo console (an HPCON); null once closed. Close may come from
    // the watch thread while the owner resizes: both under Lock.
    std::mutex Lock;
    void* Console = nullptr;
    HANDLE InputRead = nullptr;  // the pseudo console's ends, until the child has started
    HANDLE OutputWrite = nullptr;
    HANDLE InputWrite = nullptr;  // ours, until handed over
    HANDLE OutputRead = nullptr;
};

}  // namespace cps

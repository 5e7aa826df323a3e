// The pseudo console behind a TPseudoTerminal.
#pragma once

#include <platform/OwnedHandle.h>
#include <platform/Terminal.h>

#include <windows.h>

#include <mutex>

namespace cps {

struct TPseudoTerminal::TImpl {
    // The pseudo console (an HPCON); null once closed. Close may come from
    // the watch thread while the owner resizes: both under Lock.
    std::mutex Lock;
    void* Console = nullptr;
    // The pseudo console's ends of the two pipes, until the child has started.
    TOwnedHandle InputRead;
    TOwnedHandle OutputWrite;
};

}  // namespace cps

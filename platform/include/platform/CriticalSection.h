// A lock that several threads take in turn.
#pragma once

#include <mutex>

namespace cps {

class TCriticalSection {
public:
    void Acquire() { FMutex.lock(); }
    void Release() { FMutex.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }
    // For std::lock_guard / std::unique_lock.
    void lock() { Acquire(); }
    void unlock() { Release(); }

private:
    std::mutex FMutex;
};

}  // namespace cps

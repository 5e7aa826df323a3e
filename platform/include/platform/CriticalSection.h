/// @file
/// A lock that several threads take in turn.
#pragma once

#include <mutex>

namespace cps {

/// A lock (not recursive) that several threads take in turn.
class TCriticalSection {
public:
    ///@{
    /// Takes the lock, waiting while another thread holds it.
    void Acquire() { FMutex.lock(); }
    void Enter() { Acquire(); }
    ///@}
    ///@{
    /// Gives the lock back; only the thread that holds it may.
    void Release() { FMutex.unlock(); }
    void Leave() { Release(); }
    ///@}
    ///@{
    /// For std::lock_guard / std::unique_lock.
    void lock() { Acquire(); }
    void unlock() { Release(); }
    ///@}

private:
    std::mutex FMutex;
};

}  // namespace cps

// What the backends' echo loops share.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "Plain.h"

namespace interactive {

// The thread-roles loop's hand-over: its reader thread puts what each read
// gave, the writing thread takes it once the reader has signalled it.
class THandOver {
public:
    // What one read gave; no bytes: the pipe has ended.
    void Put(const char* Bytes, std::size_t Size);
    // Moves what waits to Back, which holds Got of Capacity; false once the
    // pipe has ended or when the bytes do not fit.
    bool Take(char* Back, std::size_t Capacity, std::size_t& Got);

private:
    std::mutex FLock;
    std::string FBytes;   // under FLock
    bool FEnded = false;  // under FLock
};

// An echo of type TEcho, started; null when its Start failed.
template <class TEcho>
std::unique_ptr<TPlainEcho> Started()
{
    auto Echo = std::make_unique<TEcho>();
    if (!Echo->Start())
        return nullptr;
    return Echo;
}

}  // namespace interactive

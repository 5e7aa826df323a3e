// What this test program holds of the system, to show that a component gives
// back what it took.
#pragma once

#include <cstddef>

namespace testsupport {

// Threads of this process.
std::size_t OwnThreadCount();
// Handles (Windows) or descriptors (Linux) this process has open; 0 where they
// cannot be counted.
std::size_t OwnHandleCount();

}  // namespace testsupport

// What this test program holds of the system, to show that a component gives
// back what it took.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// Threads of this process.
std::size_t OwnThreadCount();
// The threads of this process, one "id name" each, comma-separated (the name
// empty where the system keeps none): what a failure shows of the threads
// that stayed.
std::string OwnThreadNames();
// Handles (Windows) or descriptors (Linux) this process has open; 0 where they
// cannot be counted.
std::size_t OwnHandleCount();

}  // namespace testsupport

#include "support/FrameworkThreads.h"

namespace testsupport {

// GoogleTest keeps its per-thread values in thread-specific keys here and
// starts no thread of its own.
void StartFrameworkThreads() {}

}  // namespace testsupport

// GoogleTest's own threads. On Windows it gives each thread that first uses
// one of its per-thread values (a SCOPED_TRACE, a skip, a failure) a thread
// that waits for that thread's end. Wine crashes a program that ends while
// one of its threads is still starting, and a test of a millisecond ends
// that early.
#pragma once

namespace testsupport {

// Has GoogleTest start the main thread's waiting thread now, before the
// tests, and waits until that thread runs. Where GoogleTest starts no thread
// of its own there is nothing to do.
void StartFrameworkThreads();

}  // namespace testsupport

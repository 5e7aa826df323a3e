// The pty pair behind a TPseudoTerminal.
#pragma once

#include <platform/OwnedHandle.h>
#include <platform/Terminal.h>

namespace cps {

// The terminal's output and input ends are copies of the master.
struct TPseudoTerminal::TImpl {
    TOwnedHandle Master;  // kept for the size, the modes and the control characters
    TOwnedHandle Slave;   // the child's side, until the child has started
};

}  // namespace cps

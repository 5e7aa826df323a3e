// The pty pair behind a TPseudoTerminal.
#pragma once

#include <platform/Terminal.h>

namespace cps {

struct TPseudoTerminal::TImpl {
    int Master = -1;  // kept for the size, the modes and the control characters
    int Slave = -1;   // the child's side, until the child has started
    int Output = -1;  // copies of the master for the read and the write thread
    int Input = -1;
};

}  // namespace cps

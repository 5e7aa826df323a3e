#include "ChildOutput.h"
#include "ChildSystem.h"

namespace child {

// A console program here has no windows of its own.
int RunWindows()
{
    EmitLine("unsupported");
    return 2;
}

}  // namespace child

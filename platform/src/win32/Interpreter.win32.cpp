#include <platform/Environment.h>
#include <platform/Interpreter.h>

namespace cps {

namespace os {

String InterpreterCommandLine()
{
    return GetEnvironmentVar(u"COMSPEC");
}

String InterpreterDirectory()
{
    return u"C:\\";
}

AnsiString InterpreterLineEnd()
{
    return "\r\n";
}

bool InterpreterOnTerminal()
{
    return false;
}

String InterpreterClearCommand()
{
    return String();
}

TEndOfInputKey InterpreterEndOfInputKey()
{
    return ekCtrlZ;
}

}  // namespace os

}  // namespace cps

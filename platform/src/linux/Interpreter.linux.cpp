#include <platform/Environment.h>
#include <platform/Interpreter.h>

namespace cps {

namespace os {

namespace {

// One argument for the command-line splitting of process start: in single
// quotes, which keep everything literally; a quote itself as '\''.
String QuotedArgument(const String& Argument)
{
    String Result = u"'";
    for (char16_t C : Argument) {
        if (C == u'\'')
            Result += u"'\\''";
        else
            Result += C;
    }
    return Result + u"'";
}

}  // namespace

String InterpreterCommandLine()
{
    String Shell = GetEnvironmentVar(u"SHELL");
    if (Shell.empty())
        Shell = u"/bin/sh";
    return QuotedArgument(Shell) + u" -i";
}

String InterpreterDirectory()
{
    return u"/";
}

AnsiString InterpreterLineEnd()
{
    return "\n";
}

bool InterpreterOnTerminal()
{
    return true;
}

String InterpreterClearCommand()
{
    return u"clear";
}

TEndOfInputKey InterpreterEndOfInputKey()
{
    return ekCtrlD;
}

}  // namespace os

}  // namespace cps

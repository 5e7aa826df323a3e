#include "StdPipes.h"

#include <platform/Errors.h>
#include <platform/Handles.h>

namespace cps {

TRWEHandles::~TRWEHandles() { Clear(); }

void TRWEHandles::Clear()
{
    SetRead(0);
    SetWrite(0);
    SetError(0);
}

namespace {

void CreatePipeFor(THandle& ReadEnd, THandle& WriteEnd, os::TPipeEnd ChildEnd)
{
    if (!os::CreateChildPipe(ReadEnd, WriteEnd, ChildEnd))
        RaiseLastOSError(u"CreatePipe");
}

}  // namespace

void CreateStdPipes(TRWEHandles& Local, TRWEHandles& Child, bool SeparateError)
{
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;

    if (Child.Write() == 0) {
        CreatePipeFor(ReadEnd, WriteEnd, os::TPipeEnd::Write);
        Child.SetWrite(WriteEnd);
        Local.SetRead(ReadEnd);
    }

    // Without a pipe of its own, standard error is the output handle itself:
    // a copy would change nothing.
    if (Child.Error() == 0 && SeparateError) {
        CreatePipeFor(ReadEnd, WriteEnd, os::TPipeEnd::Write);
        Child.SetError(WriteEnd);
        Local.SetError(ReadEnd);
    }

    if (Child.Read() == 0) {
        CreatePipeFor(ReadEnd, WriteEnd, os::TPipeEnd::Read);
        Child.SetRead(ReadEnd);
        Local.SetWrite(WriteEnd);
    }
}

}  // namespace cps

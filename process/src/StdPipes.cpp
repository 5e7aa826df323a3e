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

THandle DuplicateLocalHandle(THandle Source, bool CloseSource)
{
    THandle Result = 0;
    if (!os::DuplicateHandle(Source, Result, !CloseSource, CloseSource))
        RaiseLastOSError(u"DuplicateHandle");
    return Result;
}

namespace {

// A pipe with both ends inheritable; the end the child does not get is then
// replaced by a private copy.
void CreateInheritablePipe(THandle& ReadEnd, THandle& WriteEnd)
{
    if (!os::CreatePipe(ReadEnd, WriteEnd, true))
        RaiseLastOSError(u"CreatePipe");
}

}  // namespace

void CreateStdPipes(TRWEHandles& Local, TRWEHandles& Child, bool SeparateError)
{
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;

    if (Child.Write() == 0) {
        CreateInheritablePipe(ReadEnd, WriteEnd);
        Child.SetWrite(WriteEnd);
        Local.SetRead(DuplicateLocalHandle(ReadEnd, true));
    }

    if (Child.Error() == 0) {
        if (SeparateError) {
            CreateInheritablePipe(ReadEnd, WriteEnd);
            Child.SetError(WriteEnd);
            Local.SetError(DuplicateLocalHandle(ReadEnd, true));
        } else {
            Child.SetError(DuplicateLocalHandle(Child.Write(), false));
        }
    }

    if (Child.Read() == 0) {
        CreateInheritablePipe(ReadEnd, WriteEnd);
        Child.SetRead(ReadEnd);
        Local.SetWrite(DuplicateLocalHandle(WriteEnd, true));
    }
}

}  // namespace cps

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

THandle DuplicateLocalHandle(THandle Source)
{
    THandle Result = 0;
    if (!os::DuplicateHandle(Source, Result, true, false))
        RaiseLastOSError(u"DuplicateHandle");
    return Result;
}

namespace {

void CreateChildPipe(THandle& ReadEnd, THandle& WriteEnd, bool ChildReads)
{
    if (!os::CreateChildPipe(ReadEnd, WriteEnd, ChildReads))
        RaiseLastOSError(u"CreatePipe");
}

}  // namespace

void CreateStdPipes(TRWEHandles& Local, TRWEHandles& Child, bool SeparateError)
{
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;

    if (Child.Write() == 0) {
        CreateChildPipe(ReadEnd, WriteEnd, false);
        Child.SetWrite(WriteEnd);
        Local.SetRead(ReadEnd);
    }

    if (Child.Error() == 0) {
        if (SeparateError) {
            CreateChildPipe(ReadEnd, WriteEnd, false);
            Child.SetError(WriteEnd);
            Local.SetError(ReadEnd);
        } else {
            Child.SetError(DuplicateLocalHandle(Child.Write()));
        }
    }

    if (Child.Read() == 0) {
        CreateChildPipe(ReadEnd, WriteEnd, true);
        Child.SetRead(ReadEnd);
        Local.SetWrite(WriteEnd);
    }
}

}  // namespace cps

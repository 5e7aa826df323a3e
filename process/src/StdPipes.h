// The three anonymous pipes between a redirected child and this process, and
// the handle triples that hold their ends.
#pragma once

#include <array>

#include <platform/Object.h>
#include <platform/OwnedHandle.h>
#include <platform/Types.h>

namespace cps {

// Three handles (read, write, error), 0 = none. Every non-zero handle held is
// owned and closed when replaced, cleared or destroyed.
class TRWEHandles : public TObject {
public:
    TRWEHandles() = default;
    ~TRWEHandles() override;
    TRWEHandles(const TRWEHandles&) = delete;
    TRWEHandles& operator=(const TRWEHandles&) = delete;

    // The handle in a slot; ownership stays here.
    THandle Read() const { return FHandle[0].Get(); }
    THandle Write() const { return FHandle[1].Get(); }
    THandle Error() const { return FHandle[2].Get(); }
    // Replaces a slot's handle, closing the old one; storing the value the
    // slot already holds changes nothing. An old handle that cannot be
    // closed is not usable either: it is dropped.
    void SetRead(THandle Value) { FHandle[0].Reset(Value); }
    void SetWrite(THandle Value) { FHandle[1].Reset(Value); }
    void SetError(THandle Value) { FHandle[2].Reset(Value); }
    // Hands a slot's handle over to the caller and leaves 0 behind.
    THandle ExtractRead() { return FHandle[0].Release(); }
    THandle ExtractWrite() { return FHandle[1].Release(); }
    THandle ExtractError() { return FHandle[2].Release(); }
    // Closes and clears the slots in the order read, write, error.
    void Clear();

private:
    std::array<TOwnedHandle, 3> FHandle;
};

// An inheritable copy of Source within this process with the same access;
// Source stays open. Raises EOSError.
THandle DuplicateLocalHandle(THandle Source);

// Creates the child's standard output, error and input pipes, in that order,
// for every slot of Child that is still 0: the child's ends are inheritable,
// the ends kept in Local are private. Without SeparateError, Child's
// error handle is an inheritable copy of its output handle and Local's error
// slot stays 0. Raises EOSError; the handles made until then stay in the two
// triples, so that destroying them closes everything.
void CreateStdPipes(TRWEHandles& Local, TRWEHandles& Child, bool SeparateError);

}  // namespace cps

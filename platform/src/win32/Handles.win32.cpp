#include <platform/Handles.h>

#include <windows.h>

#include "win32/HandleCast.win32.h"

namespace cps {

namespace os {

bool CloseHandle(THandle Handle)
{
    return ::CloseHandle(win32::ToHandle(Handle)) != 0;
}

bool CreatePipe(THandle& ReadEnd, THandle& WriteEnd, bool Inheritable)
{
    SECURITY_ATTRIBUTES Security{};
    Security.nLength = sizeof Security;
    Security.bInheritHandle = Inheritable ? TRUE : FALSE;
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
    if (!::CreatePipe(&Read, &Write, &Security, 0))
        return false;
    ReadEnd = win32::FromHandle(Read);
    WriteEnd = win32::FromHandle(Write);
    return true;
}

bool CreateChildPipe(THandle& ReadEnd, THandle& WriteEnd, bool ChildReads)
{
    THandle Read = 0;
    THandle Write = 0;
    if (!CreatePipe(Read, Write, false))
        return false;
    if (!::SetHandleInformation(win32::ToHandle(ChildReads ? Read : Write), HANDLE_FLAG_INHERIT,
                                HANDLE_FLAG_INHERIT)) {
        const DWORD Error = ::GetLastError();
        ::CloseHandle(win32::ToHandle(Read));
        ::CloseHandle(win32::ToHandle(Write));
        ::SetLastError(Error);
        return false;
    }
    ReadEnd = Read;
    WriteEnd = Write;
    return true;
}

void EnlargePipeBuffer(THandle, Cardinal)
{
    // An anonymous pipe's buffer is fixed when it is made.
}

bool DuplicateHandle(THandle Source, THandle& Target, bool Inheritable, bool CloseSource)
{
    const HANDLE Process = GetCurrentProcess();
    HANDLE Copy = nullptr;
    const DWORD Options = DUPLICATE_SAME_ACCESS | (CloseSource ? DUPLICATE_CLOSE_SOURCE : 0);
    if (!::DuplicateHandle(Process, win32::ToHandle(Source), Process, &Copy, 0, Inheritable ? TRUE : FALSE,
                           Options))
        return false;
    Target = win32::FromHandle(Copy);
    return true;
}

bool ReadFile(THandle Handle, void* Buffer, Cardinal Size, Cardinal& BytesRead)
{
    DWORD Read = 0;
    if (!::ReadFile(win32::ToHandle(Handle), Buffer, Size, &Read, nullptr))
        return false;
    BytesRead = Read;
    return true;
}

bool WriteFile(THandle Handle, const void* Buffer, Cardinal Size, Cardinal& BytesWritten)
{
    DWORD Written = 0;
    if (!::WriteFile(win32::ToHandle(Handle), Buffer, Size, &Written, nullptr))
        return false;
    BytesWritten = Written;
    return true;
}

bool AllowWritesWithoutWaiting(THandle)
{
    // An anonymous pipe's writes wait for room; the writer queues instead.
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool WriteFileWithoutWaiting(THandle, const void*, Cardinal, Cardinal&)
{
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

}  // namespace os

}  // namespace cps

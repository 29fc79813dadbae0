#pragma once
// The sound event system's file callbacks over the engine file system, so
// event projects and their sounds come from loose files or packages like
// every other asset. A handle given to the event system is a
// File_containter. Results: 0 success, 22 end of file (a short read, with
// the bytes it got; a failed seek), 23 file not found, 37 a null handle.
// Each open file is used through its own handle; the callbacks keep no
// shared state.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/files/FileReaderContainer.h"

struct File_containter
{
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> m_file;
    String m_name;
};

int FMODFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
int FMODFileClose(void* handle, void* userData);
int FMODFileRead(void* handle, void* buffer, unsigned count, unsigned* bytesRead, void* userData);
int FMODFileSeek(void* handle, unsigned position, void* userData);

// The memory callbacks: the engine allocator under memory group 3.
void* FMODAlloc(unsigned size, unsigned type, const char* source);
void* FMODRealloc(void* block, unsigned size, unsigned type, const char* source);
void FMODFree(void* block, unsigned type, const char* source);

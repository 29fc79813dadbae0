#pragma once
// TFileOperations: what the file hooks do to one kind of open file, reader
// (Ptr<CFileReaderContainer>) or writer (Ptr<CFileWriterContainer>). Each
// operation finds the container of the handle in GSquirrelFileTables and holds
// a reference to it for the length of the call. A handle that names no open
// file of the kind fails without touching either table.

#include "squirrel/files/SquirrelFileTables.h"

#include <cstdint>

template <class TPtr>
class TFileOperations
{
public:
    // The container of an open handle, with a new reference; null otherwise.
    static TPtr Get(uint32_t handle);
    // Writers: the file's FlushBuffers; readers have nothing to flush.
    static bool Flush(uint32_t handle);
    // Releases the handle's entry.
    static void Free(uint32_t handle);
    // origin 0 from the start, 1 from the current position, 2 from the end.
    static bool Seek(uint32_t handle, int32_t offset, int origin);
    // The position, or -1 for a handle that names no open file.
    static int32_t Tell(uint32_t handle);
    // Closes the file and frees the handle; the container goes with its last
    // reference.
    static bool Close(uint32_t handle);
    // True at the end of the file, and for a handle that names no open file.
    static bool Eof(uint32_t handle);
};

using CSquirrelFileWriterOperations = TFileOperations<CSquirrelFileWriterPtr>;
using CSquirrelFileReaderOperations = TFileOperations<CSquirrelFileReaderPtr>;

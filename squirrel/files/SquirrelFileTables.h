#pragma once
// CSquirrelFileTables: the open files of the script libraries, kept in two
// tables (writers and readers) and named by small handles instead of C library
// file pointers. The script host owns the one instance and publishes it in
// GSquirrelFileTables while the VM lives; the file hooks (SquirrelFiles.h) go
// through it.
//
// Handle (32 bits, passed where the script library keeps its file pointer):
// bits 0-15 the entry's index in its table, bit 16 set for a writer, bit 17
// set for a reader. Exactly one flag is set, so no handle is 0 (no file).
// A table grows to 2n + 2 entries when full; an entry closed in the middle
// stays empty (never reused), and closing the last entry also drops the empty
// ones before it.
//
// No lock: the hooks run on the thread that runs the VM. Only the containers'
// reference counts are shared (atomic counts).

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/files/FileReaderContainer.h"
#include "core/files/FileWriterContainer.h"

#include <cstdint>

using CSquirrelFileWriterPtr = Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe>;
using CSquirrelFileReaderPtr = Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe>;

class CSquirrelFileTables
{
public:
    static constexpr uint32_t HandleIndexMask = 0xFFFF;
    static constexpr uint32_t WriterHandleFlag = 0x10000;
    static constexpr uint32_t ReaderHandleFlag = 0x20000;
    // A table never holds more entries than an index can name.
    static constexpr uint32_t MaxEntries = HandleIndexMask + 1;

    CSquirrelFileTables() = default;
    CSquirrelFileTables(const CSquirrelFileTables&) = delete;
    CSquirrelFileTables& operator=(const CSquirrelFileTables&) = delete;

    // Append the container and return its handle; 0 when the table is full.
    uint32_t PushFileWriter(const CSquirrelFileWriterPtr& container);
    uint32_t PushFileReader(const CSquirrelFileReaderPtr& container);
    // Release the entry of an open handle of the table's kind; any other
    // handle is ignored.
    void FreeFileWriter(uint32_t handle);
    void FreeFileReader(uint32_t handle);

    // The open container of a handle (a new reference), or null when the
    // handle names no open file of that kind.
    CSquirrelFileWriterPtr GetFileWriter(uint32_t handle) const;
    CSquirrelFileReaderPtr GetFileReader(uint32_t handle) const;

    // Entries, empty ones included (for diagnostics and tests).
    uint32_t GetFileWriterCount() const { return m_fileWriters.Count(); }
    uint32_t GetFileReaderCount() const { return m_fileReaders.Count(); }

private:
    TDynArray<CSquirrelFileWriterPtr> m_fileWriters;
    TDynArray<CSquirrelFileReaderPtr> m_fileReaders;
};

// The script host's tables while its VM lives; null otherwise (every open then
// fails).
extern CSquirrelFileTables* GSquirrelFileTables;

/*
 * Turns open file containers into small numeric handles and back. Pushing appends to the table of
 * the kind and combines the new index with the kind's flag; getting and freeing both go through
 * FindEntry, which checks flag, range and emptiness before an entry is touched.
 */
#include "squirrel/files/SquirrelFileTables.h"

CSquirrelFileTables* GSquirrelFileTables = nullptr;

namespace
{
template <class TPtr>
uint32_t PushEntry(TDynArray<TPtr>& table, const TPtr& container, uint32_t flag)
{
    // The count before the append is the index of the new entry.
    const uint32_t count = table.Count();
    if (count >= CSquirrelFileTables::MaxEntries)
        return 0;
    // Capacity grows 0, 2, 6, 14 and so on.
    if (count == table.Capacity())
        table.Reserve(count * 2 + 2);
    table.PushBack(container);
    // The third writer pushed into an empty table gets 2 | 0x10000, which is 0x10002.
    return count | flag;
}

// The index of an open handle of the table's kind, or -1.
template <class TPtr>
int64_t FindEntry(const TDynArray<TPtr>& table, uint32_t handle, uint32_t flag)
{
    // Compares all the upper bits, so a handle of the other kind, one with both flags and 0 are
    // all refused.
    if ((handle & ~CSquirrelFileTables::HandleIndexMask) != flag)
        return -1;
    const uint32_t index = handle & CSquirrelFileTables::HandleIndexMask;
    if (index >= table.Count() || table[index].IsNull())
        return -1;
    return index;
}

template <class TPtr>
void FreeEntry(TDynArray<TPtr>& table, uint32_t handle, uint32_t flag)
{
    const int64_t index = FindEntry(table, handle, flag);
    if (index < 0)
        return;
    // Freeing C in [A, empty, C] leaves [A]. Indexes dropped this way are given out again by later
    // pushes, so an old handle value can come to name another file.
    if (index + 1 == table.Count())
    {
        table.PopBack();
        while (table.Count() > 0 && table[table.Count() - 1].IsNull())
            table.PopBack();
    }
    else
    {
        // Entries behind this one must keep their index, since it is part of their handles; so the
        // entry is emptied, not removed.
        table[static_cast<uint32_t>(index)] = nullptr;
    }
}
} // namespace

uint32_t CSquirrelFileTables::PushFileWriter(const CSquirrelFileWriterPtr& container)
{
    return PushEntry(m_fileWriters, container, WriterHandleFlag);
}

uint32_t CSquirrelFileTables::PushFileReader(const CSquirrelFileReaderPtr& container)
{
    return PushEntry(m_fileReaders, container, ReaderHandleFlag);
}

void CSquirrelFileTables::FreeFileWriter(uint32_t handle) { FreeEntry(m_fileWriters, handle, WriterHandleFlag); }

void CSquirrelFileTables::FreeFileReader(uint32_t handle) { FreeEntry(m_fileReaders, handle, ReaderHandleFlag); }

CSquirrelFileWriterPtr CSquirrelFileTables::GetFileWriter(uint32_t handle) const
{
    const int64_t index = FindEntry(m_fileWriters, handle, WriterHandleFlag);
    return index < 0 ? CSquirrelFileWriterPtr() : m_fileWriters[static_cast<uint32_t>(index)];
}

CSquirrelFileReaderPtr CSquirrelFileTables::GetFileReader(uint32_t handle) const
{
    const int64_t index = FindEntry(m_fileReaders, handle, ReaderHandleFlag);
    return index < 0 ? CSquirrelFileReaderPtr() : m_fileReaders[static_cast<uint32_t>(index)];
}

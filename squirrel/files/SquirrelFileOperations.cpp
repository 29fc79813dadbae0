/*
 * Runs the file operations for reader and writer handles from one set of templates. Each method
 * that needs the container fetches it through Get, returns its failure value if that is null, and
 * otherwise calls the helper overload that fits the container's type. Find and FreeHandle choose
 * the table by a tag pointer, since a bare handle has no type to overload on.
 */
#include "squirrel/files/SquirrelFileOperations.h"

namespace
{
// The unnamed pointer only selects the overload, as C++ can't overload on the return type; its
// value is never read. Without published tables every look-up gives null.
CSquirrelFileWriterPtr Find(uint32_t handle, const CSquirrelFileWriterPtr*)
{
    return GSquirrelFileTables ? GSquirrelFileTables->GetFileWriter(handle) : CSquirrelFileWriterPtr();
}

CSquirrelFileReaderPtr Find(uint32_t handle, const CSquirrelFileReaderPtr*)
{
    return GSquirrelFileTables ? GSquirrelFileTables->GetFileReader(handle) : CSquirrelFileReaderPtr();
}

void FreeHandle(uint32_t handle, const CSquirrelFileWriterPtr*)
{
    if (GSquirrelFileTables)
        GSquirrelFileTables->FreeFileWriter(handle);
}

void FreeHandle(uint32_t handle, const CSquirrelFileReaderPtr*)
{
    if (GSquirrelFileTables)
        GSquirrelFileTables->FreeFileReader(handle);
}

bool FlushContainer(CFileWriterContainer& writer) { return writer.GetFile()->FlushBuffers(); }
bool FlushContainer(CFileReaderContainer&) { return true; }

// A writer has no preloaded block: its file does the positioning.
bool SeekContainer(CFileWriterContainer& writer, int32_t offset, int origin)
{
    IFile* file = writer.GetFile();
    switch (origin)
    {
        case 0: return file->SetPositionToBegin(offset);
        case 1: return file->SetPosition(offset);
        // Moves to the end first and then by the offset, so -10 in a file of 100 bytes lands at
        // 90. If the first move fails the second is not tried.
        case 2: return file->SetPositionToEnd() && file->SetPosition(offset);
        default: return false;
    }
}
bool SeekContainer(CFileReaderContainer& reader, int32_t offset, int origin) { return reader.Seek(offset, origin); }

int32_t TellContainer(CFileWriterContainer& writer) { return writer.GetFile()->GetPosition(); }
int32_t TellContainer(CFileReaderContainer& reader) { return reader.Tell(); }

bool CloseContainer(CFileWriterContainer& writer) { return writer.GetFile()->Close(); }
bool CloseContainer(CFileReaderContainer& reader) { return reader.Close(); }

bool EofContainer(CFileWriterContainer& writer) { return writer.GetFile()->Eof(); }
bool EofContainer(CFileReaderContainer& reader) { return reader.Eof(); }

// Picks the overloads above for the kind of TPtr.
template <class TPtr>
constexpr const TPtr* Kind()
{
    // Always null: only the type of the result matters.
    return nullptr;
}
} // namespace

template <class TPtr>
TPtr TFileOperations<TPtr>::Get(uint32_t handle)
{
    return Find(handle, Kind<TPtr>());
}

template <class TPtr>
bool TFileOperations<TPtr>::Flush(uint32_t handle)
{
    // The local reference keeps the container alive through the call, even if its table entry is
    // released meanwhile.
    const TPtr container = Get(handle);
    return container && FlushContainer(*container);
}

template <class TPtr>
void TFileOperations<TPtr>::Free(uint32_t handle)
{
    FreeHandle(handle, Kind<TPtr>());
}

template <class TPtr>
bool TFileOperations<TPtr>::Seek(uint32_t handle, int32_t offset, int origin)
{
    const TPtr container = Get(handle);
    return container && SeekContainer(*container, offset, origin);
}

template <class TPtr>
int32_t TFileOperations<TPtr>::Tell(uint32_t handle)
{
    const TPtr container = Get(handle);
    return container ? TellContainer(*container) : -1;
}

template <class TPtr>
bool TFileOperations<TPtr>::Close(uint32_t handle)
{
    const TPtr container = Get(handle);
    if (!container)
        return false;
    // The result is kept because the handle is freed whether or not closing succeeded. A second
    // Close on the same handle then finds nothing and returns false.
    const bool closed = CloseContainer(*container);
    Free(handle);
    return closed;
}

template <class TPtr>
bool TFileOperations<TPtr>::Eof(uint32_t handle)
{
    const TPtr container = Get(handle);
    // A handle without a file counts as being at the end, so a loop that reads until the end
    // stops.
    return !container || EofContainer(*container);
}

// The template bodies exist only in this source file, so both kinds must be instantiated here for
// other files to link.
template class TFileOperations<CSquirrelFileWriterPtr>;
template class TFileOperations<CSquirrelFileReaderPtr>;

/*
 * Gives the script library C-style file functions on top of the engine file system.
 * GSquirrelOpenFile parses the mode, opens a container and pushes it into GSquirrelFileTables; the
 * returned pointer is really the handle. The other hooks turn it back into a number, pick reader
 * or writer by its flag and pass the work to the matching operations.
 */
#include "squirrel/files/SquirrelFiles.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "squirrel/files/SquirrelFileOperations.h"

#include <cstdint>

namespace
{
const char* const LogChannel = "squirrel";
// Size of the in-memory file that a "V" write starts with.
constexpr uint32_t VirtualFileInitialSize = 4096;

// The pointer is never an address, only a 32-bit number widened to pointer size, so it must not be
// dereferenced.
uint32_t HandleOf(void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
void* HandleAsPointer(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
// The hooks tell the kinds apart by the writer flag alone.
bool IsWriter(uint32_t handle) { return (handle & CSquirrelFileTables::WriterHandleFlag) != 0; }

// size * count as a byte count; 0 when negative or beyond what one call moves.
uint32_t ByteCount(int size, int count)
{
    // Multiplied in 64 bits: 65536 * 65536 would overflow an int, but here it is seen as too large
    // and becomes 0.
    const int64_t bytes = static_cast<int64_t>(size) * count;
    return bytes > 0 && bytes <= INT32_MAX ? static_cast<uint32_t>(bytes) : 0;
}

uint32_t OpenForRead(const char* path, bool inMemory)
{
    const CSquirrelFileReaderPtr reader = GFileSystem.OpenFileForRead(String(path), !inMemory);
    // A container can come back whose file did not open, so both are checked before a handle is
    // given out.
    if (!reader || !reader->GetFile()->IsValid())
        return 0;
    return GSquirrelFileTables->PushFileReader(reader);
}

uint32_t OpenForWrite(const char* path, bool inMemory)
{
    // Has to precede the open, so that the path already names an in-memory file when the writer is
    // created.
    if (inMemory)
        GFileSystem.SetVirtualFile(String(path), nullptr, VirtualFileInitialSize);
    const CSquirrelFileWriterPtr writer = GFileSystem.OpenFileForWrite(String(path));
    if (!writer || !writer->GetFile()->IsValid())
        return 0;
    return GSquirrelFileTables->PushFileWriter(writer);
}
} // namespace

void* GSquirrelOpenFile(const char* path, const char* mode)
{
    bool read = false;
    bool write = false;
    bool inMemory = false;
    bool readPlus = false;
    bool append = false;
    // Letters may come in any order, apart from '+', which counts only after an 'r'. So "r+" is
    // refused, while "w+" opens as a plain write.
    for (const char* c = mode; *c; ++c)
    {
        switch (*c)
        {
            case 'r': read = true; break;
            case 'w': write = true; break;
            case 'V': inMemory = true; break;
            case '+': readPlus = readPlus || read; break;
            case 'a': append = true; break;
            default: break;
        }
    }
    // Tested first, so a mode such as "ra" is reported as an append.
    if (append)
    {
        GLogSystem.PrintF(LogChannel, LOG_WARNING, "Error opening file! File append not supported!\n");
        return nullptr;
    }
    if (readPlus || (read && write))
    {
        GLogSystem.PrintF(LogChannel, LOG_WARNING, "Error opening file! Read&write file access is not supported!\n");
        return nullptr;
    }
    // Stays 0 when there are no tables or the mode has neither 'r' nor 'w'; both end in the same
    // warning as a failed open.
    uint32_t handle = 0;
    if (GSquirrelFileTables && read)
        handle = OpenForRead(path, inMemory);
    else if (GSquirrelFileTables && write)
        handle = OpenForWrite(path, inMemory);
    if (handle == 0)
        GLogSystem.PrintF(LogChannel, LOG_WARNING, "Error opening file! %s\n", path);
    return HandleAsPointer(handle);
}

int GSquirrelFileRead(void* buffer, int size, int count, void* handle)
{
    const uint32_t h = HandleOf(handle);
    // Reading from a writer gives 0 bytes and not an error code.
    if (IsWriter(h))
        return 0;
    const CSquirrelFileReaderPtr reader = CSquirrelFileReaderOperations::Get(h);
    if (!reader)
        return 0;
    // The result counts bytes, not items as fread does: size 4 and count 10 give up to 40.
    return static_cast<int>(reader->Read(buffer, ByteCount(size, count)));
}

int GSquirrelFileWrite(void* buffer, int size, int count, void* handle)
{
    const uint32_t h = HandleOf(handle);
    if (!IsWriter(h))
        return 0;
    const CSquirrelFileWriterPtr writer = CSquirrelFileWriterOperations::Get(h);
    if (!writer)
        return 0;
    return static_cast<int>(writer->GetFile()->Write(buffer, ByteCount(size, count)));
}

int GSquirrelFileSeek(void* handle, int offset, int origin)
{
    const uint32_t h = HandleOf(handle);
    // A handle with no writer flag, even 0, goes to the reader side, where the table look-up
    // refuses it.
    const bool done = IsWriter(h) ? CSquirrelFileWriterOperations::Seek(h, offset, origin)
                                  : CSquirrelFileReaderOperations::Seek(h, offset, origin);
    // Turns the operations' bool into the C convention, where 0 means success; flush and close do
    // the same.
    return done ? 0 : 1;
}

int GSquirrelFTell(void* handle)
{
    const uint32_t h = HandleOf(handle);
    return IsWriter(h) ? CSquirrelFileWriterOperations::Tell(h) : CSquirrelFileReaderOperations::Tell(h);
}

int GSquirrelFFlush(void* handle)
{
    const uint32_t h = HandleOf(handle);
    const bool done = IsWriter(h) ? CSquirrelFileWriterOperations::Flush(h) : CSquirrelFileReaderOperations::Flush(h);
    return done ? 0 : 1;
}

int GSquirrelFClose(void* handle)
{
    const uint32_t h = HandleOf(handle);
    const bool done = IsWriter(h) ? CSquirrelFileWriterOperations::Close(h) : CSquirrelFileReaderOperations::Close(h);
    return done ? 0 : 1;
}

int GSquirrelFEOF(void* handle)
{
    const uint32_t h = HandleOf(handle);
    // Here non-zero means yes, unlike the status results of the hooks above.
    const bool end = IsWriter(h) ? CSquirrelFileWriterOperations::Eof(h) : CSquirrelFileReaderOperations::Eof(h);
    return end ? 1 : 0;
}

/*
 * Bridges the sound event system's file and memory callbacks to the engine file system and
 * allocator. Open allocates a container and hands it out as an opaque handle; read and seek cast
 * that handle back, and close deletes it, so a handle is dead once closed.
 */
#include "engine/sound/SoundEngineFiles.h"

#include "core/files/FileSystem.h"
#include "core/memory/Memory.h"

#include <new>

namespace
{
// Result codes of the callbacks.
constexpr int ResultOk = 0;
constexpr int ResultEndOfFile = 22;
constexpr int ResultFileNotFound = 23;
constexpr int ResultInvalidParam = 37;

// The memory group of the sound event system in the memory statistics.
constexpr uint8_t SoundEventSystemGroup = 3;
} // namespace

int FMODFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    if (!name)
        return ResultFileNotFound;
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(String(name), false);
    // The container is dereferenced at once, so success is judged by the inner file's validity and
    // not by a null pointer.
    if (!file->GetFile()->IsValid())
        return ResultFileNotFound;
    auto* container = new File_containter{file, String(name)};
    if (handle)
        *handle = container;
    if (fileSize)
        *fileSize = static_cast<unsigned>(file->GetFile()->GetSize());
    return ResultOk;
}

int FMODFileClose(void* handle, void*)
{
    if (!handle)
        return ResultInvalidParam;
    auto* container = static_cast<File_containter*>(handle);
    // Close drops the in-memory block as well as the file.
    container->m_file->Close();
    delete container;
    return ResultOk;
}

int FMODFileRead(void* handle, void* buffer, unsigned count, unsigned* bytesRead, void*)
{
    if (!handle)
        return ResultInvalidParam;
    if (!bytesRead)
        return ResultOk;
    auto* container = static_cast<File_containter*>(handle);
    // Asking for 4096 bytes with 1000 left stores 1000 and returns 22.
    const unsigned got = container->m_file->Read(buffer, count);
    *bytesRead = got;
    return got == count ? ResultOk : ResultEndOfFile;
}

int FMODFileSeek(void* handle, unsigned position, void*)
{
    if (!handle)
        return ResultInvalidParam;
    CFileReaderContainer& file = *static_cast<File_containter*>(handle)->m_file;
    // A position past the end lands at the end.
    const int32_t size = file.GetFile()->GetSize();
    // The comparison is unsigned, so a negative size is ruled out first; cast, it would look huge.
    // With size 500, position 800 becomes 500 and 200 stays 200.
    const int32_t clamped = size >= 0 && position > static_cast<unsigned>(size) ? size : static_cast<int32_t>(position);
    // A preloaded container moves its own position; otherwise the underlying file is moved.
    if (file.IsPreloaded())
    {
        file.Seek(clamped, 0);
        return ResultOk;
    }
    return file.GetFile()->SetPositionToBegin(clamped) ? ResultOk : ResultEndOfFile;
}

void* FMODAlloc(unsigned size, unsigned, const char*) { return GMallocTagged(size, SoundEventSystemGroup); }

void* FMODRealloc(void* block, unsigned size, unsigned, const char*)
{
    // Same group as FMODAlloc, so a resized block stays counted where it was allocated.
    return GReallocTagged(block, size, SoundEventSystemGroup);
}

void FMODFree(void* block, unsigned, const char*) { GFree(block); }

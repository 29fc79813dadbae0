/*
 * Adapts the engine's file system to the video layer's callbacks, with the reader itself as the
 * opaque handle that goes from open through read to close.
 */
#include "engine/video/VideoEngineFiles.h"

#include "core/files/FileSystem.h"

namespace
{
CFileReaderContainer* ValidReader(void* handle)
{
    auto* reader = static_cast<CFileReaderContainer*>(handle);
    return reader && reader->GetFile()->IsValid() ? reader : nullptr;
}
} // namespace

void* VideoOpen(const char* name)
{
    CFileReaderContainer* reader = GFileSystem.OpenFileForReadRaw(String(name), false);
    if (reader && !reader->GetFile()->IsValid())
    {
        // Deleted here because the caller gets null and has no handle to close.
        delete reader;
        return nullptr;
    }
    return reader;
}

long VideoRead(void* handle, void* buffer, long length)
{
    CFileReaderContainer* reader = ValidReader(handle);
    if (!reader)
        return -1;
    // Tested before the cast, which would turn a negative length into a huge unsigned one.
    if (length <= 0)
        return 0;
    // A preloaded reader copies from its block, never past its end.
    return static_cast<long>(reader->Read(buffer, static_cast<uint32_t>(length)));
}

void VideoClose(void* handle)
{
    CFileReaderContainer* reader = ValidReader(handle);
    if (!reader)
        return;
    reader->GetFile()->Close();
    delete reader;
}

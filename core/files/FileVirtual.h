#pragma once
// CFileVirtual: an in-memory file, over the bytes that the file system keeps
// for a path (CFileSystem::SetVirtualFile). The file does not own the bytes;
// several files may refer to the same storage at once, each with its own
// position, and none may outlive the in-memory file it refers to. Nothing is
// synchronised: one in-memory file is not read and written from two threads
// at once.

#include "core/base/DynArray.h"
#include "core/files/File.h"

// The bytes of one in-memory file: data, count and capacity.
using CVirtualFileStorage = TDynArray<char, TaggedAllocator<MEMTAG_FILESYSTEM>>;

class CFileVirtual : public IFile
{
public:
    // Reads and writes storage from position 0.
    explicit CFileVirtual(CVirtualFileStorage& storage)
        : m_storage(storage)
    {
    }

    // The file system attaches the storage when it makes the object: opening,
    // closing and flushing do nothing and succeed.
    bool CreateReader(String) override { return true; }
    bool CreateWriter(String, bool) override { return true; }
    bool Close() override { return true; }
    bool FlushBuffers() const override { return true; }

    // Copies what is left up to count bytes; 0 at the end.
    uint32_t Read(void* buffer, uint32_t count) override;
    // Overwrites from the position and extends the file as needed; a growing
    // write reallocates to exactly the new end. Bytes past the end of the
    // write keep their values. Returns count.
    uint32_t Write(const void* data, uint32_t count) override;

    int32_t GetSize() const override { return static_cast<int32_t>(m_storage.Count()); }
    uint64_t GetCreationTime() const override { return 0; }
    uint64_t GetLastAccessTime() const override { return 0; }
    uint64_t GetLastWriteTime() const override { return 0; }

    // Positions are clamped to [0, count]; all succeed.
    bool SetPositionToEnd() override;
    bool SetPositionToBegin(int32_t offset) override;
    bool SetPosition(int32_t offset) override;
    int32_t GetPosition() const override { return static_cast<int32_t>(m_position); }

    // An empty in-memory file is not valid.
    bool IsValid() const override { return m_storage.Count() != 0; }
    bool Eof() const override { return m_position == m_storage.Count(); }

private:
    void SetClamped(int64_t position);

    CVirtualFileStorage& m_storage;
    uint32_t m_position = 0; // always within [0, count]
};

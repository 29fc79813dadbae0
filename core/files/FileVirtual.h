#pragma once
// CFileVirtual: an in-memory file, over the bytes that the file system keeps
// for a path (CFileSystem::SetVirtualFile). Several files may refer to the
// same storage at once, each with its own position. A file the file system
// opens holds its bytes: they live on while it is open, also when the path's
// in-memory file is removed or replaced meanwhile (a loader thread may still
// be reading them). A file made over a caller's storage must not outlive it.
// Nothing is synchronised: one in-memory file is not read and written from
// two threads at once.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/files/File.h"

// The bytes of one in-memory file: data, count and capacity.
using CVirtualFileStorage = TDynArray<char, TaggedAllocator<MEMTAG_FILESYSTEM>>;

// The bytes of one in-memory file as the file system keeps them: shared by the
// path's entry and every file opened over them.
class CVirtualFileBytes : public CRefCountedObject
{
public:
    const char* GetClassName() const override { return "CVirtualFileBytes"; }
    CVirtualFileStorage m_storage;
};

class CFileVirtual : public IFile
{
public:
    // Reads and writes storage from position 0.
    explicit CFileVirtual(CVirtualFileStorage& storage)
        : m_storage(storage)
    {
    }
    // Reads and writes the shared bytes from position 0, holding them.
    explicit CFileVirtual(const Ptr<CVirtualFileBytes>& bytes)
        : m_bytes(bytes)
        , m_storage(bytes->m_storage)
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

    Ptr<CVirtualFileBytes> m_bytes; // null over a caller's storage
    CVirtualFileStorage& m_storage;
    uint32_t m_position = 0; // always within [0, count]
};

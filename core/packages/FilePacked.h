#pragma once
// CFilePacked: the file object over one entry of a mounted package. Stored
// entries are read straight from the package; compressed ones through a read
// slot of the asynchronous reader, taken when the file opens. Read-only.
//
// A compressed entry that proves damaged fails: the read that meets the
// damage and every later one return 0, and Eof() stays false, so callers can
// tell the failure from the normal end (where Eof() is true).

#include "core/files/File.h"
#include "core/packages/Package.h"

#include <cstdint>

class CFileSystem;

class CFilePacked : public IFile
{
public:
    // Looks paths up in the file system's packed indexes (GFileSystem when
    // null).
    explicit CFilePacked(CFileSystem* fileSystem = nullptr);
    ~CFilePacked() override;

    // The key text of the packed-file index for a path (GFileSystem's).
    static String ConvertPath(String path);

    // Opens the entry that the converted path names; false when no package
    // holds it or, for a compressed entry, no read slot is free.
    bool CreateReader(String path) override;
    bool CreateWriter(String, bool) override { return false; }
    bool Close() override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    bool FlushBuffers() const override { return false; }
    int32_t GetSize() const override;
    uint64_t GetCreationTime() const override { return 0; }
    uint64_t GetLastAccessTime() const override { return 0; }
    uint64_t GetLastWriteTime() const override;
    // The position is not clamped; reads at or past the end return 0.
    bool SetPositionToEnd() override;
    bool SetPositionToBegin(int32_t offset) override;
    bool SetPosition(int32_t offset) override;
    int32_t GetPosition() const override { return static_cast<int32_t>(m_position); }
    bool IsValid() const override { return m_entryIndex != -1; }
    bool Eof() const override;
    bool IsPacked() const override { return true; }

private:
    CFileSystem* m_fileSystem;
    Packages::Package* m_package = nullptr;
    int32_t m_entryIndex = -1;
    int32_t m_readSlot = -1; // the asynchronous reader's slot of a compressed entry
    uint32_t m_position = 0;
};

#pragma once
// CFileStd: a disk file, through the disk streams of the system layer. Paths
// are game paths ('\' or '/'); relative paths resolve against the process's
// current folder. A path that names anything but a regular file (a FIFO, a
// device, a folder) is not opened, with a warning that names it.
//
// A file that is not open answers Read and Write with 0, FlushBuffers and the
// positioning operations with false, GetSize and GetPosition with -1 and the
// times with 0. Destroying the object does not close the stream: the owning
// container closes the file before it deletes it.

#include "core/files/File.h"
#include "core/system/DiskFile.h"

class CFileStd : public IFile
{
public:
    CFileStd() = default;

    // Closes an open file first. Opens for reading ("rb"); the name becomes
    // the path, or empty on failure. Returns IsValid().
    bool CreateReader(String path) override;
    // Closes an open file first. Opens for appending ("ab") or writing ("wb":
    // created or truncated). When that fails, the missing parent folders are
    // created and the open is tried once more. Name and result as for
    // CreateReader.
    bool CreateWriter(String path, bool append) override;
    // False when not open; otherwise closes the stream, empties the name and
    // answers whether the close succeeded.
    bool Close() override;

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* data, uint32_t count) override;
    bool FlushBuffers() const override;
    // Flushes and forces the bytes to the disk.
    bool Sync() const;

    int32_t GetSize() const override;
    uint64_t GetCreationTime() const override;
    uint64_t GetLastAccessTime() const override;
    uint64_t GetLastWriteTime() const override;

    // Each is true when the stream reports a position that is not negative.
    bool SetPositionToEnd() override;
    bool SetPositionToBegin(int32_t offset) override;
    bool SetPosition(int32_t offset) override;
    int32_t GetPosition() const override;

    bool IsValid() const override { return m_handle != nullptr; }
    // The position is not negative and equals the size.
    bool Eof() const override;

private:
    // notRegular: the path names a FIFO, a device or a folder (logged).
    bool Open(const String& path, QZSys::EFileMode mode, bool& notRegular);
    bool Seek(int64_t offset, QZSys::EFileSeekMethod method);

    QZSys::FileHandle m_handle = nullptr;
};

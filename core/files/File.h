#pragma once
// IFile: one open file. Its kinds are CFileStd (a disk file), CFileVirtual (an
// in-memory file of the file system) and the packed file of the package
// layer. Callers never hold an IFile directly: the file system wraps each one
// in a reader or writer container (CFileReaderContainer, CFileWriterContainer),
// which owns it and closes it when the last reference goes.
//
// Failure is reported through results only: 0 bytes, false, -1 for sizes and
// positions, 0 for times. One file is used by one thread at a time.

#include "core/base/String.h"

#include <cstdint>

class IFile
{
public:
    IFile() = default;
    virtual ~IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    // --- Opening and closing ---
    virtual bool CreateWriter(String path, bool append) = 0;
    virtual bool CreateReader(String path) = 0;
    virtual bool Close() = 0;

    // --- Data; counts of bytes transferred ---
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual uint32_t Write(const void* data, uint32_t count) = 0;
    virtual bool FlushBuffers() const = 0;

    // --- Status ---
    // Size in bytes; -1 when not open.
    virtual int32_t GetSize() const = 0;
    // File times (100-ns ticks since 1601); 0 when they cannot be read.
    virtual uint64_t GetCreationTime() const = 0;
    virtual uint64_t GetLastAccessTime() const = 0;
    virtual uint64_t GetLastWriteTime() const = 0;

    // --- Position ---
    virtual bool SetPositionToEnd() = 0;
    // offset from the start.
    virtual bool SetPositionToBegin(int32_t offset) = 0;
    // offset from the current position.
    virtual bool SetPosition(int32_t offset) = 0;
    virtual int32_t GetPosition() const = 0;

    // The file is open (and, for in-memory files, not empty).
    virtual bool IsValid() const = 0;
    // The position is at the end.
    virtual bool Eof() const = 0;
    // True only for a file of the package layer.
    virtual bool IsPacked() const { return false; }

    // The path with which the file was last opened successfully; empty while
    // closed. Only disk files set it.
    const String& GetName() const { return m_name; }

protected:
    String m_name;
};

#pragma once
// The disk side of the system layer: opening, reading, writing, seeking and
// closing disk files; their sizes, times and access rights; copying, moving
// and deleting files; creating and removing folders.
//
// Paths are game paths or operating-system paths: every operation converts a
// copy first ('\' and '/' both become '/'; see CNativePath). Failure is
// reported through the result only (a null handle, false, -1 for sizes, 0 for
// times, None for rights); nothing is logged. The operations hold no lock and
// may be called from any thread; one handle must not be used by two threads
// at once.

#include <cstdint>
#include <cstdio>

namespace QZSys
{
// A buffered stream of the C library; null means no file. Operations take
// it by reference to a constant handle and never change the caller's copy
// (closing does not clear it).
using FileHandle = FILE*;

enum class EFileMode : int
{
    Read = 0,   // "rb": an existing file
    Write = 1,  // "wb": created, or truncated to empty
    Append = 2, // "ab": created, or written at its end
    // Any other value opens for reading.
};

enum class EFileSeekMethod : int
{
    Begin = 0,
    Current = 1, // also any other non-zero value
    End = 2,
};

enum class EFileAccessRights : int
{
    None = 0,      // not readable, or not there
    ReadWrite = 1, // the process may read and write it
    ReadOnly = 2,  // the process may read but not write it
};

// A file time: 100-nanosecond intervals since 1 January 1601 UTC, from
// whole seconds of the file's status; 0 means unknown.
using FileTime = uint64_t;
// A file size: the low 32 bits of the size; -1 means unknown.
using FileSize = int32_t;

// --- Streams ---
// Anything but a regular file (a FIFO, a device, a folder, a socket) is
// refused before a blocking open: opening a FIFO would wait for a writer for
// good. A refused path gives null with notRegular set (when given); a path
// that is missing or cannot be opened leaves it false.
FileHandle OpenFile(const char* path, EFileMode mode, bool* notRegular = nullptr);
// True when the path names something that exists and is not a regular file.
bool IsSpecialFile(const char* path);
// True when the stream closed without error.
bool CloseFile(const FileHandle& file);
bool FlushFile(const FileHandle& file);
// Flushes the stream and forces its bytes to the disk: a file that is about
// to be moved over another one is whole there first.
bool SyncFile(const FileHandle& file);
// The position after the seek as the stream tells it (-1 when it cannot).
int64_t SeekFile(const FileHandle& file, int64_t offset, EFileSeekMethod method);
// Bytes transferred: fewer at the end of the file or on an error.
uint32_t ReadFile(const FileHandle& file, void* buffer, uint32_t count);
uint32_t WriteFile(const FileHandle& file, const void* data, uint32_t count);

// --- Status; the creation time is the status-change time ---
FileTime GetFileCreationTime(const FileHandle& file);
FileTime GetFileLastAccessTime(const FileHandle& file);
FileTime GetFileLastWriteTime(const FileHandle& file);
FileTime GetFileLastWriteTime(const char* path);
FileSize GetFileSize(const FileHandle& file);
FileSize GetFileSize(const char* path);
// True for any existing entry, folders included.
bool IsFileExisting(const char* path);
EFileAccessRights GetFileAccessRights(const char* path);
// ReadWrite adds the write permission of owner, group and others;
// ReadOnly removes them; None is refused (false).
bool SetFileAccessRights(const char* path, EFileAccessRights rights);

// --- Files ---
// Copies in chunks of 32,768 bytes; the copy is forced to the disk before it
// is closed. Without overwrite an existing target is left alone (false). A
// source that cannot be opened leaves the target untouched. A failed read,
// write, sync or close gives false and removes the partial target.
bool CopyFile(const char* source, const char* target, bool overwrite);
// Renames; false when the target exists (and across file systems).
bool MoveFile(const char* source, const char* target);
// Renames over an existing target in one step (the target names the old or
// the new file at every moment), then forces the target's folder to the
// disk so that the move itself survives a power cut.
bool ReplaceFile(const char* source, const char* target);
bool DeleteFile(const char* path);

// --- Folders ---
// True when the folder exists afterwards; an existing file is false.
// Creates one level only.
bool CreateDirectory(const char* path);
// The folder must be empty.
bool DeleteDirectory(const char* path);
} // namespace QZSys

/*
 * Puts buffered C library streams on top of POSIX descriptors and status calls. OpenFile checks
 * and prepares a bare descriptor before it becomes a stream, and the stream operations then work
 * on that handle until it is closed. Path operations convert their path with CNativePath and ask
 * the system directly, without a handle. CopyFile is built from the other operations here. To
 * replace a file durably, write the new one, call SyncFile, close it and then call ReplaceFile.
 */
#include "core/system/DiskFile.h"

#include "core/memory/Memory.h"
#include "core/system/NativePath.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint32_t CopyChunkSize = 32768;

// Seconds since 1970 in 100-nanosecond intervals since 1601. The whole
// 64-bit seconds are used, so times after 2038 stay right.
QZSys::FileTime ToFileTime(int64_t seconds)
{
    // The addend is the 11,644,473,600 seconds between 1601 and 1970 in the same unit, so second 0
    // gives 116444736000000000 and second 1 gives 10,000,000 more.
    return static_cast<QZSys::FileTime>(seconds * 10000000LL + 116444736000000000LL);
}

bool StatHandle(const QZSys::FileHandle& file, struct stat64& status)
{
    return file && fstat64(fileno(file), &status) == 0;
}

bool StatPath(const char* path, struct stat64& status)
{
    const CNativePath nativePath(path);
    // Follows symbolic links: a link is judged by what it points to, and a dangling one counts as
    // missing.
    return stat64(nativePath.c_str(), &status) == 0;
}

QZSys::FileSize ToFileSize(const struct stat64& status)
{
    return static_cast<QZSys::FileSize>(static_cast<uint32_t>(status.st_size));
}

const char* ModeText(QZSys::EFileMode mode)
{
    switch (mode)
    {
        case QZSys::EFileMode::Write: return "wb";
        case QZSys::EFileMode::Append: return "ab";
        default: return "rb";
    }
}

int Whence(QZSys::EFileSeekMethod method)
{
    switch (method)
    {
        case QZSys::EFileSeekMethod::Begin: return SEEK_SET;
        case QZSys::EFileSeekMethod::End: return SEEK_END;
        default: return SEEK_CUR;
    }
}

int OpenFlags(QZSys::EFileMode mode)
{
    switch (mode)
    {
        // O_TRUNC is left out on purpose of order: OpenFile empties the file itself, once it knows
        // that it is a regular one.
        case QZSys::EFileMode::Write: return O_WRONLY | O_CREAT;
        case QZSys::EFileMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
        default: return O_RDONLY;
    }
}

// The folder part of a native path ("." for a bare name).
std::string FolderOf(const char* nativePath)
{
    const std::string path(nativePath);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at position 0 is the root itself, where substr would give an empty name: "/a" gives
    // "/", while "/a/b" gives "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies every byte of in to out; false on a failed read or a short write.
bool CopyStream(FILE* in, FILE* out)
{
    void* chunk = GMallocTagged(CopyChunkSize, MEMTAG_FILESYSTEM);
    bool copied = true;
    for (size_t read = fread(chunk, 1, CopyChunkSize, in); read > 0; read = fread(chunk, 1, CopyChunkSize, in))
    {
        if (fwrite(chunk, 1, read, out) != read)
        {
            copied = false;
            break;
        }
    }
    // fread returns 0 both at the end of the file and on an error, so only the stream's error flag
    // tells a complete copy from a broken one.
    if (ferror(in))
        copied = false;
    GFree(chunk);
    return copied;
}
} // namespace

namespace QZSys
{
FileHandle OpenFile(const char* path, EFileMode mode, bool* notRegular)
{
    if (notRegular)
        *notRegular = false;
    const CNativePath nativePath(path);
    // Opened without blocking and asked what it is before anything reads,
    // writes or truncates it: a FIFO opens at once this way.
    const int descriptor = open(nativePath.c_str(), OpenFlags(mode) | O_NONBLOCK | O_CLOEXEC | O_LARGEFILE, 0666);
    if (descriptor < 0)
    {
        // A folder opened for writing, and a FIFO without a reader, are
        // refused by the open itself.
        if (notRegular && (errno == EISDIR || errno == ENXIO))
            *notRegular = true;
        return nullptr;
    }
    struct stat64 status;
    if (fstat64(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        if (notRegular)
            *notRegular = true;
        close(descriptor);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking mode was needed for the open only and is taken off before the stream exists.
    // Truncation comes last, so a failure before it leaves the old contents intact.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (mode == EFileMode::Write && ftruncate64(descriptor, 0) != 0))
    {
        close(descriptor);
        return nullptr;
    }
    // From here the stream owns the descriptor and fclose closes both; if no stream is made, the
    // descriptor must still be closed here. Unlike fopen, fdopen does not truncate for "wb", which
    // is why ftruncate64 ran above.
    FileHandle file = fdopen(descriptor, ModeText(mode));
    if (!file)
        close(descriptor);
    return file;
}

bool IsSpecialFile(const char* path)
{
    struct stat64 status;
    return StatPath(path, status) && !S_ISREG(status.st_mode);
}

// The stream is gone even when fclose reports an error, so the handle must not be used or closed
// again after this call.
bool CloseFile(const FileHandle& file) { return file && fclose(file) == 0; }

bool FlushFile(const FileHandle& file) { return file && fflush(file) == 0; }

// The flush must come first: fsync covers only what has reached the system, not bytes still in the
// stream's buffer.
bool SyncFile(const FileHandle& file) { return FlushFile(file) && fsync(fileno(file)) == 0; }

int64_t SeekFile(const FileHandle& file, int64_t offset, EFileSeekMethod method)
{
    if (!file)
        return -1;
    // A refused seek leaves the stream where it was, and the position returned is then the old
    // one.
    fseeko64(file, offset, Whence(method));
    return ftello64(file);
}

uint32_t ReadFile(const FileHandle& file, void* buffer, uint32_t count)
{
    // With items of one byte, the count that fread returns is a number of bytes.
    return file ? static_cast<uint32_t>(fread(buffer, 1, count, file)) : 0;
}

uint32_t WriteFile(const FileHandle& file, const void* data, uint32_t count)
{
    return file ? static_cast<uint32_t>(fwrite(data, 1, count, file)) : 0;
}

FileTime GetFileCreationTime(const FileHandle& file)
{
    struct stat64 status;
    return StatHandle(file, status) ? ToFileTime(status.st_ctime) : 0;
}

FileTime GetFileLastAccessTime(const FileHandle& file)
{
    struct stat64 status;
    return StatHandle(file, status) ? ToFileTime(status.st_atime) : 0;
}

FileTime GetFileLastWriteTime(const FileHandle& file)
{
    struct stat64 status;
    return StatHandle(file, status) ? ToFileTime(status.st_mtime) : 0;
}

FileTime GetFileLastWriteTime(const char* path)
{
    struct stat64 status;
    return StatPath(path, status) ? ToFileTime(status.st_mtime) : 0;
}

FileSize GetFileSize(const FileHandle& file)
{
    struct stat64 status;
    return StatHandle(file, status) ? ToFileSize(status) : -1;
}

FileSize GetFileSize(const char* path)
{
    struct stat64 status;
    return StatPath(path, status) ? ToFileSize(status) : -1;
}

bool IsFileExisting(const char* path)
{
    struct stat64 status;
    return StatPath(path, status);
}

EFileAccessRights GetFileAccessRights(const char* path)
{
    const CNativePath nativePath(path);
    // Asks for both rights at once, then for reading alone; a file that may be written but not
    // read therefore ends up as None.
    if (access(nativePath.c_str(), R_OK | W_OK) == 0)
        return EFileAccessRights::ReadWrite;
    if (access(nativePath.c_str(), R_OK) == 0)
        return EFileAccessRights::ReadOnly;
    return EFileAccessRights::None;
}

bool SetFileAccessRights(const char* path, EFileAccessRights rights)
{
    if (rights == EFileAccessRights::None)
        return false;
    const CNativePath nativePath(path);
    struct stat64 status;
    if (stat64(nativePath.c_str(), &status) != 0)
        return false;
    // Keeps the permission bits and drops the file type, which chmod does not take. For example,
    // 0644 becomes 0666 for ReadWrite and 0444 for ReadOnly.
    mode_t mode = status.st_mode & 07777;
    if (rights == EFileAccessRights::ReadWrite)
        mode |= 0222;
    else if (rights == EFileAccessRights::ReadOnly)
        mode &= ~static_cast<mode_t>(0222);
    return chmod(nativePath.c_str(), mode) == 0;
}

bool CopyFile(const char* source, const char* target, bool overwrite)
{
    if (!overwrite && IsFileExisting(target))
        return false;
    // The source is opened before the target because opening the target for writing empties it.
    FileHandle in = OpenFile(source, EFileMode::Read);
    if (!in)
        return false;
    FileHandle out = OpenFile(target, EFileMode::Write);
    if (!out)
    {
        fclose(in);
        return false;
    }
    bool copied = CopyStream(in, out) && SyncFile(out);
    // Only a regular file that this copy created or truncated is removed
    // on failure, never a device or pipe given as the target.
    struct stat64 status;
    // Asked while the stream is still open, since the handle cannot be used after fclose.
    const bool regular = StatHandle(out, status) && S_ISREG(status.st_mode);
    if (fclose(out) != 0)
        copied = false;
    fclose(in);
    if (!copied && regular)
        DeleteFile(target);
    return copied;
}

bool MoveFile(const char* source, const char* target)
{
    // Checked first because rename by itself would replace an existing file.
    if (IsFileExisting(target))
        return false;
    const CNativePath from(source);
    const CNativePath to(target);
    return rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFile(const char* source, const char* target)
{
    const CNativePath from(source);
    const CNativePath to(target);
    if (rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The rename has already taken effect, so a folder that cannot be opened or synced does not
    // change the result.
    const int folder = open(FolderOf(to.c_str()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool DeleteFile(const char* path)
{
    const CNativePath nativePath(path);
    // Removes the name only: a handle that is still open keeps working, and a symbolic link goes
    // without its target.
    return unlink(nativePath.c_str()) == 0;
}

bool CreateDirectory(const char* path)
{
    const CNativePath nativePath(path);
    struct stat64 status;
    // A folder that is already there counts as success, so repeating the call does no harm.
    if (stat64(nativePath.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    return mkdir(nativePath.c_str(), 0777) == 0;
}

bool DeleteDirectory(const char* path)
{
    const CNativePath nativePath(path);
    return rmdir(nativePath.c_str()) == 0;
}
} // namespace QZSys

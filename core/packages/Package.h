#pragma once
// Package files: archives in the data folder ("data*.bin") holding many
// files, each stored as it is or as one zlib stream. This header holds the
// record of a mounted package and the operations that find and read its
// entries.
//
// Layout (little-endian, no signature): u32 entry count; per entry u32 name
// length, the name's bytes, u32 size, u32 packed size (0: stored), u64 offset
// from the data area's start, u64 last write time; u32 data start (the length
// of all of the above, this field included); then the entries' data, in entry
// order, without gaps.
//
// Package files are outside input: a head whose counts, lengths or offsets do
// not fit the file is rejected with a log line and the package is not
// mounted; an entry found by its hash is also checked against its full path;
// damaged compressed data is a failed read (0 bytes), never good bytes.
//
// Thread safety: a mounted package's entries never change. Every seek and
// read on its handle runs under the package's own lock, which also guards the
// cached position.

#include "core/base/DynArray.h"
#include "core/base/Path.h"
#include "core/base/String.h"
#include "core/system/DiskFile.h"
#include "core/system/Mutex.h"

#include <cstdint>
#include <memory>

namespace Packages
{
// An entry index that names no entry.
inline constexpr uint32_t InvalidEntry = 0xFFFFFFFFu;
// Names are read into a buffer of this many bytes, terminator included.
inline constexpr uint32_t NameBufferSize = 1024;
// Deflate never packs more than 1032 bytes into one; a compressed entry
// claiming more is damaged (and would make a reader allocate for nothing).
inline constexpr uint64_t MaxInflateRatio = 1032;
// The head's fixed bytes: the count and the data start.
inline constexpr uint32_t HeadFixedBytes = 8;
// An entry's fixed bytes besides its name.
inline constexpr uint32_t EntryFixedBytes = 28;

struct PackageEntry
{
    CPath path;              // the stored name, '/' turned into '\', case kept
    uint32_t hash = 0;       // HashPath of path
    uint32_t size = 0;       // bytes of the file
    uint32_t packedSize = 0; // 0: stored; else bytes of its zlib stream
    uint64_t offset = 0;     // from the start of the data area
    uint64_t lastWriteTime = 0;

    bool IsCompressed() const { return packedSize != 0; }
};

struct Package
{
    Package() = default;
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    String name; // the path it was mounted from, for log lines
    QZSys::FileHandle handle = nullptr;
    uint64_t position = 0;  // the handle's position as last set or advanced; guarded by lock
    CMutex* lock = nullptr; // owned; made at mount
    uint32_t dataStart = 0;
    TDynArray<PackageEntry> entries;

    // The compressed entry that ReadFile is partway through, inflated whole
    // and checked, so that reading it on in pieces (or going back in it)
    // does not inflate it again. Dropped once a read reaches the entry's
    // end, or when another compressed entry is read. Guarded by lock.
    uint32_t inflatedEntry = 0xFFFFFFFFu;
    std::unique_ptr<unsigned char[]> inflated;
};

// MurmurHash2 (32-bit, seed 0) of the bytes.
uint32_t MurmurHash2(const void* bytes, uint32_t count);
// MurmurHash2 of path.AsString().
uint32_t HashPath(const CPath& path);

// Opens the package file and reads its head into package (which must be
// fresh). False, with package holding no entries and no handle, when the
// file cannot be opened or its head is damaged (logged).
bool MountPackage(const char* path, Package& package);
// Releases the entries, the lock and the handle; whether the close
// succeeded.
bool UnmountPackage(Package& package);

// The first entry whose hash and path equal path's; InvalidEntry when
// there is none.
uint32_t OpenFile(Package& package, const CPath& path);
void CloseFile(Package& package, uint32_t index);
// Positions the handle at the entry's offset plus offset. The caller
// holds the package's lock.
void SeekFile(Package& package, uint32_t index, uint32_t offset);
uint32_t GetFileSize(Package& package, uint32_t index);
// An index outside the table gives the first entry's time (0 without
// entries).
uint64_t GetFileLastWriteTime(Package& package, uint32_t index);
// Reads up to capacity bytes of the entry from position; the bytes read.
// A compressed entry is inflated whole and checked before any of it is
// handed out, once for a run of reads of it that ends at its end (see
// Package::inflated); damaged data gives 0.
uint32_t ReadFile(Package& package, uint32_t index, unsigned char* buffer, uint32_t capacity, uint32_t position);
// Reads count bytes at the entry's position through the package handle,
// skipping the seek when the cached position is already there. The
// caller holds the package's lock. The bytes read.
uint32_t ReadRaw(Package& package, uint32_t index, uint32_t position, unsigned char* buffer, uint32_t count);
} // namespace Packages

/*
 * Mounts a package by reading and checking its entry table, then finds entries by path and reads
 * their bytes. The index that OpenFile returns is what the other functions take to name an entry.
 * Stored data comes straight from the file, while a compressed entry is inflated whole and kept
 * until its last byte is read. The file handle, its tracked position and that one inflated buffer
 * are shared by the package's readers, so ReadFile works on them under the package's lock.
 */
#include "core/packages/Package.h"

#include "core/base/MurmurHash.h"

#include "core/log/Log.h"
#include "core/packages/ZLib.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Packages
{
namespace
{
// Reads the head of an open package file, counting the bytes read and
// refusing any read that would pass the end of the file.
class CHeadReader
{
public:
    CHeadReader(QZSys::FileHandle handle, uint64_t fileSize)
        : m_handle(handle)
        , m_fileSize(fileSize)
    {
    }

    bool Read(void* target, uint32_t count)
    {
        // The bound is tested before the file is touched, and a short read fails too, so the count
        // grows only by complete reads.
        if (m_read + count > m_fileSize || QZSys::ReadFile(m_handle, target, count) != count)
            return false;
        m_read += count;
        return true;
    }
    template <class T>
    bool Get(T& value)
    {
        return Read(&value, sizeof(T));
    }
    uint64_t BytesRead() const { return m_read; }
    uint64_t FileSize() const { return m_fileSize; }

private:
    QZSys::FileHandle m_handle;
    uint64_t m_fileSize;
    uint64_t m_read = 0;
};

// Reads the entry table; the reason for refusing it, or null.
const char* ReadHead(CHeadReader& reader, Package& package)
{
    uint32_t count = 0;
    if (!reader.Get(count))
        return "no entry count";
    // Every entry takes at least its fixed bytes: a count that cannot
    // fit is refused before anything is allocated for it.
    if (HeadFixedBytes + uint64_t(count) * EntryFixedBytes > reader.FileSize())
        return "entry count does not fit the file";
    package.entries.Resize(count);
    char name[NameBufferSize];
    for (PackageEntry& entry : package.entries)
    {
        uint32_t length = 0;
        if (!reader.Get(length))
            return "entry cut short";
        // A length equal to NameBufferSize is refused as well, because the terminating zero needs
        // the last byte.
        if (length >= NameBufferSize)
            return "name too long";
        if (!reader.Read(name, length))
            return "entry cut short";
        name[length] = 0;
        entry.path.Set(name);
        // The hash is computed here rather than read from the file, so it agrees with the one
        // OpenFile computes for a lookup.
        entry.hash = HashPath(entry.path);
        if (!reader.Get(entry.size) || !reader.Get(entry.packedSize) || !reader.Get(entry.offset) ||
            !reader.Get(entry.lastWriteTime))
            return "entry cut short";
    }
    if (!reader.Get(package.dataStart))
        return "no data start";
    if (package.dataStart != reader.BytesRead())
        return "data start does not follow the head";
    for (const PackageEntry& entry : package.entries)
    {
        // The length is what the entry occupies in the file, which for compressed data is the
        // packed size.
        const uint64_t length = entry.IsCompressed() ? entry.packedSize : entry.size;
        // Offsets count from dataStart. With dataStart 100 and a file of 1000 bytes, an entry at
        // offset 800 may hold 100 bytes, since it ends exactly at 1000; 101 is refused.
        if (entry.offset > reader.FileSize() || package.dataStart + entry.offset + length > reader.FileSize())
            return "entry data outside the file";
        // This bounds the buffer that InflateEntry later allocates from the entry's stated size.
        // The product is taken in 64 bits so that it cannot wrap.
        if (entry.IsCompressed() && entry.size > uint64_t(entry.packedSize) * MaxInflateRatio)
            return "entry size beyond what its packed size can hold";
    }
    return nullptr;
}

const PackageEntry* FindEntry(Package& package, uint32_t index)
{
    return index < package.entries.Count() ? &package.entries[index] : nullptr;
}

// The compressed entry inflated whole; null when its data is damaged or
// cut short. The caller holds the package's lock.
std::unique_ptr<unsigned char[]> InflateEntry(Package& package, uint32_t index)
{
    const PackageEntry& entry = package.entries[index];
    std::unique_ptr<unsigned char[]> packed(new unsigned char[entry.packedSize]);
    // Fewer bytes than the packed size count as damage, so inflating never starts on a partly
    // filled buffer.
    if (ReadRaw(package, index, 0, packed.get(), entry.packedSize) != entry.packedSize)
        return nullptr;
    std::unique_ptr<unsigned char[]> whole(new unsigned char[entry.size]);
    unsigned char* out = whole.get();
    if (ZLib::Uncompress(entry.size, packed.get(), entry.packedSize, out) != 0)
        return nullptr;
    return whole;
}
} // namespace

Package::~Package()
{
    // After an explicit unmount both are null and nothing is left to release.
    if (handle || lock)
        UnmountPackage(*this);
}

uint32_t MurmurHash2(const void* bytes, uint32_t count) { return ::MurmurHash2(bytes, count, 0); }

uint32_t HashPath(const CPath& path)
{
    const String text = path.AsString();
    return MurmurHash2(text.c_str(), static_cast<uint32_t>(text.Length()));
}

// Expects a package that is not mounted, since the handle and lock are assigned without releasing
// earlier ones. Failure paths go through UnmountPackage, which copes with a half-filled package.
bool MountPackage(const char* path, Package& package)
{
    package.name = String(path);
    package.handle = QZSys::OpenFile(path, QZSys::EFileMode::Read);
    package.lock = new CMutex;
    package.position = 0;
    if (!package.handle)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Package %s cannot be opened\n", path);
        UnmountPackage(package);
        return false;
    }
    const QZSys::FileSize fileSize = QZSys::GetFileSize(package.handle);
    // A negative size becomes 0, so the first read is refused and the mount fails with "no entry
    // count".
    CHeadReader reader(package.handle, fileSize < 0 ? 0 : uint64_t(fileSize));
    // On success the file stands just after the head, which ReadHead has checked to be dataStart,
    // so the tracked position can start there without a seek.
    if (const char* fault = ReadHead(reader, package))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Package %s is damaged (%s); not mounted\n", path, fault);
        UnmountPackage(package);
        return false;
    }
    package.position = package.dataStart;
    return true;
}

// No other thread may still be using the package, because its lock is deleted here. Entry indexes
// obtained earlier become invalid.
bool UnmountPackage(Package& package)
{
    package.entries.Clear();
    package.inflated.reset();
    package.inflatedEntry = InvalidEntry;
    delete package.lock;
    package.lock = nullptr;
    // Stays true when there was no open handle, so unmounting twice also succeeds.
    bool closed = true;
    if (package.handle)
        closed = QZSys::CloseFile(package.handle);
    package.handle = nullptr;
    return closed;
}

uint32_t OpenFile(Package& package, const CPath& path)
{
    const uint32_t hash = HashPath(path);
    // Comparing hashes first avoids most path comparisons. If a path occurs twice, the first entry
    // wins.
    for (uint32_t i = 0; i < package.entries.Count(); ++i)
    {
        // The path check keeps a hash collision from serving another file.
        if (package.entries[i].hash == hash && package.entries[i].path == path)
            return i;
    }
    return InvalidEntry;
}

// Opening only yields an index and reserves nothing, so there is nothing to give back.
void CloseFile(Package&, uint32_t) {}

void SeekFile(Package& package, uint32_t index, uint32_t offset)
{
    const PackageEntry* entry = FindEntry(package, index);
    if (!entry)
        return;
    const uint64_t target = package.dataStart + entry->offset + offset;
    // Consecutive reads need no seek. With data starting at 100 and an entry at offset 50, reading
    // 30 bytes from its front leaves the position at 180, just where a read from 30 begins.
    if (target == package.position)
        return;
    package.position = target;
    QZSys::SeekFile(package.handle, static_cast<int64_t>(target), QZSys::EFileSeekMethod::Begin);
}

uint32_t GetFileSize(Package& package, uint32_t index)
{
    const PackageEntry* entry = FindEntry(package, index);
    return entry ? entry->size : 0;
}

uint64_t GetFileLastWriteTime(Package& package, uint32_t index)
{
    // An unknown index falls back to the first entry's time below, which needs at least one entry.
    if (package.entries.Count() == 0)
        return 0;
    const PackageEntry* entry = FindEntry(package, index);
    return entry ? entry->lastWriteTime : package.entries[0].lastWriteTime;
}

// Takes no lock and does not clamp to the entry; the caller must do both. For a compressed entry
// it delivers the packed bytes.
uint32_t ReadRaw(Package& package, uint32_t index, uint32_t position, unsigned char* buffer, uint32_t count)
{
    SeekFile(package, index, position);
    const uint32_t read = QZSys::ReadFile(package.handle, buffer, count);
    package.position += read;
    return read;
}

uint32_t ReadFile(Package& package, uint32_t index, unsigned char* buffer, uint32_t capacity, uint32_t position)
{
    const PackageEntry* entry = FindEntry(package, index);
    if (!entry || position >= entry->size)
        return 0;
    // The test above keeps the subtraction from wrapping. For size 100, position 90 and capacity
    // 64, n is 10.
    const uint32_t n = std::min(entry->size - position, capacity);
    // A zero capacity returns before an entry is inflated for nothing.
    if (n == 0)
        return 0;
    CMutex::CScopedLock lock(package.lock);
    if (!entry->IsCompressed())
        return ReadRaw(package, index, position, buffer, n);

    // One inflated entry is kept at a time, and the old one is freed before the new one is built.
    // A failed inflation leaves none marked, so the next read tries again.
    if (package.inflatedEntry != index)
    {
        package.inflated.reset();
        package.inflatedEntry = InvalidEntry;
        std::unique_ptr<unsigned char[]> whole = InflateEntry(package, index);
        if (!whole)
            return 0;
        package.inflated = std::move(whole);
        package.inflatedEntry = index;
    }
    std::memcpy(buffer, package.inflated.get() + position, n);
    // Reaching the last byte frees the buffer: reading front to back inflates once, and reading
    // again afterwards inflates anew.
    if (position + n == entry->size)
    {
        package.inflated.reset();
        package.inflatedEntry = InvalidEntry;
    }
    return n;
}
} // namespace Packages

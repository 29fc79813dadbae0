#pragma once
// CFileReaderContainer: a reference-counted file opened for reading, with the
// typed Get operations from which every binary file format of the engine is
// read. The file system makes it (CFileSystem::OpenFileForRead), also when the
// open failed: callers ask GetFile()->IsValid() before reading.
//
// Byte encoding, shared with CFileWriterContainer, little-endian:
// - a plain value (integers, bool, floats, records of them such as Vec3): its
//   bytes, in the width of its type;
// - String: unsigned 32-bit byte length, then the bytes, no terminator; at
//   most MaxStringLength bytes are read back;
// - CPath: unsigned 8-bit component count, then per component an unsigned
//   8-bit length and its bytes.
//
// Preload() reads the whole file into memory once; every later read is a copy
// from that block. The container has no lock: one thread uses it at a time
// (its reference count is thread-safe, so it may be handed between threads).
// It is also the byte source through which core types such as CBitSet read
// their file forms.

#include "core/base/ByteStream.h"
#include "core/base/Path.h"
#include "core/base/RefCounted.h"
#include "core/base/String.h"
#include "core/files/File.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class CFileReaderContainer final : public CRefCountedObject, public IByteSource
{
public:
    // The longest String that Get reads back.
    static constexpr uint32_t MaxStringLength = 65536;
    // The largest file that Preload takes into memory (256 MiB).
    static constexpr int32_t MaxPreloadSize = 0x10000000;

    // Takes ownership of file (never null).
    explicit CFileReaderContainer(IFile* file)
        : m_file(file)
    {
    }
    // Closes and deletes the file and releases the preload block.
    ~CFileReaderContainer() override;
    CFileReaderContainer(const CFileReaderContainer&) = delete;
    CFileReaderContainer& operator=(const CFileReaderContainer&) = delete;

    const char* GetClassName() const override { return "CFileReaderContainer"; }

    IFile* GetFile() const { return m_file; }

    // Reads the whole file, from its current position, into one block
    // (memory group 9). Refuses (false, nothing kept) a file whose size is not
    // above 0 or above MaxPreloadSize, and a short read, which leaves only the
    // file's position moved. A reader that holds its block already keeps it
    // and answers true.
    bool Preload();
    bool IsPreloaded() const { return m_preload != nullptr; }

    // --- Raw access ---
    // Up to count bytes, from the preload block when there is one.
    uint32_t Read(void* buffer, uint32_t count) override
    {
        if (!m_preload)
            return m_file->Read(buffer, count);
        const int64_t left = static_cast<int64_t>(m_preloadSize) - m_preloadPosition;
        const int64_t copied = static_cast<int64_t>(count) < left ? count : left;
        if (copied <= 0)
            return 0;
        std::memcpy(buffer, m_preload + m_preloadPosition, static_cast<size_t>(copied));
        m_preloadPosition += static_cast<int32_t>(copied);
        return static_cast<uint32_t>(copied);
    }
    // origin 0 from the start, 1 from the current position, 2 from the end.
    // Preloaded: the position is clamped to the block; any other origin is
    // false. Otherwise the file's positioning decides.
    bool Seek(int32_t offset, int origin);
    int32_t Tell() const;
    bool Eof() const;
    // Releases the preload block and closes the file; answers the file's Close.
    bool Close();

    // --- Typed reads; each returns the number of bytes it took ---
    // A plain value: sizeof(T) on success; a short read keeps the bytes that
    // were there and moves the position past them.
    template <class T>
    uint32_t Get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>, "plain values only");
        // The common preloaded case as one fixed-size copy.
        if (m_preload && m_preloadSize - m_preloadPosition >= static_cast<int32_t>(sizeof(T)))
        {
            std::memcpy(&value, m_preload + m_preloadPosition, sizeof(T));
            m_preloadPosition += static_cast<int32_t>(sizeof(T));
            return sizeof(T);
        }
        return Read(&value, sizeof(T));
    }

    // --- IByteSource ---
    bool IsValid() const override { return m_file->IsValid(); }
    uint64_t GetBytesLeft() const override;

private:
    IFile* m_file;
    char* m_preload = nullptr;
    int32_t m_preloadPosition = 0;
    int32_t m_preloadSize = 0;
};

// The length, or 0 (value unchanged) when the length cannot be read, is above
// MaxStringLength, or announces more bytes than the file still holds; the
// length field stays consumed.
template <>
uint32_t CFileReaderContainer::Get<String>(String& value);

// Appends the components to value (callers pass an empty path) and returns 1;
// 0, value unchanged, when the count, a length or a component's bytes are not
// all there.
template <>
uint32_t CFileReaderContainer::Get<CPath>(CPath& value);

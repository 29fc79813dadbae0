#pragma once
// CTexInfoCache: for each texture path, the size, mip count, type and GPU
// format of the texture, read once at start-up from "thumbs\info.cache" in
// the data folder, so that the renderer can set up a texture's render object
// before the texture itself has loaded. The file is content: the engine never
// writes it and adds no entries while it runs.
//
// File (little-endian): version u32 (2), entry count u32, then per entry the
// name length L u32 (at most 2047), L + 1 bytes of name (the path as CPath
// gives it, and a zero byte) and the 20 bytes of STextureInfo.
//
// Entries are kept sorted by the identity of their interned name, so a lookup
// compares pointers; of equal names which one is found is not defined.
//
// Failure: a missing file or another version leaves the cache empty. A
// damaged file (a name too long, a file that ends inside an entry or holds
// fewer entries than it counts) is refused whole: the cache stays empty.
// Nothing is logged.
//
// Thread safety: none. Load runs at start-up before the renderer starts;
// afterwards the cache is only read.

#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "engine/resource/PairKeyLess.h"

#include <cstdint>

class IByteSource;

// The texture information of the cache file and of the renderer's texture
// objects; 20 bytes, the same layout everywhere.
struct STextureInfo
{
    uint32_t width;
    uint32_t height;
    uint32_t depth; // 1 for every texture the renderer sets up itself
    uint32_t mipCount;
    uint8_t type;      // 2 two-dimensional, 3 cube map
    uint8_t gpuFormat; // EGPUFormat
    uint8_t reserved[2];
};
static_assert(sizeof(STextureInfo) == 20, "STextureInfo is a file record");

class CTexInfoCache
{
public:
    static constexpr uint32_t FileVersion = 2;
    static constexpr uint32_t MaxNameLength = 2047;

    using Entry = TPair<String, STextureInfo>;

    // Empties the cache, then reads the data folder's "thumbs\info.cache".
    void Load();
    // Empties the cache, then reads the entries of a cache file's bytes; the
    // file form of Load.
    void Load(IByteSource& source);
    // Copies the name's information to out; false (out untouched) without an
    // entry.
    bool Get(STextureInfo* out, const String& name) const;
    // Overwrites the name's information, or inserts a new entry.
    void Add(const STextureInfo& info, const String& name);
    // The cache file is content: nothing is written.
    void Save() {}

    uint32_t GetEntryCount() const { return m_entries.Count(); }

private:
    using SEntryLess = TPairKeyLess<Entry>;

    // The index of the entry named name, or the entry count.
    uint32_t IndexOf(const String& name) const;
    // Reads every entry, appending in file order; false on a damaged file.
    bool ReadEntries(IByteSource& source);

    TSortedArray<Entry, SEntryLess> m_entries;
};

extern CTexInfoCache GTexInfoCache;

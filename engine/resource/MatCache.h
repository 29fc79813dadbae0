#pragma once
// CMatCache: the binary form of every material (MaterialRes.h) keyed by the
// material's path as text ('\' between components, no extension), with the
// last-write time of the material's source when the form was made. The
// engine loads it once at start-up from "matCache.matbin" in the data folder
// and creates every material from it; it never writes the file.
//
// File (little-endian): version u32 (1), entry count u32, then per entry the
// key length u32 (below 2048), the key's bytes, the time stamp u64, the data
// size u32 and the data.
//
// Entries are kept sorted by the identity of their interned key, so a lookup
// compares pointers; of equal keys the first in file order is found.
//
// Failure: a missing file or another version leaves the cache empty. A file
// that ends inside an entry, or names a key of 2048 bytes or more, keeps the
// entries before that one. Nothing is logged.
//
// Thread safety: none. Load runs at start-up before any material exists;
// Get and GetTimeStamp only read; Add must not overlap a lookup.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "engine/resource/PairKeyLess.h"

#include <cstdint>

class CMaterialRes;
class IByteSource;

class CMatCache
{
public:
    static constexpr uint32_t FileVersion = 1;
    static constexpr uint32_t MaxKeyLength = 2047;

    struct SEntry
    {
        uint64_t timeStamp = 0;
        TDynArray<unsigned char> data;
    };
    using Entry = TPair<String, SEntry>;

    // Empties the cache, then reads the data folder's "matCache.matbin".
    void Load();
    // Empties the cache, then reads the entries of a cache file's bytes; the
    // file form of Load.
    void Load(IByteSource& source);
    // Deserializes the key's entry into material; false without an entry or
    // when the entry's data is damaged.
    bool Get(CMaterialRes* material, const String& key) const;
    // The key's time stamp, 0 without an entry.
    uint64_t GetTimeStamp(const String& key) const;
    // Stores material's binary form under key, replacing an existing entry.
    void Add(unsigned long long timeStamp, const CMaterialRes& material, const String& key);
    // The cache file is content: nothing is written.
    void Save() {}

    uint32_t GetEntryCount() const { return m_entries.Count(); }

private:
    using SEntryLess = TPairKeyLess<Entry>;

    // The index of the first entry with key, or the entry count.
    uint32_t IndexOf(const String& key) const;
    const SEntry* Find(const String& key) const;

    TSortedArray<Entry, SEntryLess> m_entries;
};

extern CMatCache GMatCache;

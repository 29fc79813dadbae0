// The shader cache and its file. Blocks of both stages live back to back in
// one buffer that only grows; a map per stage points paths at them. Identical
// bytes of one stage are stored once, so several paths may share a block, and
// a replaced block stays behind as slack.
//
// Loading reads every item of the file into local lists first and commits
// only when all of them were there, so damage anywhere leaves an empty cache
// and the lookup string table as it was.
#include "engine/render/ShaderCache.h"

#include "core/base/MurmurHash.h"
#include "core/base/Sort.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"

#include <cstdio>
#include <cstring>
#include <new>

// Set by the application shell at start-up; lives with the game's globals.
extern String GDirectoryLocalCache;

// Built right after the string constants, in this order.
__attribute__((init_priority(116))) const String CACHE_NAME("cache.bin");
__attribute__((init_priority(116))) const String NATIVE_CACHE_NAME(CACHE_NAME);
// After CACHE_NAME, whose text the cache copies.
__attribute__((init_priority(117))) CLookupStringTable GLookupStringTable;
__attribute__((init_priority(117))) CShaderCache GShaderCache(CACHE_NAME.c_str());

namespace
{
// The smallest file forms: a path of no components and its 12-byte value; a
// string's length; a group digest with an empty name.
constexpr uint64_t MinEntryBytes = 1 + 12;
constexpr uint64_t MinStringBytes = 4;
constexpr uint64_t MinDigestBytes = 4 + 16;

// A cache that cannot be used leaves the renderer without a single shader,
// so every frame is black: one line says so, with the file's full path.
void ReportNoShaders(const String& path, const char* problem)
{
    const String where = CFileSystem::IsFullPath(path) ? path : GFileSystem.GetCurrentFolder() + "\\" + path;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CShaderCache: shader cache %s %s; nothing can be drawn\n", where.c_str(),
                      problem);
}

// Typed reads that remember whether all of them succeeded.
class CCacheFileReader
{
public:
    explicit CCacheFileReader(CFileReaderContainer& file)
        : m_file(file)
    {
    }

    bool Ok() const { return m_ok; }
    uint64_t BytesLeft() const { return m_file.GetBytesLeft(); }

    uint32_t U32()
    {
        uint32_t value = 0;
        m_ok = m_ok && m_file.Get(value) == sizeof(value);
        return value;
    }
    // A count of records of at least minBytes each that the file can hold.
    uint32_t Count(uint64_t minBytes)
    {
        const uint32_t count = U32();
        m_ok = m_ok && count * minBytes <= BytesLeft();
        return m_ok ? count : 0;
    }
    // The container's string read answers 0 both for the empty text and for
    // a failure, so the length is looked at first.
    void Text(String& value)
    {
        if (!m_ok)
            return;
        uint32_t length = 0;
        m_ok = m_file.Get(length) == sizeof(length) && m_file.Seek(-4, 1) && m_file.Get(value) == length;
    }
    void Path(CPath& value) { m_ok = m_ok && m_file.Get(value) == 1; }
    void Bytes(void* data, uint32_t size) { m_ok = m_ok && m_file.Read(data, size) == size; }

private:
    CFileReaderContainer& m_file;
    bool m_ok = true;
};

// Typed writes that remember whether every byte went out.
class CCacheFileWriter
{
public:
    explicit CCacheFileWriter(CFileWriterContainer& file)
        : m_file(file)
    {
    }

    bool Ok() const { return m_ok; }

    void U32(uint32_t value) { m_ok = m_ok && m_file.Put(value) == sizeof(value); }
    // A lost length of an empty text shows in the writes after it.
    void Text(const String& value) { m_ok = m_ok && m_file.Put(value) == static_cast<uint32_t>(value.Length()); }
    void Path(const CPath& value)
    {
        uint32_t expected = 1;
        for (uint32_t i = 0; i < value.GetComponentCount(); ++i)
            expected += 1 + static_cast<uint32_t>(value.GetComponent(i).Length());
        m_ok = m_ok && m_file.Put(value) == expected;
    }
    void Bytes(const void* data, uint32_t size) { m_ok = m_ok && m_file.Write(data, size) == size; }

private:
    CFileWriterContainer& m_file;
    bool m_ok = true;
};

struct SLoadedEntry
{
    CPath m_path;
    CShaderCache::CShaderByteCode m_code;
};

void ReadEntries(CCacheFileReader& reader, TDynArray<SLoadedEntry>& entries)
{
    const uint32_t count = reader.Count(MinEntryBytes);
    entries.Reserve(count);
    for (uint32_t i = 0; i < count && reader.Ok(); ++i)
    {
        SLoadedEntry entry;
        reader.Path(entry.m_path);
        entry.m_code.m_offset = reader.U32();
        entry.m_code.m_size = reader.U32();
        entry.m_code.m_hash = reader.U32();
        entries.PushBack(entry);
    }
}

void WriteEntries(CCacheFileWriter& writer, const CShaderCache::CByteCodeMap& map)
{
    writer.U32(map.Count());
    for (CShaderCache::CByteCodeMap::const_iterator it(map); !it.IsEnd(); ++it)
    {
        writer.Path(it->first);
        writer.U32(it->second.m_offset);
        writer.U32(it->second.m_size);
        writer.U32(it->second.m_hash);
    }
}

// Enters the entries whose block lies inside the code; a later entry of the
// same path wins.
void InsertEntries(CShaderCache::CByteCodeMap& map, const TDynArray<SLoadedEntry>& entries, uint32_t codeSize)
{
    for (const SLoadedEntry& entry : entries)
    {
        if (static_cast<uint64_t>(entry.m_code.m_offset) + entry.m_code.m_size > codeSize)
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "CShaderCache: %s lies outside the shader code, refused\n",
                              entry.m_path.AsString().c_str());
            continue;
        }
        map.Insert(entry.m_path, entry.m_code);
    }
}

struct STripleLess
{
    bool operator()(const CShaderCache::CShaderByteCode& a, const CShaderCache::CShaderByteCode& b) const
    {
        if (a.m_offset != b.m_offset)
            return a.m_offset < b.m_offset;
        if (a.m_size != b.m_size)
            return a.m_size < b.m_size;
        return a.m_hash < b.m_hash;
    }
};

// Adds the number of distinct (offset, size, hash) triples of the map to
// unique and their summed sizes to bytes.
void CountDistinctBlocks(const CShaderCache::CByteCodeMap& map, uint32_t& unique, uint64_t& bytes)
{
    TSortedArray<CShaderCache::CShaderByteCode, STripleLess, true> triples;
    for (CShaderCache::CByteCodeMap::const_iterator it(map); !it.IsEnd(); ++it)
    {
        if (triples.Insert(it->second) != triples.end())
            bytes += it->second.m_size;
    }
    unique += triples.Count();
}
} // namespace

// --- Construction ---

CShaderCache::CShaderCache(const char* fileName)
    : m_data(static_cast<unsigned char*>(GMallocTagged(INITIAL_DATA_ALLOCATED, MEMTAG_RESOURCE)))
    , m_capacity(m_data ? INITIAL_DATA_ALLOCATED : 0)
    , m_fileName(fileName)
{
}

CShaderCache::~CShaderCache()
{
    m_groupDigests.Clear();
    for (CByteCodeMap& map : m_maps)
        map.Clear();
    GFree(m_data);
}

String CShaderCache::GetFilePath() const { return GDirectoryLocalCache + "\\" + m_fileName; }

// --- Blocks ---

uint32_t CShaderCache::HashBlock(const unsigned char* data, unsigned size) { return MurmurHash2(data, size, 0); }

void CShaderCache::Reserve(uint64_t needed)
{
    if (needed <= m_capacity)
        return;
    // The code's offsets and sizes are 32-bit: beyond that the buffer stays.
    if (needed > 0xFFFFFFFFu)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CShaderCache: shader code over 4 GiB refused\n");
        return;
    }
    uint64_t grown = static_cast<uint64_t>(m_capacity) * 11 >> 3;
    if (grown > 0xFFFFFFFFu)
        grown = 0xFFFFFFFFu;
    const uint64_t capacity = needed > grown ? needed : grown;
    void* data = GReallocTagged(m_data, static_cast<size_t>(capacity), MEMTAG_RESOURCE);
    if (!data)
        return;
    m_data = static_cast<unsigned char*>(data);
    m_capacity = static_cast<uint32_t>(capacity);
}

unsigned CShaderCache::GrowData(unsigned n)
{
    const uint32_t offset = m_used;
    Reserve(static_cast<uint64_t>(m_used) + n);
    if (static_cast<uint64_t>(m_used) + n <= m_capacity)
        m_used += n;
    return offset;
}

bool CShaderCache::EqualByteCodes(const CShaderByteCode& entry, const unsigned char* data, unsigned size,
                                  unsigned hash) const
{
    return entry.m_hash == hash && entry.m_size == size &&
           (size == 0 || std::memcmp(m_data + entry.m_offset, data, size) == 0);
}

void CShaderCache::Add(const CPath& path, const unsigned char* data, unsigned size, EShaderType type)
{
    ++m_changeCount;
    const uint32_t hash = HashBlock(data, size);
    CByteCodeMap& map = m_maps[type];
    for (CByteCodeMap::iterator it(map); !it.IsEnd(); ++it)
    {
        if (EqualByteCodes(it->second, data, size, hash))
        {
            const CShaderByteCode shared = it->second;
            map.Insert(path, shared);
            return;
        }
    }
    const uint32_t offset = m_used;
    if (GrowData(size) != offset || m_used - offset != size)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CShaderCache: no room for %s\n", path.AsString().c_str());
        return;
    }
    if (size != 0)
        std::memcpy(m_data + offset, data, size);
    map.Insert(path, CShaderByteCode{offset, size, hash});
}

void CShaderCache::StoreShader(const CPath& path, const CShaderBytecode& code)
{
    Add(path, code.m_pixelData, code.m_pixelSize, SHADER_TYPE_PIXEL);
    Add(path, code.m_vertexData, code.m_vertexSize, SHADER_TYPE_VERTEX);
    if (++m_storeCount >= StoresPerSave)
    {
        Save();
        m_storeCount = 0;
    }
}

// --- Lookups ---

bool CShaderCache::Get(const CPath& path, unsigned char*& data, unsigned& size, EShaderType type)
{
    const CByteCodeMap::ElementType* element = m_maps[type].Find(path);
    if (!element)
        return false;
    data = m_data + element->second.m_offset;
    size = element->second.m_size;
    return true;
}

bool CShaderCache::LoadShader(const CPath& path, CShaderBytecode& out)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!Get(path, data, size, SHADER_TYPE_PIXEL))
        return false;
    out.m_pixelData = data;
    out.m_pixelSize = size;
    if (!Get(path, data, size, SHADER_TYPE_VERTEX))
        return false;
    out.m_vertexData = data;
    out.m_vertexSize = size;
    return true;
}

bool CShaderCache::CompileAndLoadShader(const CPath& path, CShaderBytecode& out)
{
    if (LoadShader(path, out))
        return true;
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Shader compilation not supported on this platform %s\n",
                      path.AsString().c_str());
    return false;
}

void CShaderCache::GetUniquePathArray(TSortedArray<CPath>& out)
{
    out.Clear();
    for (const CByteCodeMap& map : m_maps)
    {
        for (CByteCodeMap::const_iterator it(map); !it.IsEnd(); ++it)
            out.InsertAt(out.Count(), CPath(it->first));
    }
    HeapSort(out.begin(), out.end(), Less<CPath>());
    out.EnsureUnique();
}

void CShaderCache::ListSave(const char* fileName)
{
    FILE* file = std::fopen(fileName, "w");
    if (!file)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't open: %s\n", fileName);
        return;
    }
    TSortedArray<CPath> paths;
    GetUniquePathArray(paths);
    for (const CPath& path : paths)
        std::fprintf(file, "%s\n", path.AsString().c_str());
    std::fclose(file);
}

// --- Cooking: this platform cooks nothing ---

void CShaderCache::CookPCCache()
{
    TSortedArray<CPath> paths;
    GetUniquePathArray(paths);
}

void CShaderCache::CookOrbisCache() { CookPCCache(); }
void CShaderCache::CookXboxOneCache() { CookPCCache(); }
void CShaderCache::CookCacheFromList(TSortedArray<CPath>&) {}
void CShaderCache::CookPCCacheFromList(TSortedArray<CPath>&) {}
void CShaderCache::CookOrbisCacheFromList(TSortedArray<CPath>&) {}
void CShaderCache::CookXboxOneCacheFromList(TSortedArray<CPath>&) {}

// --- The file ---

void CShaderCache::Save()
{
    if (m_changeCount == m_savedChangeCount)
        return;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Saving shader cache %s\n", m_fileName.c_str());
    // Only a complete write counts as saved; anything less is tried again.
    if (WriteFile())
        m_savedChangeCount = m_changeCount;
}

bool CShaderCache::WriteFile()
{
    Ptr<CFileWriterContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForWrite(GetFilePath());
    if (!file->GetFile()->IsValid())
        return false;
    CCacheFileWriter writer(*file);
    writer.U32(m_hash);
    writer.U32(m_version);
    writer.U32(m_groupDigests.Count());
    for (const SGroupDigest& digest : m_groupDigests)
    {
        writer.Text(digest.m_name);
        writer.Bytes(digest.m_digest, sizeof(digest.m_digest));
    }
    WriteEntries(writer, m_maps[SHADER_TYPE_VERTEX]);
    WriteEntries(writer, m_maps[SHADER_TYPE_PIXEL]);
    writer.U32(GLookupStringTable.Count());
    for (uint32_t i = 0; i < GLookupStringTable.Count(); ++i)
        writer.Text(GLookupStringTable.GetString(static_cast<unsigned short>(i)));
    writer.U32(m_used);
    writer.Bytes(m_data, m_used);
    const bool closed = file->GetFile()->Close();
    return writer.Ok() && closed;
}

void CShaderCache::Load(const char*, const char*)
{
    for (CByteCodeMap& map : m_maps)
        map.Clear();
    m_used = 0;

    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(GetFilePath(), true);
    if (!file->GetFile()->IsValid())
    {
        ReportNoShaders(GetFilePath(), "is missing or unreadable");
        return;
    }
    CCacheFileReader reader(*file);
    const uint32_t magic = reader.U32();
    const uint32_t version = reader.U32();
    if (!reader.Ok() || magic != m_hash || version != m_version)
    {
        char problem[128] = "refused, shorter than its header";
        if (reader.Ok())
            std::snprintf(problem, sizeof(problem), "refused, %s (magic 0x%08X, version %u)",
                          magic != m_hash ? "not a shader cache" : "another version", magic, version);
        ReportNoShaders(GetFilePath(), problem);
        return;
    }

    const uint32_t digestCount = reader.Count(MinDigestBytes);
    for (uint32_t i = 0; i < digestCount && reader.Ok(); ++i)
    {
        SGroupDigest digest;
        reader.Text(digest.m_name);
        reader.Bytes(digest.m_digest, sizeof(digest.m_digest));
    }
    TDynArray<SLoadedEntry> entries[SHADER_TYPE_COUNT];
    ReadEntries(reader, entries[SHADER_TYPE_VERTEX]);
    ReadEntries(reader, entries[SHADER_TYPE_PIXEL]);
    const uint32_t stringCount = reader.Count(MinStringBytes);
    TDynArray<String> strings;
    strings.Reserve(stringCount);
    for (uint32_t i = 0; i < stringCount && reader.Ok(); ++i)
    {
        String text;
        reader.Text(text);
        strings.PushBack(text);
    }
    const uint32_t codeSize = reader.Count(1);
    if (reader.Ok() && stringCount <= CLookupStringTable::MaxCount)
    {
        Reserve(codeSize);
        if (codeSize <= m_capacity)
            reader.Bytes(m_data, codeSize);
    }
    if (!reader.Ok() || stringCount > CLookupStringTable::MaxCount || codeSize > m_capacity)
    {
        ReportNoShaders(GetFilePath(), "refused, damaged");
        return;
    }
    m_used = codeSize;
    for (uint32_t type = 0; type < SHADER_TYPE_COUNT; ++type)
        InsertEntries(m_maps[type], entries[type], codeSize);
    GLookupStringTable.Clear();
    for (const String& text : strings)
        GLookupStringTable.Append(text);

    uint32_t unique = 0;
    uint64_t uniqueBytes = 0;
    for (const CByteCodeMap& map : m_maps)
        CountDistinctBlocks(map, unique, uniqueBytes);
    GLogSystem.PrintF(nullptr, LOG_INFO,
                      "CShaderCache: Unique shaders = %d, total shaders = %d, shader code = %d, slack code = %d\n",
                      static_cast<int>(unique), static_cast<int>(m_maps[0].Count() + m_maps[1].Count()),
                      static_cast<int>(codeSize), static_cast<int>(codeSize - uniqueBytes));
}

// --- Lookup string table ---

CLookupStringTable::~CLookupStringTable()
{
    Clear();
    GFree(m_items);
}

void CLookupStringTable::Clear()
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_items[i].~String();
    m_count = 0;
}

void CLookupStringTable::Append(const String& s)
{
    if (m_count == m_capacity)
    {
        const uint32_t capacity = m_count * 2 + 2;
        auto* items = static_cast<String*>(GMallocTagged(sizeof(String) * capacity, MEMTAG_RESOURCE));
        if (!items)
            return;
        for (uint32_t i = 0; i < m_count; ++i)
        {
            new (items + i) String(std::move(m_items[i]));
            m_items[i].~String();
        }
        GFree(m_items);
        m_items = items;
        m_capacity = capacity;
    }
    new (m_items + m_count) String(s);
    ++m_count;
}

unsigned short CLookupStringTable::GetIndex(const String& s)
{
    for (uint32_t i = 0; i < m_count; ++i)
    {
        if (m_items[i] == s)
            return static_cast<unsigned short>(i);
    }
    // A full table cannot name another string: NoIndex reads back as empty.
    if (m_count >= MaxCount)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CLookupStringTable: full, %s has no index\n", s.c_str());
        return NoIndex;
    }
    Append(s);
    return static_cast<unsigned short>(m_count - 1);
}

const String& CLookupStringTable::GetString(unsigned short index) const
{
    return index < m_count ? m_items[index] : StringEmpty;
}

#pragma once
// The shader cache: every compiled shader the engine can draw with, as a
// vertex block and a pixel block per shader path, read from one cache file in
// the local cache folder. The engine compiles no shader source at run time;
// a path the cache does not hold cannot be made. The cache also carries the
// lookup string table through which serialized shader reflection names its
// textures.
//
// Failure: a missing, unreadable, foreign or damaged file leaves an empty
// cache, and one error line says which, where the file was looked for (the
// full path) and that nothing can be drawn. The file lies in a writable folder, so every
// count, offset and size in it is checked against the file before it is
// used; an entry whose block lies outside the code is refused with a log
// line. Save marks the cache saved only once the whole file was written, so
// a failed write is tried again by the next Save.
//
// Thread-safety: none. Load, Add, StoreShader and GrowData change the cache
// and must not overlap any other use of it; LoadShader, Get and Save only
// read. Load runs on the main thread before any shader resource exists.
//
// CACHE_NAME and NATIVE_CACHE_NAME are built right after the string
// constants, GShaderCache and GLookupStringTable right after them; all are
// released at exit in the reverse order.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Path.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"

#include <cstdint>

// "cache.bin"; the native cache's name is a copy of it.
extern const String CACHE_NAME;
extern const String NATIVE_CACHE_NAME;

// A shader stage, passed as an 8-bit value.
enum EShaderType : uint8_t
{
    SHADER_TYPE_VERTEX = 0,
    SHADER_TYPE_PIXEL = 1,
    SHADER_TYPE_COUNT = 2
};

// One compiled shader: its vertex and pixel programs. Owns nothing; when the
// cache filled it, the pointers stay valid until the cache's code grows or
// the cache loads again.
struct CShaderBytecode
{
    uint32_t m_vertexSize = 0;
    uint32_t m_pixelSize = 0;
    const unsigned char* m_vertexData = nullptr; // null when absent
    const unsigned char* m_pixelData = nullptr;  // null when absent
};

class CShaderCache
{
public:
    // Where one path's block of one stage lies in the code buffer.
    struct CShaderByteCode
    {
        uint32_t m_offset = 0;
        uint32_t m_size = 0;
        uint32_t m_hash = 0; // MurmurHash2 of the bytes, seed 0
    };

    // One entry of the shader-group digest list, carried through the file.
    struct SGroupDigest
    {
        String m_name;
        uint8_t m_digest[16] = {};
    };

    using CByteCodeMap = TMap<CPath, CShaderByteCode, TaggedAllocator<MEMTAG_RESOURCE>>;

    static constexpr uint32_t m_hash = 0x4EACDC54; // file magic
    static constexpr uint32_t m_version = 38;      // file version
    static constexpr uint32_t INITIAL_DATA_ALLOCATED = 0x400000;
    static constexpr const char* CACHE_DIR = "\\cache";
    static constexpr const char* DEFAULT_CACHE_PATH = "data\\default_cache.bin";
    static constexpr const char* DEFAULT_CACHE_VER_PATH = "data\\default_cache.bin.ver";
    // Every this many StoreShader calls write the file.
    static constexpr uint32_t StoresPerSave = 500;

    explicit CShaderCache(const char* fileName);
    ~CShaderCache();
    CShaderCache(const CShaderCache&) = delete;
    CShaderCache& operator=(const CShaderCache&) = delete;

    // --- The file, in GDirectoryLocalCache ---
    // Replaces the contents with the file's; the arguments are not used.
    void Load(const char*, const char*);
    // Writes the file when something was added since the last complete save.
    void Save();
    // Writes every path once, as text, one per line; logs when the file
    // cannot be opened.
    void ListSave(const char* fileName);

    // --- Lookups ---
    // Both stages of a path. False at once when the pixel map lacks it; false,
    // with the pixel half filled, when only the vertex map lacks it.
    bool LoadShader(const CPath& path, CShaderBytecode& out);
    // LoadShader, with a log line when the path is missing.
    bool CompileAndLoadShader(const CPath& path, CShaderBytecode& out);
    // One stage; on a miss data and size stay untouched.
    bool Get(const CPath& path, unsigned char*& data, unsigned& size, EShaderType type);
    // Every path of either map once, in ascending path order.
    void GetUniquePathArray(TSortedArray<CPath>& out);

    // --- Adding ---
    // Enters a block for the path; identical bytes of one stage are stored once.
    void Add(const CPath& path, const unsigned char* data, unsigned size, EShaderType type);
    // Adds the pixel and then the vertex block; every StoresPerSave-th call saves.
    void StoreShader(const CPath& path, const CShaderBytecode& code);
    // Reserves n bytes at the end of the code and returns their offset.
    unsigned GrowData(unsigned n);
    // Hash, size and then the bytes of the entry equal the given ones.
    bool EqualByteCodes(const CShaderByteCode& entry, const unsigned char* data, unsigned size, unsigned hash) const;

    // --- Cooking for other platforms: nothing lasting here ---
    void CookPCCache();
    void CookOrbisCache();
    void CookXboxOneCache();
    void CookCacheFromList(TSortedArray<CPath>& paths);
    void CookPCCacheFromList(TSortedArray<CPath>& paths);
    void CookOrbisCacheFromList(TSortedArray<CPath>& paths);
    void CookXboxOneCacheFromList(TSortedArray<CPath>& paths);

    // MurmurHash2 (32-bit, seed 0) of a block.
    static uint32_t HashBlock(const unsigned char* data, unsigned size);
    // Directory, "\" and the file name.
    String GetFilePath() const;

private:
    // Makes room for used + n bytes, growing by 11/8 at least.
    void Reserve(uint64_t needed);
    bool WriteFile();

    unsigned char* m_data;
    uint32_t m_changeCount = 0;
    uint32_t m_savedChangeCount = 0;
    uint32_t m_used = 0;
    uint32_t m_capacity;
    CByteCodeMap m_maps[SHADER_TYPE_COUNT];
    TDynArray<SGroupDigest> m_groupDigests;
    String m_fileName;
    uint32_t m_storeCount = 0;
};

// Strings named by 16-bit indexes; serialized reflection names its textures
// through the one table, which the cache file carries.
class CLookupStringTable
{
public:
    // The most entries; NoIndex names none of them and reads back as empty.
    static constexpr uint32_t MaxCount = 0xFFFF;
    static constexpr unsigned short NoIndex = 0xFFFF;

    CLookupStringTable() = default;
    ~CLookupStringTable();
    CLookupStringTable(const CLookupStringTable&) = delete;
    CLookupStringTable& operator=(const CLookupStringTable&) = delete;

    // The index of s, appending it when it is not there yet; NoIndex, with a
    // log line, when the table is full.
    unsigned short GetIndex(const String& s);
    // The entry at index, or the empty string past the end.
    const String& GetString(unsigned short index) const;

    uint32_t Count() const { return m_count; }
    // Drops every entry; the array keeps its block.
    void Clear();
    // Appends s without looking for it (no room: nothing happens).
    void Append(const String& s);

private:
    String* m_items = nullptr; // tag 25
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

extern CShaderCache GShaderCache;
extern CLookupStringTable GLookupStringTable;

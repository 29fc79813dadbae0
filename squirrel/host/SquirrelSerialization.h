#pragma once
// The binary form of one script value with everything reachable from it, as
// it travels in save data and in files that scripts write. Little-endian,
// exact widths. A stream may open with the u32 0xBAADF00D (format 2: u16
// type tags); without it the data is format 1 (u32 bit-mask tags, the type
// being the lowest set bit). Payloads by type: null nothing; integer i32;
// float f32; bool u8; string u32 length + bytes; table u32 count + key/value
// pairs; array u32 count + elements; instance the class's root-table name
// (a string value), then either the value its Serialize() returned or its
// members as name/value pairs ended by a null. Any other type is written as
// u32 length + its tostring text and fails.
//
// Failure: Put and Get return false and log the problem at error priority
// (missing class, unsupported type, a value nesting deeper than MAX_DEPTH,
// which a table holding itself does); data that is cut short or whose counts,
// lengths or nesting do not fit the bytes left is refused silently. A failed
// Get leaves out holding what was built so far. A Put that fails anywhere
// inside the value fails as a whole (its bytes stay written). Script calls
// that fail log "Problem running squirrel call!\n" and reading goes on.
//
// Threads: the caller must be the only user of the VM while they run; one
// reader or writer per thread.

#include "core/base/ArrayMap.h"
#include "core/base/ByteStream.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

namespace SquirrelSerialization
{
// The first word of format-2 data.
constexpr uint32_t FORMAT2_HEADER = 0xBAADF00D;
// Deeper nesting of tables, arrays and instances is refused.
constexpr int MAX_DEPTH = 256;

// Reads one value from [data, data + length) after deciding the format.
bool LoadFromMemory(char* data, unsigned length, CScriptObject& out);
} // namespace SquirrelSerialization

// The printed names of the 17 type indexes ("_RT_NULL" ... "_RT_WEAKREF").
extern const char* const GSquirrelTypes[17];

class CSquirrelRead
{
public:
    // format is 1 or 2; the source is read from its current position.
    CSquirrelRead(IByteSource& source, int format)
        : m_source(source)
        , m_format(format)
    {
    }

    // Reads the first u32 of the source and returns the format it names;
    // for format 1 the word is kept and read again as the first tag.
    static int DecideFormat(IByteSource& source, uint32_t& firstWord, bool& firstWordRead);

    bool Get(CScriptObject& out);
    bool FindClass(CScriptObject& name, CScriptObject& classOut);

    // A format-1 reader whose first tag word was already read.
    void SetPendingTag(uint32_t word)
    {
        m_pendingTag = word;
        m_hasPendingTag = true;
    }

private:
    bool Get(CScriptObject& out, int depth);
    bool ReadTag(uint32_t& index);
    bool ReadBytes(void* bytes, uint32_t count);
    bool ReadCount(int32_t& count, uint32_t smallestItem);
    bool ReadString(CScriptObject& out);
    bool ReadTable(CScriptObject& out, int depth);
    bool ReadArray(CScriptObject& out, int depth);
    bool ReadInstance(CScriptObject& out, int depth);
    // The smallest encoded value in bytes (its tag).
    uint32_t TagSize() const { return m_format == 2 ? 2 : 4; }

    TArrayMap<String, CScriptObject> m_classes;
    IByteSource& m_source;
    int m_format;
    uint32_t m_pendingTag = 0;
    bool m_hasPendingTag = false;
};

class CSquirrelWrite
{
public:
    explicit CSquirrelWrite(IByteSink& sink)
        : m_sink(sink)
    {
    }

    bool Put(const CScriptObject& value);
    bool FindClassName(const SQObject& classObject, CScriptObject& nameOut);

private:
    bool Put(const CScriptObject& value, int depth);
    bool WriteBytes(const void* bytes, uint32_t count);
    template <class T>
    bool WriteValue(T value)
    {
        return WriteBytes(&value, sizeof(T));
    }
    bool PutUnsupported(const CScriptObject& value, uint32_t index);
    bool PutTable(const CScriptObject& value, int depth);
    bool PutArray(const CScriptObject& value, int depth);
    bool PutInstance(const CScriptObject& value, int depth);
    bool PutMembers(const CScriptObject& instance, const CScriptObject& scriptClass, int depth);

    TArrayMap<const void*, String> m_classNames;
    IByteSink& m_sink;
    bool m_tooDeep = false; // the value nests deeper than MAX_DEPTH
};

#pragma once
// The binary state stream of a save (the archive entry "bindata"): the
// run-time states of native objects (animated skeletons), each a record filed
// under a u32 object id chosen by the caller, written once per save and
// restored record by record while the saved level is rebuilt.
//
// Stream, little-endian, no padding:
//   u16 version 13;
//   u16 string count N, then N × (u16 length L, L bytes), entry i of id i;
//   u16 record count M, then M × (u32 object id, u32 offset, u32 length,
//     u32 checksum), ascending by id;
//   u32 data size S, the S bytes of the records, u32 data checksum.
// The checksums are MurmurHash2 with two fixed seeds: RecordSeed over one
// record's bytes, DataSeed over the whole data block.
//
// Failure: Save answers false on a failed write and on a table that its
// fields cannot hold (more than 65535 strings or records, a string longer
// than MaxStringLength), logged. Load answers true only for version 13 with a
// matching data checksum; the stream is outside input, so any length that
// reaches past what the stream holds makes it a stream with no records. A
// record whose own checksum does not match is not restored; the others are.
//
// The record of an object is written and read by the object itself: any
// skeleton type with SerializeState(CSerializationBuffer&) and
// DeserializeState(const CDeserializationBuffer&) (the animated skeleton).
//
// No locks: a serializer belongs to the thread that writes the save, a
// deserializer to the thread that loads and restores the level.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/String.h"
#include "engine/reflection/BinaryStateBuffer.h"

#include <cstdint>

namespace BinarySerialization
{
inline constexpr uint16_t StreamVersion = 13;
inline constexpr uint32_t RecordSeed = 0x2F6B1C3Du;
inline constexpr uint32_t DataSeed = 0xA54E91F7u;
// The longest string-table entry; longer ones are refused both ways.
inline constexpr uint32_t MaxStringLength = 4099;

struct SerializerIndex
{
    uint32_t offset = 0;   // first byte of the record in the data block
    uint32_t length = 0;   // byte length of the record
    uint32_t checksum = 0; // MurmurHash2 of the record, RecordSeed
};

// The sink the stream is written to: true when every byte was written.
class IWriter
{
public:
    virtual ~IWriter() = default;
    virtual bool Write(const void* bytes, unsigned count) = 0;
};

// The source a stream is read from: true only when all count bytes were
// read (a short read is a damaged stream).
class IReader
{
public:
    virtual ~IReader() = default;
    virtual bool Read(void* target, unsigned count) = 0;
};

class CBinarySerializer
{
public:
    CBinarySerializer()
        : m_buffer(this)
    {
    }
    CBinarySerializer(const CBinarySerializer&) = delete;
    CBinarySerializer& operator=(const CBinarySerializer&) = delete;

    // Appends the skeleton's state as a new record under objectId. An
    // earlier record of the id stays in the data block, unreferenced.
    template <class TSkeleton>
    void AddToSerialization(unsigned objectId, TSkeleton* skeleton)
    {
        const uint32_t offset = m_buffer.GetSize();
        skeleton->SerializeState(m_buffer);
        FileRecord(objectId, offset);
    }

    // The id of text in the string table; a new text gets the next id.
    uint32_t GetStringId(const String& text);

    // Writes the whole stream.
    bool Save(IWriter& writer) const;

private:
    void FileRecord(unsigned objectId, uint32_t offset);
    bool SaveStrings(IWriter& writer) const;
    bool SaveIndex(IWriter& writer) const;

    TArrayMap<String, uint32_t> m_strings;
    uint32_t m_nextStringId = 0;
    CSerializationBuffer m_buffer;
    TArrayMap<uint32_t, SerializerIndex> m_index; // ascending object ids
};

class CBinaryDeserializer
{
public:
    CBinaryDeserializer()
        : m_buffer(this)
    {
    }
    CBinaryDeserializer(const CBinaryDeserializer&) = delete;
    CBinaryDeserializer& operator=(const CBinaryDeserializer&) = delete;

    // Reads a stream; true when its version is 13 and its data checksum
    // matches. With a matching version the records stay available even
    // when the checksum does not match.
    bool Load(IReader& reader);

    // Restores the skeleton from the record of objectId; false when there
    // is no such record (logged) or its checksum does not match.
    template <class TSkeleton>
    bool DeserializeState(unsigned objectId, TSkeleton* skeleton) const
    {
        if (!StartRecord(objectId))
            return false;
        skeleton->DeserializeState(m_buffer);
        return true;
    }

    // The stream's string table, in id order.
    const TDynArray<String>& GetStrings() const { return m_strings; }
    uint16_t GetVersion() const { return m_version; }

private:
    using CIndexEntry = TPair<uint32_t, SerializerIndex>;

    bool StartRecord(unsigned objectId) const;
    bool LoadStrings(IReader& reader);
    bool LoadIndex(IReader& reader);
    bool LoadData(IReader& reader);
    void Clear();

    TDynArray<String> m_strings;
    CDeserializationBuffer m_buffer;
    TDynArray<CIndexEntry> m_index; // ascending object ids
    uint16_t m_version = StreamVersion;
};

// MurmurHash2 of count bytes.
uint32_t Checksum(const void* bytes, uint32_t count, uint32_t seed);
} // namespace BinarySerialization

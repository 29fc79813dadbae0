#pragma once
// The byte buffers in which native objects write and read their records of a
// binary state stream (see BinaryStateSerializer.h). Inside a record values
// are laid out by the code that writes it, little-endian, from these pieces:
// - chunk: u32 marker 0xFEFEFEFE, u32 length (from the marker's first byte to
//   the chunk's end, the 8 header bytes included), the content; chunks nest;
// - byte: a u8 (a flag, 0 or 1);
// - 4-byte value: a u32, an s32 or a float;
// - array of 4-byte values: u32 byte count (4 × elements), the elements;
// - string: u32 byte count (length + 1), the text and its terminating zero.
//
// Reading is bounded: every read must lie inside the data block and the
// innermost open chunk, a chunk must lie inside both, and its marker must be
// right. A read that breaks this logs a warning and delivers nothing
// (GetChunk answers false and opens no chunk; a value, array or string keeps
// its target as it was; the read position does not move).
//
// No locks: a buffer belongs to the one thread that writes or restores the
// save.

#include "core/base/DynArray.h"
#include "core/base/String.h"

#include <cstdint>

namespace BinarySerialization
{
class CBinarySerializer;
class CBinaryDeserializer;

inline constexpr uint32_t ChunkMarker = 0xFEFEFEFE;

class CSerializationBuffer
{
public:
    explicit CSerializationBuffer(CBinarySerializer* owner)
        : m_owner(owner)
    {
    }

    // Opens a chunk at the current end; ClosePutChunk closes the innermost.
    void PutChunk();
    void ClosePutChunk();

    void Put(uint8_t value) { Append(&value, 1); }
    void Put(uint32_t value) { Append(&value, 4); }
    void Put(int32_t value) { Append(&value, 4); }
    void Put(float value) { Append(&value, 4); }
    void Put(const String& text);
    void PutArray(const TDynArray<float>& values) { PutArrayBytes(values.Data(), values.Count()); }
    void PutArray(const TDynArray<unsigned int>& values) { PutArrayBytes(values.Data(), values.Count()); }
    void PutArray(const TDynArray<int>& values) { PutArrayBytes(values.Data(), values.Count()); }

    uint32_t GetSize() const { return m_data.Count(); }
    const uint8_t* GetData() const { return m_data.Data(); }
    CBinarySerializer* GetOwner() const { return m_owner; }

private:
    void Append(const void* bytes, uint32_t count);
    void PutArrayBytes(const void* elements, uint32_t count);

    TDynArray<uint8_t> m_data;
    TDynArray<uint32_t> m_openChunks; // start offsets, innermost last
    CBinarySerializer* m_owner;
};

class CDeserializationBuffer
{
public:
    explicit CDeserializationBuffer(CBinaryDeserializer* owner)
        : m_owner(owner)
    {
    }

    // Opens the chunk at the read position; false when it is not there.
    bool GetChunk() const;
    // Closes the innermost chunk: the read position moves to its end,
    // skipping whatever was not read.
    void CloseGetChunk() const;

    bool Get(uint8_t& value) const { return Take(&value, 1); }
    bool Get(uint32_t& value) const { return Take(&value, 4); }
    bool Get(int32_t& value) const { return Take(&value, 4); }
    bool Get(float& value) const { return Take(&value, 4); }
    bool Get(String& text) const;
    // Resized to the stored element count.
    bool GetArray(TDynArray<float>& values) const { return GetArrayBytes(values); }
    bool GetArray(TDynArray<unsigned int>& values) const { return GetArrayBytes(values); }
    bool GetArray(TDynArray<int>& values) const { return GetArrayBytes(values); }

    // --- For the deserializer ---
    TDynArray<uint8_t>& Data() { return m_data; }
    const TDynArray<uint8_t>& Data() const { return m_data; }
    // Moves the read position to a record and closes every chunk.
    void StartAt(uint32_t offset) const;
    uint32_t GetPosition() const { return m_position; }
    CBinaryDeserializer* GetOwner() const { return m_owner; }

private:
    // The bytes readable from the read position: up to the innermost
    // chunk's end, or the block's.
    uint32_t Readable() const;
    // True when count bytes are readable; otherwise logs the warning.
    bool Check(uint64_t count) const;
    bool Take(void* target, uint32_t count) const;
    template <class T>
    bool GetArrayBytes(TDynArray<T>& values) const;

    TDynArray<uint8_t> m_data;
    mutable uint32_t m_position = 0;
    mutable TDynArray<uint32_t> m_chunkEnds; // innermost last
    CBinaryDeserializer* m_owner;
};
} // namespace BinarySerialization

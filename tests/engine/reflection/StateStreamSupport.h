#pragma once
// A state-stream source over bytes in memory, as the save system reads its
// archive entry: a read is whole or fails.

#include "core/base/ByteStream.h"
#include "engine/reflection/BinaryStateSerializer.h"

#include <cstdint>

class CBytesReader : public BinarySerialization::IReader
{
public:
    // The bytes must outlive the reader.
    CBytesReader(const void* bytes, size_t size)
        : m_source(bytes, static_cast<uint32_t>(size))
        , m_size(size)
    {
    }

    bool Read(void* target, unsigned count) override
    {
        return count <= m_source.GetBytesLeft() && m_source.Read(target, count) == count;
    }
    // Bytes taken so far.
    size_t Position() const { return m_size - m_source.GetBytesLeft(); }

private:
    CBufferByteSource m_source;
    size_t m_size;
};

#pragma once
// Minimal byte source and sink for the binary forms of core types. The file
// reader and writer containers implement them; the buffer forms here serve
// in-memory data.

#include "core/base/DynArray.h"

#include <cstdint>
#include <cstring>

class IByteSource
{
public:
    virtual ~IByteSource() = default;
    // False when there is no readable file behind the source.
    virtual bool IsValid() const = 0;
    // Bytes that can still be read.
    virtual uint64_t GetBytesLeft() const = 0;
    // Copies up to count bytes; returns how many were copied.
    virtual uint32_t Read(void* bytes, uint32_t count) = 0;
};

class IByteSink
{
public:
    virtual ~IByteSink() = default;
    // False when there is no writable file behind the sink.
    virtual bool IsValid() const = 0;
    // Writes up to count bytes; returns how many were written.
    virtual uint32_t Write(const void* bytes, uint32_t count) = 0;
};

// Reads from a caller's buffer, which must outlive the source.
class CBufferByteSource : public IByteSource
{
public:
    CBufferByteSource(const void* bytes, uint32_t size)
        : m_bytes(static_cast<const uint8_t*>(bytes))
        , m_size(size)
    {
    }

    bool IsValid() const override { return m_bytes != nullptr || m_size == 0; }
    uint64_t GetBytesLeft() const override { return m_size - m_position; }
    uint32_t Read(void* bytes, uint32_t count) override
    {
        const uint32_t available = m_size - m_position;
        const uint32_t copied = count < available ? count : available;
        if (copied)
            std::memcpy(bytes, m_bytes + m_position, copied);
        m_position += copied;
        return copied;
    }

private:
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// Appends to a byte array.
class CBufferByteSink : public IByteSink
{
public:
    bool IsValid() const override { return true; }
    uint32_t Write(const void* bytes, uint32_t count) override
    {
        const uint8_t* source = static_cast<const uint8_t*>(bytes);
        for (uint32_t i = 0; i < count; ++i)
            m_bytes.PushBack(source[i]);
        return count;
    }

    const TDynArray<uint8_t>& GetBytes() const { return m_bytes; }

private:
    TDynArray<uint8_t> m_bytes;
};

/*
 * Appends messages at the write position and consumes them from the read position of one buffer.
 * Both sides share m_messageLeft, so a message's payload is finished before the next message
 * begins, and writing ends before reading starts.
 */
#include "core/messaging/Pipe.h"

#include "core/memory/Memory.h"
#include "core/messaging/PipeMessage.h"

#include <cstring>

// A failed allocation leaves the capacity at 0, so the first message goes through ResizeData.
CPipe::CPipe(unsigned size)
    : m_data(static_cast<uint8_t*>(GMallocTagged(size, MEMTAG_RENDER)))
    , m_capacity(m_data ? size : 0)
{
}

CPipe::~CPipe() { GFree(m_data); }

void CPipe::BeginWritingMessage(unsigned type, unsigned size)
{
    // Summed in 64 bits, so a huge size cannot wrap around and pass the capacity check.
    const uint64_t needed = uint64_t(m_writePos) + size + PipeMessage::HeaderSize;
    if (needed > m_capacity)
    {
        // Capacity 100 with 150 needed grows to 200; with 260 needed, to 260.
        const uint64_t doubled = uint64_t(m_capacity) * 2;
        ResizeData(static_cast<unsigned>(doubled > needed ? doubled : needed));
    }
    PipeMessage::WriteHeader(m_data + m_writePos, type, size);
    m_writePos += PipeMessage::HeaderSize;
    m_messageLeft = size;
}

void CPipe::Write(const void* bytes, unsigned count)
{
    std::memcpy(m_data + m_writePos, bytes, count);
    m_writePos += count;
    m_messageLeft -= count;
}

bool CPipe::BeginReadingMessage(unsigned* type)
{
    if (uint64_t(m_readPos) + PipeMessage::HeaderSize > m_writePos)
        return false;
    const SPipeMessageHeader header = PipeMessage::ReadHeader(m_data + m_readPos);
    *type = header.m_type;
    m_messageLeft = header.m_size;
    m_readPos += PipeMessage::HeaderSize;
    return true;
}

void CPipe::Read(void* bytes, unsigned count) { std::memcpy(bytes, ReadByPtr(count), count); }

const void* CPipe::ReadByPtr(unsigned count)
{
    const uint8_t* bytes = m_data + m_readPos;
    m_readPos += count;
    m_messageLeft -= count;
    return bytes;
}

void CPipe::Reset()
{
    m_readPos = 0;
    m_writePos = 0;
}

void CPipe::ResizeData(unsigned size)
{
    // The positions are offsets, so they still hold when the block moves.
    void* block = GReallocTagged(m_data, size, MEMTAG_RENDER);
    if (!block)
        return; // the old buffer stays valid
    m_data = static_cast<uint8_t*>(block);
    m_capacity = size;
}

#pragma once
// CPipe: a growable byte buffer of typed messages, written and then read back
// in the same order by one thread at a time (the renderer's command lists).
// The buffer only grows; Reset starts the next round over the same buffer.
// Readers consume every payload byte of a message before the next one.

#include <cstdint>

class CPipe
{
public:
    explicit CPipe(unsigned size);
    ~CPipe();
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;

    // --- Writing ---
    // Makes room for the header and size payload bytes (growing to the larger
    // of twice the capacity and what is needed) and writes the header.
    void BeginWritingMessage(unsigned type, unsigned size);
    // The caller writes exactly the announced payload.
    void Write(const void* bytes, unsigned count);
    void EndWritingMessage() {}

    // --- Reading ---
    // False when no whole header is left to read.
    bool BeginReadingMessage(unsigned* type);
    void Read(void* bytes, unsigned count);
    // The payload bytes in place, valid until the buffer grows.
    const void* ReadByPtr(unsigned count);
    void EndReadingMessage() {}

    // Empties the pipe; the buffer and its size are kept.
    void Reset();
    // Reallocates the buffer to exactly size bytes, keeping what fits.
    void ResizeData(unsigned size);

    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetWritePos() const { return m_writePos; }
    uint32_t GetReadPos() const { return m_readPos; }
    uint32_t GetMessageLeft() const { return m_messageLeft; }

private:
    uint8_t* m_data;
    uint32_t m_capacity;
    uint32_t m_writePos = 0;    // end of the last message written
    uint32_t m_readPos = 0;     // where the next read takes place
    uint32_t m_messageLeft = 0; // payload bytes of the current message not yet written or read
};

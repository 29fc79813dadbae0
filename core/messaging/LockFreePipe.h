#pragma once
// CLockFreePipe: a fixed ring of typed messages for exactly one writing thread
// and one reading thread at once, with no lock. The writer spins while the
// ring is full; it is meant for short waits.
//
// A message never wraps around the end of the ring: when it does not fit in
// front of the end, the writer leaves a wrap marker (type 0xFFFFFFFF, size
// the bytes to the end) and starts the message at 0. A position leaving less
// than one header before the end counts as 0. The ring is empty exactly when
// the two published positions are equal, so the writer never moves its
// position onto the reader's: every message, header included, must be at
// most the ring size less 8 bytes.

#include <cstdint>

class CLockFreePipe
{
public:
    static constexpr uint32_t WrapMarkerType = 0xFFFFFFFFu;

    explicit CLockFreePipe(unsigned size);
    ~CLockFreePipe();
    CLockFreePipe(const CLockFreePipe&) = delete;
    CLockFreePipe& operator=(const CLockFreePipe&) = delete;

    // --- Writer side ---
    void BeginWritingMessage(unsigned type, unsigned size);
    void Write(const void* bytes, unsigned count);
    // Publishes the message once its payload is in the ring.
    void EndWritingMessage();
    // Waits until bytes can be written at the writer's position; returns bytes.
    unsigned WaitForFreeSpace(unsigned bytes);

    // --- Reader side ---
    // False when no complete message is there.
    bool BeginReadingMessage(unsigned* type);
    void Read(void* bytes, unsigned count);
    // Frees the message; the whole payload must have been read.
    void EndReadingMessage();

    // The published positions as of some moment.
    uint32_t GetReadPos() const;
    uint32_t GetWritePos() const;

private:
    // The position after n bytes written at position, with a tail too short
    // for a header counting as 0.
    uint32_t Advance(uint32_t position, uint32_t n) const;
    // Whether n bytes may be written at the writer's position now.
    bool HasFreeSpace(uint32_t n) const;
    void WaitUntilFree(uint32_t n) const;

    uint32_t m_readPos;    // shared: written by the reader only (release), read by the writer (acquire)
    int32_t m_readCursor;  // reader's own; -1 when no message is open
    uint32_t m_readLeft;   // reader's own
    uint32_t m_writePos;   // shared: written by the writer only (release), read by the reader (acquire)
    int32_t m_writeCursor; // writer's own; -1 when no message is open
    uint32_t m_writeLeft;  // writer's own
    uint8_t* m_buffer;
    uint32_t m_size;
};

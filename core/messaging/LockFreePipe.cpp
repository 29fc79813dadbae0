#include "core/messaging/LockFreePipe.h"

#include "core/messaging/PipeMessage.h"
#include "core/system/Atomic.h"

#include <cstring>

CLockFreePipe::CLockFreePipe(unsigned size)
    : m_readPos(0)
    , m_readCursor(-1)
    , m_readLeft(0)
    , m_writePos(0)
    , m_writeCursor(-1)
    , m_writeLeft(0)
    , m_buffer(new uint8_t[size])
    , m_size(size)
{
}

CLockFreePipe::~CLockFreePipe() { delete[] m_buffer; }

uint32_t CLockFreePipe::Advance(uint32_t position, uint32_t n) const
{
    const uint64_t next = uint64_t(position) + n;
    return next + PipeMessage::HeaderSize > m_size ? 0 : static_cast<uint32_t>(next);
}

// The writer may take [w, w + n) and move its position to t when that keeps
// every unread byte and does not make the ring look empty:
// - t inside the lap (t > w): the reader is not in (w, t];
// - t wraps to 0: the reader stands in (0, w], behind the writer on the same
//   lap and off 0, so the bytes before it are read and the writer does not
//   land on it.
bool CLockFreePipe::HasFreeSpace(uint32_t n) const
{
    const uint32_t w = m_writePos;
    if (uint64_t(w) + n > m_size)
        return false;
    const uint32_t r = QZSys::AtomicLoadAcquire(&m_readPos);
    const uint32_t t = Advance(w, n);
    if (t != 0)
        return r <= w || r > t;
    return r != 0 && r <= w;
}

void CLockFreePipe::WaitUntilFree(uint32_t n) const
{
    while (!HasFreeSpace(n))
    {
    }
}

unsigned CLockFreePipe::WaitForFreeSpace(unsigned bytes)
{
    WaitUntilFree(bytes);
    return bytes;
}

void CLockFreePipe::BeginWritingMessage(unsigned type, unsigned size)
{
    const uint32_t total = size + PipeMessage::HeaderSize;
    if (uint64_t(m_writePos) + total > m_size)
    {
        // The marker takes the rest of the ring and moves the writer to 0.
        const uint32_t rest = m_size - m_writePos;
        WaitUntilFree(rest);
        PipeMessage::WriteHeader(m_buffer + m_writePos, WrapMarkerType, rest);
        QZSys::AtomicStoreRelease(&m_writePos, 0u);
    }
    WaitUntilFree(total);
    m_writeCursor = static_cast<int32_t>(m_writePos);
    PipeMessage::WriteHeader(m_buffer + m_writeCursor, type, size);
    m_writeCursor += PipeMessage::HeaderSize;
    m_writeLeft = size;
}

void CLockFreePipe::Write(const void* bytes, unsigned count)
{
    std::memcpy(m_buffer + m_writeCursor, bytes, count);
    m_writeCursor += count;
    m_writeLeft -= count;
}

void CLockFreePipe::EndWritingMessage()
{
    QZSys::AtomicStoreRelease(&m_writePos, Advance(static_cast<uint32_t>(m_writeCursor), 0));
    m_writeCursor = -1;
}

bool CLockFreePipe::BeginReadingMessage(unsigned* type)
{
    const uint32_t r = m_readPos;
    if (r == QZSys::AtomicLoadAcquire(&m_writePos))
        return false;
    SPipeMessageHeader header = PipeMessage::ReadHeader(m_buffer + r);
    m_readCursor = static_cast<int32_t>(r + PipeMessage::HeaderSize);
    if (header.m_type == WrapMarkerType)
    {
        QZSys::AtomicStoreRelease(&m_readPos, 0u);
        m_readCursor = -1;
        if (QZSys::AtomicLoadAcquire(&m_writePos) == 0)
            return false; // the message at 0 is not complete yet
        header = PipeMessage::ReadHeader(m_buffer);
        m_readCursor = PipeMessage::HeaderSize;
    }
    *type = header.m_type;
    m_readLeft = header.m_size;
    return true;
}

void CLockFreePipe::Read(void* bytes, unsigned count)
{
    std::memcpy(bytes, m_buffer + m_readCursor, count);
    m_readCursor += count;
    m_readLeft -= count;
}

void CLockFreePipe::EndReadingMessage()
{
    QZSys::AtomicStoreRelease(&m_readPos, Advance(static_cast<uint32_t>(m_readCursor), 0));
    m_readCursor = -1;
}

uint32_t CLockFreePipe::GetReadPos() const { return QZSys::AtomicLoadAcquire(&m_readPos); }

uint32_t CLockFreePipe::GetWritePos() const { return QZSys::AtomicLoadAcquire(&m_writePos); }

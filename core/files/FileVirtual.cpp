/*
 * Moves bytes between a caller's buffer and shared growable storage at a position private to each
 * file object. Reads stop at the end of the storage, writes extend it, and seeks go through one
 * clamp, so that the next read or write starts inside the data or right at its end.
 */
#include "core/files/FileVirtual.h"

#include <cstring>

uint32_t CFileVirtual::Read(void* buffer, uint32_t count)
{
    // Unsigned, so it relies on the position not exceeding the count. At position 8 of 10 bytes, a
    // request for 5 copies 2.
    const uint32_t left = m_storage.Count() - m_position;
    const uint32_t copied = count < left ? count : left;
    if (copied)
        std::memcpy(buffer, m_storage.Data() + m_position, copied);
    m_position += copied;
    return copied;
}

uint32_t CFileVirtual::Write(const void* data, uint32_t count)
{
    const uint32_t end = m_position + count;
    // Resize reallocates to exactly end when end is beyond the capacity.
    if (end > m_storage.Count())
        m_storage.Resize(end);
    if (count)
        std::memcpy(m_storage.Data() + m_position, data, count);
    m_position = end;
    return count;
}

void CFileVirtual::SetClamped(int64_t position)
{
    const int64_t count = m_storage.Count();
    m_position = static_cast<uint32_t>(position < 0 ? 0 : position > count ? count : position);
}

bool CFileVirtual::SetPositionToEnd()
{
    m_position = m_storage.Count();
    return true;
}

bool CFileVirtual::SetPositionToBegin(int32_t offset)
{
    SetClamped(offset);
    return true;
}

bool CFileVirtual::SetPosition(int32_t offset)
{
    // Widened before adding, so the sum cannot overflow: position 10 with offset -20 gives -10,
    // clamped to 0.
    SetClamped(static_cast<int64_t>(m_position) + offset);
    return true;
}

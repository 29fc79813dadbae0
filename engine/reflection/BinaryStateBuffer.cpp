/*
 * Packs values into one growing byte array and unpacks them again, with nested chunks tracked on a
 * stack of offsets. The writer stacks chunk starts and fills in each length on closing; the reader
 * stacks chunk ends, and the innermost one limits its reads. Reads test the range first, copy next
 * and move the position last, which is why a failed read leaves it in place. Opening and closing
 * calls must pair up.
 */
#include "engine/reflection/BinaryStateBuffer.h"

#include "core/log/Log.h"

#include <cstring>

namespace BinarySerialization
{
// --- Writing ---

void CSerializationBuffer::Append(const void* bytes, uint32_t count)
{
    const uint32_t size = m_data.Count();
    // With 100 bytes used, a capacity of 120 and 28 to add, this reserves 256, so repeated small
    // writes seldom reallocate.
    if (count > m_data.Capacity() - size)
        m_data.Reserve(2 * (size + count));
    m_data.Resize(size + count);
    if (count)
        std::memcpy(m_data.Data() + size, bytes, count);
}

void CSerializationBuffer::PutChunk()
{
    m_openChunks.PushBack(m_data.Count());
    Put(ChunkMarker);
    Put(ChunkMarker); // the length, written when the chunk closes
}

void CSerializationBuffer::ClosePutChunk()
{
    if (m_openChunks.Empty())
        return;
    // An offset, not a pointer, since Append may have moved the storage. A chunk opened at 20 that
    // holds one float ends at 32, so 12 is written at 24.
    const uint32_t start = m_openChunks.Back();
    m_openChunks.PopBack();
    const uint32_t length = m_data.Count() - start;
    std::memcpy(m_data.Data() + start + 4, &length, 4);
}

void CSerializationBuffer::Put(const String& text)
{
    const uint32_t count = static_cast<uint32_t>(text.Length()) + 1;
    Put(count);
    Append(text.c_str(), count);
}

void CSerializationBuffer::PutArrayBytes(const void* elements, uint32_t count)
{
    Put(count * 4);
    Append(elements, count * 4);
}

// --- Reading ---

uint32_t CDeserializationBuffer::Readable() const
{
    const uint32_t end = m_chunkEnds.Empty() ? m_data.Count() : m_chunkEnds.Back();
    // Comparing first keeps the unsigned subtraction from wrapping.
    return m_position < end ? end - m_position : 0;
}

// The count is 64 bits wide so that 4 plus a stored count of 0xFFFFFFFF stays too large instead of
// wrapping to 3.
bool CDeserializationBuffer::Check(uint64_t count) const
{
    if (count <= Readable())
        return true;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Invalid chunk read operation while deserializing animation state!\n");
    return false;
}

bool CDeserializationBuffer::Take(void* target, uint32_t count) const
{
    if (!Check(count))
        return false;
    std::memcpy(target, m_data.Data() + m_position, count);
    m_position += count;
    return true;
}

bool CDeserializationBuffer::GetChunk() const
{
    const uint32_t start = m_position;
    uint32_t marker = 0;
    uint32_t length = 0;
    if (!Check(8))
        return false;
    std::memcpy(&marker, m_data.Data() + start, 4);
    std::memcpy(&length, m_data.Data() + start + 4, 4);
    // The chunk must hold its own header and end inside what encloses it.
    if (marker != ChunkMarker || length < 8 || !Check(length))
    {
        // Check has already logged when its own test failed, so each failure gives one warning.
        if (marker != ChunkMarker || length < 8)
            GLogSystem.PrintF(nullptr, LOG_WARNING,
                              "Invalid chunk read operation while deserializing animation state!\n");
        return false;
    }
    m_position = start + 8;
    m_chunkEnds.PushBack(start + length);
    return true;
}

// Call this only after GetChunk succeeded; otherwise it closes the enclosing chunk.
void CDeserializationBuffer::CloseGetChunk() const
{
    if (m_chunkEnds.Empty())
        return;
    m_position = m_chunkEnds.Back();
    m_chunkEnds.PopBack();
}

bool CDeserializationBuffer::Get(String& text) const
{
    uint32_t count = 0;
    if (!Check(4))
        return false;
    std::memcpy(&count, m_data.Data() + m_position, 4);
    if (!Check(4ull + count))
        return false;
    const char* bytes = reinterpret_cast<const char*>(m_data.Data() + m_position + 4);
    // strnlen keeps text without a terminating zero inside its count.
    text = String(CStringBuffer(bytes, static_cast<int>(strnlen(bytes, count))));
    m_position += 4 + count;
    return true;
}

template <class T>
bool CDeserializationBuffer::GetArrayBytes(TDynArray<T>& values) const
{
    uint32_t bytes = 0;
    if (!Check(4))
        return false;
    std::memcpy(&bytes, m_data.Data() + m_position, 4);
    if (!Check(4ull + bytes))
        return false;
    // Leftover bytes are skipped: a count of 10 gives two elements and moves the position by 14.
    values.Resize(bytes / 4);
    if (bytes >= 4)
        std::memcpy(values.Data(), m_data.Data() + m_position + 4, (bytes / 4) * 4);
    m_position += 4 + bytes;
    return true;
}

// The template's body is visible only here, so each element type used by GetArray needs its
// instantiation.
template bool CDeserializationBuffer::GetArrayBytes(TDynArray<float>&) const;
template bool CDeserializationBuffer::GetArrayBytes(TDynArray<unsigned int>&) const;
template bool CDeserializationBuffer::GetArrayBytes(TDynArray<int>&) const;

void CDeserializationBuffer::StartAt(uint32_t offset) const
{
    m_chunkEnds.Clear();
    m_position = offset;
}
} // namespace BinarySerialization

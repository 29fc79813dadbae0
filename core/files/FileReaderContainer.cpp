/*
 * Reads either straight from the file or from a block in memory that holds all of it. Preload
 * switches to the block and Close switches back; while m_preload is set, position, end and
 * remaining bytes come from the block's own counters, and the file is not touched. The position in
 * the block stays between 0 and m_preloadSize, and the subtractions here depend on that. The
 * String and CPath reads are built on the plain reads, so they work in both states.
 */
#include "core/files/FileReaderContainer.h"

#include "core/memory/Memory.h"

#include <cstring>

namespace
{
// Strings up to this length are read into a buffer on the stack; longer
// ones take a block of their own.
constexpr uint32_t StackStringLength = 256;
} // namespace

CFileReaderContainer::~CFileReaderContainer()
{
    m_file->Close();
    delete m_file;
    GFree(m_preload);
}

bool CFileReaderContainer::Preload()
{
    if (m_preload)
        return true;
    // This is the size of the whole file, while the read below starts at the current position. A
    // reader that has already moved on therefore comes up short and stays without a block.
    const int32_t size = m_file->GetSize();
    if (size <= 0 || size > MaxPreloadSize)
        return false;
    char* block = static_cast<char*>(GMallocTagged(static_cast<size_t>(size), MEMTAG_FILESYSTEM));
    if (!block)
        return false;
    if (m_file->Read(block, static_cast<uint32_t>(size)) != static_cast<uint32_t>(size))
    {
        GFree(block);
        return false;
    }
    // The fields change only after a complete read, so a failure leaves the reader working from
    // the file.
    m_preload = block;
    m_preloadPosition = 0;
    m_preloadSize = size;
    return true;
}

bool CFileReaderContainer::Seek(int32_t offset, int origin)
{
    if (m_preload)
    {
        // 64 bits keep position plus offset from overflowing before the clamp. In a block of 100
        // bytes at position 90, an offset of 20 gives 110 and lands on 100, and -95 gives -5 and
        // lands on 0.
        int64_t position;
        switch (origin)
        {
            case 0: position = offset; break;
            case 1: position = static_cast<int64_t>(m_preloadPosition) + offset; break;
            case 2: position = static_cast<int64_t>(m_preloadSize) + offset; break;
            default: return false;
        }
        m_preloadPosition = static_cast<int32_t>(position < 0               ? 0
                                                 : position > m_preloadSize ? m_preloadSize
                                                                            : position);
        return true;
    }
    switch (origin)
    {
        case 0: return m_file->SetPositionToBegin(offset);
        case 1: return m_file->SetPosition(offset);
        // Goes to the end first, then moves by offset as origin 1 does, so a negative offset steps
        // back from the end.
        case 2: return m_file->SetPositionToEnd() && m_file->SetPosition(offset);
        default: return false;
    }
}

int32_t CFileReaderContainer::Tell() const { return m_preload ? m_preloadPosition : m_file->GetPosition(); }

bool CFileReaderContainer::Eof() const { return m_preload ? m_preloadPosition >= m_preloadSize : m_file->Eof(); }

bool CFileReaderContainer::Close()
{
    GFree(m_preload);
    // Clearing the pointer sends later calls to the file instead of the freed block.
    m_preload = nullptr;
    m_preloadPosition = 0;
    m_preloadSize = 0;
    return m_file->Close();
}

uint64_t CFileReaderContainer::GetBytesLeft() const
{
    if (m_preload)
        return static_cast<uint64_t>(m_preloadSize - m_preloadPosition);
    const int32_t size = m_file->GetSize();
    const int32_t position = m_file->GetPosition();
    // A negative size or position is treated as nothing left.
    if (size < 0 || position < 0 || position >= size)
        return 0;
    return static_cast<uint64_t>(size - position);
}

template <>
uint32_t CFileReaderContainer::Get<String>(String& value)
{
    uint32_t length = 0;
    // The limit is checked before any memory is taken, so a damaged length cannot cause a huge
    // allocation. A stored length of 0 is valid: value becomes an empty string, and the result is
    // 0 because that is its length.
    if (Get(length) != sizeof(length) || length > MaxStringLength)
        return 0;

    if (m_preload)
    {
        // Straight from the block, without a copy before the interning.
        if (length > static_cast<uint32_t>(m_preloadSize - m_preloadPosition))
        {
            // Uses up the rest of the block, as a short Read would.
            m_preloadPosition = m_preloadSize;
            return 0;
        }
        const char* text = m_preload + m_preloadPosition;
        // The text ends at its first zero byte, as it does in the file branch below, but the whole
        // stored length is consumed. With length 5 and a zero as the third byte, value gets 2
        // characters and the position moves by 5.
        const void* zero = std::memchr(text, 0, length);
        const int textLength =
            zero ? static_cast<int>(static_cast<const char*>(zero) - text) : static_cast<int>(length);
        value = String(CStringBuffer(text, textLength));
        m_preloadPosition += static_cast<int32_t>(length);
        return length;
    }

    char small[StackStringLength + 1];
    char* text = length <= StackStringLength ? small : static_cast<char*>(GMallocTagged(length + 1, MEMTAG_FILESYSTEM));
    if (!text)
        return 0;
    const bool whole = Read(text, length) == length;
    if (whole)
    {
        text[length] = 0;
        value = String(text);
    }
    // The pointer itself tells whether a block was taken: up to 256 bytes the text sits in small,
    // which must not be freed.
    if (text != small)
        GFree(text);
    return whole ? length : 0;
}

template <>
uint32_t CFileReaderContainer::Get<CPath>(CPath& value)
{
    uint8_t count = 0;
    if (Get(count) != 1)
        return 0;
    // Components are collected first so that a path cut short changes nothing.
    CPath::Components components;
    components.Reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t length = 0;
        // An 8-bit length is at most 255, so the terminator has room.
        char text[256];
        if (Get(length) != 1 || Read(text, length) != length)
            return 0;
        text[length] = 0;
        components.PushBack(String(text));
    }
    for (const String& component : components)
        value.PushBack(component);
    return 1;
}

/*
 * Keeps one owned, terminated block whose m_size counts the terminator, so appended text starts at
 * m_size - 1. Assignment and append make room first, then copy the new text in; growth goes
 * through Reallocate, which carries over the m_size bytes in use. Text arguments may point into
 * the string's own block, and null counts as the empty text.
 */
#include "core/base/DynString.h"

#include "core/memory/Memory.h"

#include <cstring>

namespace
{
char* AllocateText(uint32_t bytes) { return static_cast<char*>(GMallocTagged(bytes, MEMTAG_STRING)); }

uint32_t SizeOf(const char* text) { return static_cast<uint32_t>(std::strlen(text)) + 1; }
} // namespace

CDynString::CDynString()
    : m_text(AllocateText(2))
    , m_size(1)
    , m_capacity(2)
{
    m_text[0] = 0;
}

CDynString::CDynString(const char* text)
    : m_size(SizeOf(text ? text : ""))
    , m_capacity(m_size)
{
    // Not in the initialiser list: m_text is declared first, so it would be initialised before
    // m_capacity has a value.
    m_text = AllocateText(m_capacity);
    std::memcpy(m_text, text ? text : "", m_size);
}

CDynString::CDynString(const CDynString& other)
    : CDynString(other.m_text)
{
}

CDynString::~CDynString() { GFree(m_text); }

CDynString& CDynString::operator=(const char* text)
{
    text = text ? text : "";
    const uint32_t size = SizeOf(text);
    if (size != m_size && size > m_capacity)
        text = ReallocateKeeping(size, text);
    // Set only after the reallocation, which copies m_size bytes out of the old block.
    m_size = size;
    std::memmove(m_text, text, size);
    return *this;
}

CDynString& CDynString::operator=(const CDynString& other) { return this == &other ? *this : *this = other.m_text; }

void CDynString::Reserve(uint32_t n)
{
    if (m_capacity < n)
        Reallocate(n);
}

CDynString& CDynString::operator+=(char c)
{
    // Replaces the terminator before any growth, so Reallocate carries c along with the rest.
    m_text[m_size - 1] = c;
    if (m_size == m_capacity)
        Reallocate(2 * m_size + 2);
    m_text[m_size] = 0;
    ++m_size;
    return *this;
}

CDynString& CDynString::operator+=(const char* text)
{
    text = text ? text : "";
    const uint32_t added = SizeOf(text) - 1;
    if (m_capacity < m_size + added)
        text = ReallocateKeeping(2 * m_capacity + 2 * added, text);
    // In s += s the first byte written is the source's own terminator; memmove allows that
    // overlap.
    std::memmove(m_text + m_size - 1, text, added + 1);
    m_size += added;
    return *this;
}

bool CDynString::operator==(const CDynString& other) const
{
    return m_size == other.m_size && std::memcmp(m_text, other.m_text, m_size) == 0;
}

bool CDynString::operator==(const char* text) const { return std::strcmp(m_text, text ? text : "") == 0; }

const char* CDynString::ReallocateKeeping(uint32_t capacity, const char* text)
{
    // The offset is taken before Reallocate frees the old block.
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(m_text);
    const bool inside = at >= begin && at < begin + m_capacity;
    const uint32_t offset = inside ? static_cast<uint32_t>(at - begin) : 0;
    Reallocate(capacity);
    return inside ? m_text + offset : text;
}

void CDynString::Reallocate(uint32_t capacity)
{
    char* text = AllocateText(capacity);
    std::memcpy(text, m_text, m_size);
    GFree(m_text);
    m_text = text;
    m_capacity = capacity;
}

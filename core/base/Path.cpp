/*
 * Turns path text into interned components and back, and compares paths component by component.
 * Set normalises the separators in a stack buffer, SetInternal reserves slots and records a
 * leading separator, and StringSplitPath cuts out the pieces; AsString joins them again. Since the
 * components are interned, comparisons look at container addresses and read no characters.
 */
#include "core/base/Path.h"

#include <cstring>

void StringSplitPath(const char* text, int length, char /*separator*/, CPath::Components& components)
{
    components.Clear();
    int start = 0;
    // The loop goes one step past the text so that its end closes the last piece. In the four
    // characters a, \, \, b the pieces close at 1 and 4, and the empty one at 2 is dropped.
    for (int i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != '\\')
            continue;
        if (i > start)
            components.PushBack(String(CStringBuffer(text + start, i - start)));
        start = i + 1;
    }
}

CPath& CPath::operator=(const CPath& other)
{
    m_components = other.m_components;
    m_leadingSeparator = other.m_leadingSeparator;
    return *this;
}

void CPath::Set(const char* text)
{
    Clear();
    if (!text || *text == 0)
        return;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(MaxTextLength))
        return;
    char work[WorkBufferSize];
    // The terminator is copied too, which is why the longest accepted text is one byte shorter
    // than the buffer.
    for (size_t i = 0; i <= length; ++i)
        work[i] = text[i] == '/' ? '\\' : text[i];
    SetInternal(work, static_cast<int>(length));
}

void CPath::Set(const String& text) { Set(text.c_str()); }

void CPath::SetPreserveCase(const char* text) { Set(text); }

void CPath::SetInternal(const char* text, int length)
{
    // This is an upper bound, as empty pieces are counted too: \a\b reserves 2 and uses both, a\\b
    // reserves 3 and uses 2.
    uint32_t slots = 1;
    for (int i = 1; i < length; ++i)
        slots += text[i] == '\\' ? 1 : 0;
    m_components.Reserve(slots);
    m_leadingSeparator = length > 0 && text[0] == '\\';
    StringSplitPath(text, length, '\\', m_components);
}

void CPath::Clear()
{
    m_components.Clear();
    m_leadingSeparator = false;
}

bool CPath::operator==(const CPath& other) const
{
    if (m_components.Count() != other.m_components.Count())
        return false;
    for (uint32_t i = 0; i < m_components.Count(); ++i)
    {
        if (m_components[i] != other.m_components[i])
            return false;
    }
    return true;
}

bool CPath::operator<(const CPath& other) const
{
    if (m_components.Count() != other.m_components.Count())
        return m_components.Count() < other.m_components.Count();
    for (uint32_t i = 0; i < m_components.Count(); ++i)
    {
        if (m_components[i] != other.m_components[i])
            return m_components[i] < other.m_components[i];
    }
    return false;
}

bool CPath::StartsWith(const CPath& prefix) const
{
    if (prefix.m_components.Count() > m_components.Count())
        return false;
    for (uint32_t i = 0; i < prefix.m_components.Count(); ++i)
    {
        if (prefix.m_components[i] != m_components[i])
            return false;
    }
    return true;
}

String CPath::AsString() const
{
    const String joined = String::Join(StringBackSlash, m_components.Data(), m_components.Count());
    // With the flag set and no components, the result is a single separator.
    return m_leadingSeparator ? StringBackSlash + joined : joined;
}

CPath CPath::GetDirectory() const
{
    CPath directory;
    directory.m_leadingSeparator = m_leadingSeparator;
    // Without this test, the unsigned count minus 1 would wrap around for an empty path.
    if (m_components.Count() > 0)
    {
        directory.m_components.Reserve(m_components.Count() - 1);
        for (uint32_t i = 0; i + 1 < m_components.Count(); ++i)
            directory.m_components.PushBack(m_components[i]);
    }
    return directory;
}

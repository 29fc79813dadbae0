/*
 * Converts separators both ways: CNativePath owns a copy that uses '/', while ConvertToGamePath
 * rewrites the caller's text to use '\'.
 */
#include "core/system/NativePath.h"

#include "core/memory/Memory.h"

#include <cstring>

CNativePath::CNativePath(const char* path)
    : m_length(path ? std::strlen(path) : 0)
{
    // The extra byte holds the terminator, so a null path, never read, still yields valid empty
    // text.
    m_text = static_cast<char*>(GMallocTagged(m_length + 1, MEMTAG_STRING));
    for (size_t i = 0; i < m_length; ++i)
        m_text[i] = path[i] == '\\' ? '/' : path[i];
    m_text[m_length] = 0;
}

CNativePath::~CNativePath() { GFree(m_text); }

void QZSys::ConvertToGamePath(char* text)
{
    for (; *text; ++text)
    {
        if (*text == '/')
            *text = '\\';
    }
}

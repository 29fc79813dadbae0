/*
 * Puts typed values, paths and formatted text into a file that the container owns. Text and paths
 * are stored with their lengths in front, because no terminator is written.
 */
#include "core/files/FileWriterContainer.h"

#include <cstdarg>
#include <cstdio>

CFileWriterContainer::~CFileWriterContainer()
{
    // The result of Close is dropped, so a failure at this point reaches no caller.
    m_file->Close();
    delete m_file;
}

bool CFileWriterContainer::Printf(const char* format, ...)
{
    char text[MaxPrintfLength + 1];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (length < 0)
        return false;
    // vsnprintf returns the length of the whole text, also when it was cut: 20000 becomes 16383
    // here, which leaves out the terminator.
    const uint32_t count = static_cast<uint32_t>(length < MaxPrintfLength ? length : MaxPrintfLength);
    return m_file->Write(text, count) == count;
}

template <>
uint32_t CFileWriterContainer::Put<String>(const String& value)
{
    const uint32_t length = static_cast<uint32_t>(value.Length());
    // The four length bytes are not part of the result: "abc" puts 7 bytes into the file and
    // returns 3.
    if (Put(length) != sizeof(length))
        return 0;
    return m_file->Write(value.c_str(), length);
}

template <>
uint32_t CFileWriterContainer::Put<CPath>(const CPath& value)
{
    const uint32_t count = value.GetComponentCount();
    if (count > MaxPathComponents)
        return 0;
    // All lengths are checked before the first write, so a refused path leaves no partial record.
    // Each length then fits the single byte it is stored in.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (value.GetComponent(i).Length() > MaxPathComponentLength)
            return 0;
    }
    uint32_t written = Put(static_cast<uint8_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        const String& component = value.GetComponent(i);
        const uint8_t length = static_cast<uint8_t>(component.Length());
        written += Put(length);
        written += m_file->Write(component.c_str(), length);
    }
    return written;
}

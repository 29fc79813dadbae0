/*
 * Sends text and decimal integers to a stream writer, either one passed in or one made here over a
 * file. Numbers are turned into text first, so all output passes the one state check in the text
 * operator. The stream holds one reference to its writer, and the file closes when its writer is
 * destroyed.
 */
#include "platform/havok/KitOstream.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// A writer over a file of its own.
class CFileStreamWriter : public hkStreamWriter
{
public:
    explicit CFileStreamWriter(const char* fileName)
        : m_file(std::fopen(fileName, "wb"))
    {
    }
    ~CFileStreamWriter() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    // A stdio error stays set, so after one failed write the stream drops later text.
    hkBool isOk() const override { return m_file != nullptr && !std::ferror(m_file); }
    int write(const void* buffer, int numBytes) override
    {
        if (!m_file || numBytes <= 0)
            return 0;
        return int(std::fwrite(buffer, 1, size_t(numBytes), m_file));
    }
    void flush() override
    {
        if (m_file)
            std::fflush(m_file);
    }
    int tell() const override { return m_file ? int(std::ftell(m_file)) : -1; }

private:
    std::FILE* m_file;
};
} // namespace

hkOstream::hkOstream(hkStreamWriter* writer)
    : m_writer(writer)
{
    if (m_writer)
        m_writer->addReference();
}

hkOstream::hkOstream(const char* fileName)
    : m_writer(new CFileStreamWriter(fileName))
{
}

hkOstream::~hkOstream()
{
    if (!m_writer)
        return;
    // Flushed before the release, since a shared writer may live on.
    m_writer->flush();
    m_writer->removeReference();
}

void hkOstream::flush()
{
    if (m_writer)
        m_writer->flush();
}

hkOstream& hkOstream::operator<<(const char* text)
{
    if (isOk() && text && *text)
        m_writer->write(text, int(std::strlen(text)));
    return *this;
}

hkOstream& hkOstream::operator<<(hkInt64 value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, int64_t(value));
    return *this << text;
}

/*
 * Splits messages into lines and writes them to one file, with a head on each line that has text.
 * Create opens the file, Write passes a message to WriteMessage, and when that reports a failure,
 * Fail switches to standard error or closes the output before Write tries once more. m_atLineStart
 * carries over between calls, so a message can continue the line the last one left open. The class
 * has no lock; callers must take turns.
 */
#include "core/log/FileLog.h"

#include "core/base/FilesystemPath.h"
#include "core/system/SystemPaths.h"

#include <cerrno>
#include <cstring>

namespace
{
// Copies as much of text as fits after the terminated text in buffer.
void AppendBounded(char* buffer, size_t size, const char* text)
{
    const size_t used = std::strlen(buffer);
    std::snprintf(buffer + used, size - used, "%s", text);
}
} // namespace

CFileLog::~CFileLog()
{
    Close();
    SetMask(0);
}

void CFileLog::Close()
{
    if (m_file && m_file != stderr)
        std::fclose(m_file);
    m_file = nullptr;
}

void CFileLog::Create(unsigned mask, const char* name)
{
    SetMask(mask);
    m_bytesWritten = 0;
    m_atLineStart = true;
    std::snprintf(m_name, sizeof(m_name), "%s", name);
    Close(); // a second Create reopens the file

    char path[1024];
    QZSys::GetPrefPath(path, sizeof(path));
    AppendBounded(path, sizeof(path), m_name);
    m_file = std::fopen(QZSys::CleanFilesystemPath(path).c_str(), "w");
    m_openError = m_file ? 0 : errno;

    // Numbered copies that older versions left in the working folder.
    for (int i = 1; i <= 4; ++i)
    {
        char old[sizeof(m_name) + 16];
        std::snprintf(old, sizeof(old), "%s.%i", m_name, i);
        std::remove(old);
    }
}

void CFileLog::UseStandardError()
{
    Close();
    m_file = stderr;
    m_atLineStart = true;
}

void CFileLog::Count(int written)
{
    // fprintf returns a negative number when it fails, which must not be added to the unsigned
    // total.
    if (written > 0)
        m_bytesWritten += static_cast<uint32_t>(written);
}

void CFileLog::WriteHead(const char* channel, const char* flag, const char* prefix, const char* text, int length)
{
    if (!text)
    {
        if (channel)
            Count(std::fprintf(m_file, "%s[%s][%s] ", prefix, flag, channel));
        else
            Count(std::fprintf(m_file, "%s[%s] ", prefix, flag));
    }
    else if (channel)
    {
        Count(std::fprintf(m_file, "%s[%s][%s] %.*s\n", prefix, flag, channel, length, text));
    }
    else
    {
        Count(std::fprintf(m_file, "%s[%s] %.*s\n", prefix, flag, length, text));
    }
}

void CFileLog::Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix)
{
    if (!m_file)
        return;
    const char* flag = GGetLogFlagString(priority);
    // A failure on standard error itself ends here, as there is nothing left to switch to.
    if (WriteMessage(channel, flag, text, prefix) || m_file == stderr)
        return;
    Fail();
    // The whole message is written again, so lines the file already took may appear in both
    // places.
    if (m_file)
        WriteMessage(channel, flag, text, prefix);
}

void CFileLog::Fail()
{
    // Saved first, because the fprintf below may change errno.
    const int error = errno;
    std::fprintf(stderr, "Cannot write %s in the preference folder (%s); %s\n", m_name, std::strerror(error),
                 m_standardErrorAfterFailure ? "logging to standard error" : "no more lines go into it");
    if (m_standardErrorAfterFailure)
        UseStandardError();
    else
        Close();
}

bool CFileLog::WriteMessage(const char* channel, const char* flag, const char* text, const char* prefix)
{
    std::clearerr(m_file);
    if (m_atLineStart)
    {
        WriteHead(channel, flag, prefix, nullptr, 0);
        m_atLineStart = false;
    }

    bool sawLineEnd = false;
    // With "a\nb" at a line start the head is already out, so "a" ends its line without another;
    // "b" then gets a head of its own below and leaves the line open for the next message.
    const char* piece = text;
    for (const char* end = std::strchr(piece, '\n'); end; end = std::strchr(piece, '\n'))
    {
        sawLineEnd = true;
        const int length = static_cast<int>(end - piece);
        if (length == 0)
            Count(std::fprintf(m_file, "\n")); // a blank line carries no head
        else if (m_atLineStart)
            WriteHead(channel, flag, prefix, piece, length);
        else
            Count(std::fprintf(m_file, "%.*s\n", length, piece));
        m_atLineStart = true;
        piece = end + 1;
    }

    if (*piece)
    {
        if (sawLineEnd)
        {
            WriteHead(channel, flag, prefix, nullptr, 0);
            m_atLineStart = false;
        }
        Count(std::fprintf(m_file, "%s", piece));
    }
    // Flushing here makes a full disk show up with the message that hit it, not at some later
    // write.
    return std::fflush(m_file) == 0 && !std::ferror(m_file);
}

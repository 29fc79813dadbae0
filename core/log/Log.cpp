/*
 * Formats each message into a fixed buffer and hands it, under m_mutex, to the attached outputs
 * that take its priority. While no output is attached, PrintF prints to standard output instead
 * and KeepEarly stores a copy in m_early. Create opens the two files, attaches them and calls
 * ReplayEarly, which writes the stored messages out and sets m_created so that no more are kept.
 * Destroy detaches both files, after which PrintF is back to standard output unless another output
 * is attached.
 */
#include "core/log/Log.h"

#include "core/system/Atomic.h"
#include "core/system/SystemPaths.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Inert until Create: built early so that every later global may log (the
// message is dropped) and destroyed after all of them.
__attribute__((init_priority(108))) CLogSystem GLogSystem;

namespace
{
constexpr unsigned MainLogMask = LOG_DEBUG | LOG_INFO | LOG_WARNING | LOG_ERROR;
constexpr unsigned ErrorLogMask = LOG_WARNING | LOG_ERROR;
} // namespace

CLogSystem::~CLogSystem()
{
    if (GetOutputCount() != 0)
        Destroy();
}

void CLogSystem::Create()
{
    QZSys::AtomicStoreRelaxed(&m_outputCount, 0u);
    m_mainLog.SetStandardErrorAfterFailure(true);
    m_mainLog.Create(MainLogMask, "log.txt");
    m_errorLog.Create(ErrorLogMask, "log.error.txt");
    // Without its file the log still reaches someone; the error file's lines
    // are all in the main one, so it stays silent.
    const int mainLogError = m_mainLog.GetOpenError();
    if (!m_mainLog.IsOpen())
        m_mainLog.UseStandardError();
    // The frame and m_startTime must be set before TraceLog: once an output is attached, PrintF
    // builds its prefix from them.
    SetFrameNumber(0);
    m_startTime = std::chrono::steady_clock::now();
    TraceLog(&m_mainLog);
    TraceLog(&m_errorLog);

    char version[256];
    QZSys::GetAppVersion(version, sizeof(version));
    QZSys::AtomicStoreRelaxed(&m_warningCount, 0u);
    QZSys::AtomicStoreRelaxed(&m_errorCount, 0u);

    // As errors these lines pass both masks and so reach both files; they also count towards
    // m_errorCount.
    PrintF(nullptr, LOG_ERROR, "LogSystem start\n");
    PrintF(nullptr, LOG_ERROR, "App Version: %s\n", version);
    PrintF(nullptr, LOG_ERROR, "App Compilation timestamp: %s\n", __DATE__ " " __TIME__);
    ReplayEarly();
    if (mainLogError == 0)
        return;
    char folder[1024];
    QZSys::GetPrefPath(folder, sizeof(folder));
    PrintF(nullptr, LOG_WARNING,
           "Cannot open log.txt in the preference folder \"%s\" (%s); logging to standard error\n", folder,
           std::strerror(mainLogError));
}

void CLogSystem::KeepEarly(const char* channel, eLogSystemPriority priority, const char* format, va_list args)
{
    char text[MessageSize];
    std::vsnprintf(text, sizeof(text), format, args);
    const size_t channelLength = channel ? std::strlen(channel) : 0;
    const size_t textLength = std::strlen(text);
    const unsigned bits = static_cast<unsigned>(priority);
    // A record is the priority, then the channel and the text, each ended by a zero. With a 4-byte
    // unsigned, "hi\n" without a channel needs 4 + 1 + 4 = 9 bytes.
    const size_t needed = sizeof(bits) + channelLength + 1 + textLength + 1;

    CMutex::CScopedLock lock(&m_mutex);
    if (m_created)
        return;
    // m_earlyUsed never passes EarlySize, so the subtraction cannot wrap. A message that does not
    // fit is dropped, but a shorter one may still fit later.
    if (needed > EarlySize - m_earlyUsed)
    {
        ++m_earlyDropped;
        return;
    }
    char* record = m_early + m_earlyUsed;
    std::memcpy(record, &bits, sizeof(bits));
    std::memcpy(record + sizeof(bits), channel ? channel : "", channelLength + 1);
    std::memcpy(record + sizeof(bits) + channelLength + 1, text, textLength + 1);
    m_earlyUsed += static_cast<uint32_t>(needed);
}

void CLogSystem::ReplayEarly()
{
    uint32_t dropped = 0;
    {
        CMutex::CScopedLock lock(&m_mutex);
        if (m_created)
            return;
        // Set under the lock that KeepEarly takes, so a late message is either in the buffer for
        // the loop below or not kept at all.
        m_created = true;
        // They were printed before the clock started: frame 0 at time 0.
        char prefix[PrefixSize];
        FormatPrefix(prefix, 0, 0.0f);
        for (uint32_t at = 0; at < m_earlyUsed;)
        {
            unsigned bits = 0;
            std::memcpy(&bits, m_early + at, sizeof(bits));
            const auto priority = static_cast<eLogSystemPriority>(bits);
            const char* channel = m_early + at + sizeof(bits);
            const char* text = channel + std::strlen(channel) + 1;
            // Goes round PrintF, so replayed warnings and errors leave the counters alone.
            for (uint32_t i = 0; i < m_outputCount; ++i)
            {
                if (m_outputs[i]->Takes(priority))
                    m_outputs[i]->Write(channel[0] ? channel : nullptr, priority, text, prefix);
            }
            at = static_cast<uint32_t>(text + std::strlen(text) + 1 - m_early);
        }
        m_earlyUsed = 0;
        dropped = m_earlyDropped;
    }
    if (dropped != 0)
        PrintF(nullptr, LOG_WARNING, "%u messages printed before the log opened did not fit its buffer\n", dropped);
}

void CLogSystem::Destroy()
{
    CMutex::CScopedLock lock(&m_mutex);
    // Printed while both files are still attached, so that both receive it. PrintF locks m_mutex
    // again, which requires a mutex that one thread can take twice.
    PrintF(nullptr, LOG_ERROR, "LogSystem closed\n");
    UnTraceLog(&m_mainLog);
    UnTraceLog(&m_errorLog);
}

void CLogSystem::FormatPrefix(char (&prefix)[PrefixSize], unsigned frame, float seconds)
{
    // For 3725.25 seconds in frame 7, whole is 3725, which gives 1 hour, 2 minutes and 5 seconds;
    // the remaining 0.25 gives 250 milliseconds: "[7][01:02:05.250]".
    const int whole = static_cast<int>(seconds);
    const int hours = whole / 3600;
    const int minutes = (whole % 3600) / 60;
    const int secs = whole % 60;
    const int milliseconds = static_cast<int>((seconds - static_cast<float>(whole)) * 1000.0f);
    std::snprintf(prefix, sizeof(prefix), "[%u][%02i:%02i:%02i.%03i]", frame, hours, minutes, secs, milliseconds);
}

void CLogSystem::PrintF(const char* channel, eLogSystemPriority priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (GetOutputCount() == 0)
    {
        va_list kept;
        // vprintf uses up args, so KeepEarly needs a copy made beforehand.
        va_copy(kept, args);
        std::vprintf(format, args);
        va_end(args);
        KeepEarly(channel, priority, format, kept);
        va_end(kept);
        return;
    }

    if (priority == LOG_WARNING)
        QZSys::AtomicIncrement32(reinterpret_cast<int32_t*>(&m_warningCount));
    else if (priority == LOG_ERROR)
        QZSys::AtomicIncrement32(reinterpret_cast<int32_t*>(&m_errorCount));

    const float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - m_startTime).count();
    char prefix[PrefixSize];
    FormatPrefix(prefix, GetFrameNumber(), elapsed);

    char text[MessageSize];
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    // One message at a time reaches the outputs, so the texts of two threads do not mix and
    // CFileLog can keep its line state without a lock.
    CMutex::CScopedLock lock(&m_mutex);
    for (uint32_t i = 0; i < m_outputCount; ++i) // re-read: an output may detach itself
    {
        if (m_outputs[i]->Takes(priority))
            m_outputs[i]->Write(channel, priority, text, prefix);
    }
}

void CLogSystem::TraceLog(CLog* output)
{
    const uint32_t count = m_outputCount;
    // A full list leaves the output unattached without any notice. The list stores only the
    // pointer, so an attached output must stay alive until UnTraceLog.
    if (count >= MaxOutputs)
        return;
    m_outputs[count] = output;
    output->SetAttached(true);
    QZSys::AtomicStoreRelaxed(&m_outputCount, count + 1);
}

void CLogSystem::UnTraceLog(CLog* output)
{
    const uint32_t count = m_outputCount;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (m_outputs[i] != output)
            continue;
        // Closes the gap, so that the used slots stay contiguous and in the order of attachment.
        for (uint32_t j = i + 1; j < count; ++j)
            m_outputs[j - 1] = m_outputs[j];
        m_outputs[count - 1] = nullptr;
        output->SetAttached(false);
        QZSys::AtomicStoreRelaxed(&m_outputCount, count - 1);
        return;
    }
}

void CLogSystem::SetFrameNumber(unsigned frame)
{
    QZSys::AtomicExchange32(reinterpret_cast<int32_t*>(&m_frameNumber), static_cast<int32_t>(frame));
}

unsigned CLogSystem::GetFrameNumber() const { return QZSys::AtomicLoadRelaxed(&m_frameNumber); }
unsigned CLogSystem::GetErrorCount() const { return QZSys::AtomicLoadRelaxed(&m_errorCount); }
unsigned CLogSystem::GetWarningCount() const { return QZSys::AtomicLoadRelaxed(&m_warningCount); }
unsigned CLogSystem::GetOutputCount() const { return QZSys::AtomicLoadRelaxed(&m_outputCount); }

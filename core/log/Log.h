#pragma once
// The engine's log. Every part of the system reports through GLogSystem: a
// printf-style message with an optional channel and a priority. The log puts
// the frame number and the wall-clock time since it was opened in front
// of every line and hands the message to each attached output whose mask
// takes the priority.
//
// Create attaches two files in the user's preference folder: "log.txt"
// (every priority) and "log.error.txt" (warnings and errors). When "log.txt"
// cannot be opened, it writes to standard error instead. Before Create and
// after Destroy, with no output attached, messages go straight to standard
// output as they are; what was printed before the first Create (the package
// layer reports during static construction) is also kept, up to EarlySize
// bytes, and written into the outputs when that Create opens them.
//
// Any thread may log. Formatting happens on the caller's stack; writing to the
// outputs is serialised by the log's mutex, so one message's lines are never
// interleaved with another's. TraceLog and UnTraceLog are for moments when no
// other thread logs.

#include "core/log/FileLog.h"
#include "core/log/LogOutput.h"
#include "core/log/LogPriority.h"
#include "core/system/Mutex.h"

#include <cstdarg>
#include <cstdint>
#include <chrono>

class CLogSystem
{
public:
    static constexpr unsigned MaxOutputs = 16;
    // Sizes of the stack buffers of one message; longer messages are cut.
    static constexpr unsigned PrefixSize = 256;
    static constexpr unsigned MessageSize = 2048;
    // Room for the messages kept until the first Create.
    static constexpr unsigned EarlySize = 8192;

    CLogSystem() = default;
    // Destroys the log when outputs are still attached; closes both files.
    ~CLogSystem();
    CLogSystem(const CLogSystem&) = delete;
    CLogSystem& operator=(const CLogSystem&) = delete;

    // Opens both files, attaches them and logs the header lines; the first
    // Create then writes the messages kept from before it.
    void Create();
    // Logs the closing line and detaches both files (they stay open until
    // the destructor).
    void Destroy();

    void PrintF(const char* channel, eLogSystemPriority priority, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Appends the output to the attached ones. A full table (MaxOutputs)
    // leaves the output detached.
    void TraceLog(CLog* output);
    // Detaches the first occurrence of the output; later ones move down.
    void UnTraceLog(CLog* output);

    // Set by the frame loop once per frame; shown in every line.
    void SetFrameNumber(unsigned frame);
    unsigned GetFrameNumber() const;

    // Messages of priority exactly 8 (errors) and 4 (warnings) since Create.
    unsigned GetErrorCount() const;
    unsigned GetWarningCount() const;
    unsigned GetOutputCount() const;

    // The line prefix "[frame][hh:mm:ss.mmm]" for a time in seconds.
    static void FormatPrefix(char (&prefix)[PrefixSize], unsigned frame, float seconds);

private:
    // Keeps a message printed before the first Create.
    void KeepEarly(const char* channel, eLogSystemPriority priority, const char* format, va_list args);
    // Hands the kept messages to the outputs and stops keeping.
    void ReplayEarly();

    // Updated by atomic increments: any thread may log.
    uint32_t m_errorCount = 0;
    uint32_t m_warningCount = 0;
    CLog* m_outputs[MaxOutputs] = {};
    uint32_t m_outputCount = 0; // read by every logging thread, changed only while none logs
    CFileLog m_mainLog;         // "log.txt", mask 15
    CFileLog m_errorLog;        // "log.error.txt", mask 12
    // Create's moment on the wall clock: the line heads show the time since.
    std::chrono::steady_clock::time_point m_startTime;
    CMutex m_mutex;             // serialises writing to the outputs
    uint32_t m_frameNumber = 0; // written by atomic exchange, read by any thread
    // Messages from before the first Create: records of the priority bits
    // (unsigned), the channel and the text, each terminated. All four under
    // m_mutex.
    char m_early[EarlySize] = {};
    uint32_t m_earlyUsed = 0;
    uint32_t m_earlyDropped = 0; // messages that did not fit
    bool m_created = false;      // set by the first Create; nothing is kept after it
};

extern CLogSystem GLogSystem;

#pragma once
// CFileLog: a log output writing to a file in the user's preference folder.
// Every line of the file begins with the line head: the frame and time
// prefix, the flag text and, when there is one, the channel, as in
// "[12][00:00:03.500][INF][squirrel] run script a.nut". A message without a
// final line end leaves the line open; the next message continues it. The
// file is flushed after every message so nothing is lost when the process dies.
// An output whose file cannot be opened stays silent unless it is told to
// write to standard error instead. A write that fails (a full disk) is
// reported once on standard error; then the output goes on there, or falls
// silent when it is not the one that must reach someone.

#include "core/log/LogOutput.h"

#include <cstdint>
#include <cstdio>

class CFileLog : public CLog
{
public:
    CFileLog() = default;
    // Closes the file and clears the mask.
    ~CFileLog() override;

    // Opens name in the preference folder for writing (an existing file is
    // emptied), then deletes name.1 to name.4 from the working folder. A file
    // that cannot be opened leaves the output silent.
    void Create(unsigned mask, const char* name);
    // Writes to standard error until the next Create (for a file that could
    // not be opened); standard error is never closed.
    void UseStandardError();
    // Whether a failed write moves the output to standard error (true) or
    // silences it (false, the default); kept across Create.
    void SetStandardErrorAfterFailure(bool use) { m_standardErrorAfterFailure = use; }

    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) override;

    bool IsOpen() const { return m_file != nullptr; }
    // Why the last Create could not open the file (an errno value); 0 when it could.
    int GetOpenError() const { return m_openError; }
    const char* GetName() const { return m_name; }
    // The total of the counts that the file's writes reported.
    uint32_t GetBytesWritten() const { return m_bytesWritten; }

private:
    // Writes the line head, then, when text is not null, the text and a line end.
    void WriteHead(const char* channel, const char* flag, const char* prefix, const char* text, int length);
    // The message into the file; false when the file took it only in part.
    bool WriteMessage(const char* channel, const char* flag, const char* text, const char* prefix);
    void Fail();
    void Count(int written);
    void Close();

    char m_name[256] = {};
    FILE* m_file = nullptr;
    uint32_t m_bytesWritten = 0;
    bool m_atLineStart = true; // the next character written begins a line
    int m_openError = 0;
    bool m_standardErrorAfterFailure = false;
};

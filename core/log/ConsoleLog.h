#pragma once
// Log outputs to the process's consoles. The system attaches neither; a tool
// that wants the log on a console attaches one with CLogSystem::TraceLog.

#include "core/log/LogOutput.h"

// Standard output: "[flag]", "[channel]" when there is one, a blank and the
// text as it is. The prefix is left out and nothing is flushed.
class CStdOutLog : public CLog
{
public:
    void Create(unsigned mask) { SetMask(mask); }
    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) override;
};

// The debugger console (QZSys::ConsoleOutput, silent on this platform): the
// prefix, "[channel]" when there is one, and the text, cut to 2047 characters.
class CDebuggerLog : public CLog
{
public:
    void Create(unsigned mask) { SetMask(mask); }
    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) override;
};

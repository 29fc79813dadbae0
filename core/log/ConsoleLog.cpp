/*
 * Prints messages piece by piece to standard output, or joins them in one buffer for the debugger
 * console.
 */
#include "core/log/ConsoleLog.h"

#include "core/system/Machine.h"

#include <cstdio>

void CStdOutLog::Write(const char* channel, eLogSystemPriority priority, const char* text, const char*)
{
    std::printf("[%s]", GGetLogFlagString(priority));
    if (channel)
        std::printf("[%s]", channel);
    // The text is an argument, not the format, so a percent sign in it is printed unchanged.
    std::printf(" %s", text);
}

void CDebuggerLog::Write(const char* channel, eLogSystemPriority, const char* text, const char* prefix)
{
    char buffer[2048];
    if (channel)
        std::snprintf(buffer, sizeof(buffer), "%s[%s]%s", prefix, channel, text);
    else
        std::snprintf(buffer, sizeof(buffer), "%s%s", prefix, text);
    QZSys::ConsoleOutput(buffer);
}

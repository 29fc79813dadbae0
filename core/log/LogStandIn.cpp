// Stand-in for the log: standard output, as the real log does before it is opened.
#include "core/log/Log.h"

#include <cstdarg>
#include <cstdio>

CLogSystem GLogSystem;

const char* GGetLogFlagString(eLogSystemPriority priority)
{
    switch (priority)
    {
    case LOG_DEBUG: return "DBG";
    case LOG_INFO: return "INF";
    case LOG_WARNING: return "WAR";
    case LOG_ERROR: return "ERR";
    }
    return "ALL";
}

void CLogSystem::PrintF(const char* channel, eLogSystemPriority priority, const char* format, ...)
{
    if (channel)
        std::printf("[%s][%s] ", GGetLogFlagString(priority), channel);
    else
        std::printf("[%s] ", GGetLogFlagString(priority));
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

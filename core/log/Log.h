#pragma once
// The engine's log. Every part of the system reports through GLogSystem: a
// printf-style message with an optional channel and a priority.
//
// Stand-in until the real log lands: messages go to standard output with their
// flag and channel. The interface is the real one, so callers stay unchanged.

enum eLogSystemPriority
{
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARNING = 4,
    LOG_ERROR = 8
};

class CLogSystem
{
public:
    void PrintF(const char* channel, eLogSystemPriority priority, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
};

extern CLogSystem GLogSystem;

// Flag text of a priority: "DBG", "INF", "WAR", "ERR", "ALL" for any other value.
const char* GGetLogFlagString(eLogSystemPriority priority);

#pragma once
// Log priorities and their flag texts. A priority is one bit; an output takes
// a message when its priority mask shares a bit with the message's priority.

// Fixed to int: callers may pass a combination of the flags, or a value
// outside them that the log must still accept.
enum eLogSystemPriority : int
{
    LOG_DEBUG = 1, // plain script output is logged with it
    LOG_INFO = 2,
    LOG_WARNING = 4,
    LOG_ERROR = 8
};

// The flag texts shown in every line head.
extern const char* const GLogFlagsStringDebug;   // "DBG"
extern const char* const GLogFlagsStringInfo;    // "INF"
extern const char* const GLogFlagsStringWarning; // "WAR"
extern const char* const GLogFlagsStringError;   // "ERR"
extern const char* const GLogFlagsStringDefault; // "ALL"

// The flag text of a priority: "ALL" for any value but 1, 2, 4 and 8.
const char* GGetLogFlagString(eLogSystemPriority priority);

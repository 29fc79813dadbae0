/*
 * Turns a priority into the short text of a line head; only exact single flags match, so a
 * combination such as 12 (warning with error) leaves the switch and gets "ALL".
 */
#include "core/log/LogPriority.h"

const char* const GLogFlagsStringDebug = "DBG";
const char* const GLogFlagsStringInfo = "INF";
const char* const GLogFlagsStringWarning = "WAR";
const char* const GLogFlagsStringError = "ERR";
const char* const GLogFlagsStringDefault = "ALL";

const char* GGetLogFlagString(eLogSystemPriority priority)
{
    switch (priority)
    {
        case LOG_DEBUG: return GLogFlagsStringDebug;
        case LOG_INFO: return GLogFlagsStringInfo;
        case LOG_WARNING: return GLogFlagsStringWarning;
        case LOG_ERROR: return GLogFlagsStringError;
    }
    return GLogFlagsStringDefault;
}

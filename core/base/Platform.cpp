/*
 * Reports the platform as a fixed value and looks up suffixes in a table, where negative or too
 * large values share the unknown platform's entry.
 */
#include "core/base/Platform.h"

// Built after the predefined strings (priority 112 and 113).
__attribute__((init_priority(114)))
const String PlatformExtArr[PLATFORM_COUNT] = {"_w32", "_w64", "_ps4", "_xone", "_osx", "_linux", "_pc", "_???"};

EPlatform QZPlatform::GetCurrent() { return PLATFORM_LINUX; }

const String& QZPlatform::GetExt(EPlatform platform)
{
    const int index = static_cast<int>(platform);
    return PlatformExtArr[index >= 0 && index < PLATFORM_COUNT ? index : PLATFORM_UNKNOWN];
}

#pragma once
// QZPlatform: the platform the build runs on and the file-name suffix of
// each platform. The suffix table is built at start-up and released at exit.

#include "core/base/String.h"

// Fixed to int, so that any value a caller passes is one GetExt can check.
enum EPlatform : int
{
    PLATFORM_W32 = 0,
    PLATFORM_W64 = 1,
    PLATFORM_PS4 = 2,
    PLATFORM_XONE = 3,
    PLATFORM_OSX = 4,
    PLATFORM_LINUX = 5,
    PLATFORM_PC = 6,
    PLATFORM_UNKNOWN = 7,
    PLATFORM_COUNT = 8
};

// The suffixes in EPlatform order, for the file system's platform variants.
extern const String PlatformExtArr[PLATFORM_COUNT];

namespace QZPlatform
{
// PLATFORM_LINUX.
EPlatform GetCurrent();
// "_w32", "_w64", "_ps4", "_xone", "_osx", "_linux", "_pc", "_???"; a
// value outside the table gives "_???".
const String& GetExt(EPlatform platform);
} // namespace QZPlatform

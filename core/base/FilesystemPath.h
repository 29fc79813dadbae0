#pragma once
// The path conversion of the system layer as a String: the operating-system
// form of a game path, every '\' and '/' turned into '/' (see CNativePath).

#include "core/base/String.h"

namespace QZSys
{
String CleanFilesystemPath(const char* path);
String CleanFilesystemPath(const String& path);
} // namespace QZSys

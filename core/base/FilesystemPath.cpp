/*
 * Runs a game path through CNativePath and returns the result as a String; one overload forwards
 * to the other.
 */
#include "core/base/FilesystemPath.h"

#include "core/system/NativePath.h"

String QZSys::CleanFilesystemPath(const char* path)
{
    const CNativePath nativePath(path);
    return String(CStringBuffer(nativePath.c_str(), static_cast<int>(nativePath.Length())));
}

String QZSys::CleanFilesystemPath(const String& path) { return CleanFilesystemPath(path.c_str()); }

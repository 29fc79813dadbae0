/*
 * Defines the replaceable host slot and its fallback, whose shot removal still reaches the virtual
 * file system.
 */
#include "engine/save/SaveSystemHost.h"

#include "core/files/FileSystem.h"

namespace
{
CSaveSystemHostNone GSaveSystemHostNone;
} // namespace

constinit TInstalledService<ISaveSystemHost> GSaveSystemHost{GSaveSystemHostNone};

void CSaveSystemHostNone::RemoveShotFile(const String& path) { GFileSystem.RemoveVirtualFile(path); }

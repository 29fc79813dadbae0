/*
 * Accepts a texture name only if the repository resolves it to an existing file.
 */
#include "engine/resource/TextureResStandIn.h"

#include "core/files/FileSystem.h"

bool CTextureRes::Create()
{
    const String resolved = GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, GetPath().AsString());
    return !resolved.IsEmpty() && GFileSystem.IsFileExisting(resolved);
}

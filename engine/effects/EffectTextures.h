#pragma once
// The textures the effects hold: letting one go (the pointer is null after),
// taking the one of a path's file-name part, and its render id (0 for none).

#include "core/base/String.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"

#include <cstdint>

inline void ReleaseTexture(CTextureRes*& texture)
{
    if (texture)
        texture->RemoveRef(0);
    texture = nullptr;
}

inline uint16_t TextureIdOf(const CTextureRes* texture) { return texture ? texture->GetRenderObjectIndex() : 0; }

// Lets the held texture go and takes the one of the path's file-name part
// (the manager's default for an unknown name); none for no path.
inline void SetEffectTexture(CTextureRes*& texture, const char* path)
{
    ReleaseTexture(texture);
    if (path && *path)
        texture = GTexRes.GetRes(String(path).GetFilenameFromPath(), 0);
}

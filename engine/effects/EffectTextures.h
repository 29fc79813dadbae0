#pragma once
// The textures the effects hold: letting one go (the pointer is null after)
// and its render id (0 for none).

#include "engine/resource/TextureRes.h"

#include <cstdint>

inline void ReleaseTexture(CTextureRes*& texture)
{
    if (texture)
        texture->RemoveRef(0);
    texture = nullptr;
}

inline uint16_t TextureIdOf(const CTextureRes* texture) { return texture ? texture->GetRenderObjectIndex() : 0; }

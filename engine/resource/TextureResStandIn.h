#pragma once
// Stand-in for the texture resource until the texture side exists: the
// resource under its real name, a rendering resource that exists when the
// global texture repository resolves its name to a file. It makes no render
// object and has no size; the real texture resource replaces this file.

#include "engine/resource/RenderingRes.h"

class CTextureRes : public CRenderingRes
{
public:
    explicit CTextureRes(const CPath& path)
        : CRenderingRes(path)
    {
    }

    // The texture file extensions the texture repository registers, ended by
    // a null entry.
    static inline const char* const TEXTURE_EXT[] = {".anim", ".dds", ".png", ".tga", ".jpg", nullptr};

    // The name resolves through the texture repository to an existing file.
    bool Create() override;

    // The image size in pixels; 0 while there is no image data.
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }

    unsigned m_width = 0;
    unsigned m_height = 0;
};

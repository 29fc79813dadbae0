#pragma once
// CUIImageInfo: how the UI draws an image: the texture, the part of it shown
// (UV minimum and maximum), the size in pixels, and one flag of the UI's own
// (false in the forms that take a whole texture). The whole-texture forms
// read the size from the texture's object; with the half-texel inset the UVs
// stay half a texel inside each edge, so filtering never reads past them.
//
// Thread-safety: a plain record; the UI's thread owns it.

#include "core/math/Vector.h"

class CTextureRes;

class CUIImageInfo
{
public:
    CUIImageInfo(CTextureRes* texture, Vec2 size, Vec2 uvMin, Vec2 uvMax, bool flag);
    // The whole texture with the half-texel inset.
    explicit CUIImageInfo(CTextureRes* texture);

    // The whole texture, inset by half a texel when halfTexel, else from
    // (0, 0) to (1, 1); the flag is cleared.
    void Set(CTextureRes* texture, bool halfTexel);

    CTextureRes* m_texture;
    Vec2 m_uvMin;
    Vec2 m_uvMax;
    Vec2 m_size; // pixels
    bool m_flag; // the UI's; stored only
};

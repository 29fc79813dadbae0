#pragma once
// What the skin's tests and the styled containers' tests share: a one-image
// style that needs no texture file (its image is tagged by its UV origin,
// so the quads it queues tell which style drew them), and a queued quad of
// the line renderer read back in global UI pixels.

#include "engine/resource/UIImageInfo.h"
#include "engine/resource/VertexFormats.h"
#include "engine/ui/UIWindowSkin.h"

// A single-image style of an untextured image 1 x 1 whose UVs start at
// (tag, tag).
inline void AddTaggedStyle(CUIWindowSkin& skin, const char* name, float tag)
{
    skin.CreateStyle(String(name), CUIWindowSkin::SKIN_STYLE_SINGLE)
        .m_images.PushBack(CUIImageInfo(nullptr, Vec2(1, 1), Vec2(tag, tag), Vec2(tag + 1, tag + 1), true));
}

// One quad of DrawQuad2DWithUV: its corners back in UI pixels (first the
// top-left), its colour and its UV corners.
struct SQueuedQuad
{
    Vec2 m_position;
    Vec2 m_size;
    unsigned m_colour;
    Vec2 m_uvMin, m_uvMax;
};

inline SQueuedQuad ReadQuad(const UtilVertex* v, float outputHeight)
{
    const Vec2 a(v[0].m_pos.x, outputHeight - v[0].m_pos.y);
    const Vec2 b(v[2].m_pos.x, outputHeight - v[2].m_pos.y);
    return SQueuedQuad{a, b - a, v[0].m_color, v[0].m_uv, v[2].m_uv};
}

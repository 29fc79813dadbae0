/*
 * Fills a UI image record, either from given values or from a texture's current size.
 */
#include "engine/resource/UIImageInfo.h"

#include "engine/resource/TextureRes.h"

CUIImageInfo::CUIImageInfo(CTextureRes* texture, Vec2 size, Vec2 uvMin, Vec2 uvMax, bool flag)
    : m_texture(texture)
    , m_uvMin(uvMin)
    , m_uvMax(uvMax)
    , m_size(size)
    , m_flag(flag)
{
}

CUIImageInfo::CUIImageInfo(CTextureRes* texture) { Set(texture, true); }

void CUIImageInfo::Set(CTextureRes* texture, bool halfTexel)
{
    m_texture = texture;
    // Read once here; a size that changes later needs another Set.
    m_size = Vec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    m_flag = false;
    if (!halfTexel)
    {
        m_uvMin = Vec2(0.0f, 0.0f);
        m_uvMax = Vec2(1.0f, 1.0f);
        return;
    }
    // For a width of 256 the inset is 0.5 / 256, about 0.00195, so u runs from 0.00195 to 0.99805.
    const Vec2 halfTexelSize(0.5f / m_size.x, 0.5f / m_size.y);
    m_uvMin = halfTexelSize;
    m_uvMax = Vec2(1.0f - halfTexelSize.x, 1.0f - halfTexelSize.y);
}

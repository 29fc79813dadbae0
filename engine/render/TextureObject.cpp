#include "engine/render/TextureObject.h"

#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

#include <algorithm>
#include <string>

namespace
{
// The cube-map kind of STextureInfo::type.
constexpr uint8_t TextureKindCube = 3;
} // namespace

void CTextureObject::UpdateSRV()
{
    if (m_loaded.GetTexture())
        m_view = m_loaded.GetTexture();
    else if (m_streamed.GetTexture())
        m_view = m_streamed.GetTexture();
    else
        m_view = m_textureInfo.type == TextureKindCube ? GRender.m_defaultCubeTexture.GetTexture()
                                                       : GRender.m_defaultTexture.GetTexture();
}

uint8_t CTextureObject::MipCap() const
{
    const int quality = GResourceSystem.GetTextureClassQuality(m_textureClass);
    // A negative quality (a configuration below 0 plus r_mip_cap) skips no
    // level; read as unsigned it would skip all but the smallest.
    const uint32_t skip = static_cast<uint32_t>(std::max(quality, 0));
    // A level count of 0 wraps to the largest value and leaves the quality.
    return static_cast<uint8_t>(std::min(skip, m_textureInfo.mipCount - 1u));
}

bool CTextureObject::QualifyPath(const TDynArray<String>& fragments) const
{
    std::string path = m_path.c_str();
    std::replace(path.begin(), path.end(), '/', '\\');
    for (const String& fragment : fragments)
    {
        if (path.find(fragment.c_str()) != std::string::npos)
            return true;
    }
    return false;
}

void CTextureObject::Discard()
{
    m_view = nullptr;
    m_flags.Discard();
}

#pragma once
// For GL tests that draw with textures of their own: texture objects made
// from RGBA texels, appended to the renderer's texture table and taken off it
// again when the holder clears or goes; and the bound colour target read back
// as floats.
//
// Threads: the test's thread, holding the GL context.

#include "engine/render/Render.h"
#include "tests/support/RenderInternals.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

class CTestTextureObjects
{
public:
    CTestTextureObjects() = default;
    ~CTestTextureObjects() { Clear(); }
    CTestTextureObjects(const CTestTextureObjects&) = delete;
    CTestTextureObjects& operator=(const CTestTextureObjects&) = delete;

    // The texture-object id of a texture showing the texels (rows from the top).
    uint16_t Add(const uint32_t* texels, unsigned width, unsigned height)
    {
        m_wrappers.push_back(std::make_unique<CTextureWrapperOpenGL>());
        m_wrappers.back()->Create(width, height, GPU_FORMAT_R8G8B8A8_UNORM, texels, width * 4, width * height * 4);
        GRender.m_textures.EmplaceBack().m_view = m_wrappers.back()->GetTexture();
        return static_cast<uint16_t>(GRender.m_textures.Count() - 1);
    }
    void Clear()
    {
        for (auto& wrapper : m_wrappers)
        {
            GRender.m_textures.PopBack();
            wrapper->Destroy();
        }
        m_wrappers.clear();
    }

private:
    std::vector<std::unique_ptr<CTextureWrapperOpenGL>> m_wrappers;
};

// The bound colour target's pixels, RGBA floats, rows from the bottom.
inline std::vector<float> ReadBoundTargetFloats(unsigned width, unsigned height)
{
    std::vector<float> pixels(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, int(width), int(height), GL_RGBA, GL_FLOAT, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

/*
 * Runs the line renderer on a real device and turns finished frames into pixels a test can check.
 * StartLineRender brings up the job system first and the renderer only when a window and the
 * sample shaders are there; StopLineRender undoes whichever of the two was started. In between, a
 * test queues batches, calls DrawFrame to have them rendered, and passes the result of
 * ReadBackBuffer to PixelAt or ExpectPixels.
 */
#include "tests/engine/visibility/LineRenderGL.h"

#include "core/base/Path.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/SampleShaders.h"

#include <gtest/gtest.h>

namespace LineRenderGL
{
namespace
{
CPath TexturePath()
{
    CPath path;
    path.Set("line_render_solid");
    return path;
}
} // namespace

std::ostream& operator<<(std::ostream& out, const SPixel& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

void StartLineRender()
{
    // Started before the early return below, because StopLineRender shuts the job system down in
    // either case.
    GJobSystem.Init();
    if (GRender.m_window == nullptr || !SampleShaders::Load())
        return;
    GRender.RenderThreadSync(false);
    GLineRender.Init(0x19000);
}

void StopLineRender()
{
    if (GLineRender.GetGeometry() != nullptr)
    {
        GLineRender.Shutdown();
        GLineRender = CLineRender();
        DrawFrame();
        // The variants' resources stay registered until their manager ends.
        GShaderRes.Shutdown();
    }
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
    GJobSystem.Shutdown();
}

void DrawFrame()
{
    GRender.DrawScene(false);
    // The render job must be finished before the caller reads the back buffer.
    GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
}

std::vector<SPixel> ReadBackBuffer()
{
    CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_BackBuffer];
    EXPECT_EQ(target.GetWidth(), Width);
    EXPECT_EQ(target.GetHeight(), Height);
    std::vector<SPixel> pixels(size_t(Width) * Height);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(pixels.data());
    CGLContextGrab grab;
    target.CopyToCPU(bytes, static_cast<int>(pixels.size() * sizeof(SPixel)));
    return pixels;
}

SPixel PixelAt(const std::vector<SPixel>& pixels, unsigned x, unsigned y)
{
    // Rows are stored in the reverse order of y: (100, 50) is in row 720 - 1 - 50 = 669, at index
    // 669 * 1280 + 100 = 856420.
    return pixels[size_t(Height - 1 - y) * Width + x];
}

void ExpectPixels(const std::vector<SPixel>& pixels, std::initializer_list<SProbe> probes)
{
    for (const SProbe& p : probes)
        EXPECT_EQ(PixelAt(pixels, p.x, p.y), p.expected) << "pixel (" << p.x << ", " << p.y << ")";
}

CSolidTexture::CSolidTexture(const SPixel& colour, unsigned width, unsigned height)
    : CSolidTexture(std::vector<SPixel>(size_t(width) * height, colour), width, height)
{
}

CSolidTexture::CSolidTexture(const std::vector<SPixel>& texels, unsigned width, unsigned height)
    : m_texture(TexturePath())
{
    m_object = GRender.GetNewTextureObject(m_texture);
    // Without a texture object m_object stays null, which the destructor checks.
    if (!m_object)
        return;
    // The sizes are in bytes, four to a texel: a 4 x 4 texture has 16 a row and 64 in all.
    m_object->m_loaded.Create(width, height, GPU_FORMAT_R8G8B8A8_UNORM, texels.data(), width * 4,
                              static_cast<unsigned>(texels.size() * sizeof(SPixel)));
    m_object->m_textureInfo = STextureInfo{width, height, 1, 1, 2, GPU_FORMAT_R8G8B8A8_UNORM, {}};
    m_object->UpdateSRV();
}

CSolidTexture::~CSolidTexture()
{
    if (!m_object)
        return;
    m_object->m_loaded.Destroy();
    m_object->Discard();
}
} // namespace LineRenderGL

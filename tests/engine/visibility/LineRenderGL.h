#pragma once
// What the line renderer's device tests share: GLineRender started on the
// renderer of RendererGLEnvironment with the build's sample shaders, frames
// drawn as the game draws them (DrawScene, then the render job on the job
// system), the back buffer read back, and small textures of one colour.
//
// Thread-safety: main thread of the test program; the render job runs only
// inside DrawFrame.

#include "tests/support/RenderInternals.h"
#include "engine/resource/TextureRes.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace LineRenderGL
{
constexpr unsigned Width = 1280;
constexpr unsigned Height = 720;

// RGBA8 as the back buffer holds it.
struct SPixel
{
    uint8_t r, g, b, a;
    bool operator==(const SPixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& out, const SPixel& p);

constexpr SPixel Black{0, 0, 0, 255};
constexpr SPixel Red{255, 0, 0, 255};
constexpr SPixel Green{0, 255, 0, 255};
constexpr SPixel Blue{0, 0, 255, 255};

// The job system and GLineRender with the sample shaders (once per suite),
// and their end.
void StartLineRender();
void StopLineRender();
// One frame: the hand-over and the render job, waited for.
void DrawFrame();
// The back buffer's texture, its rows as OpenGL reads them (row 0 first).
std::vector<SPixel> ReadBackBuffer();
// The pixel at (x, y) in back-buffer pixels as the 2D calls take them: the
// screen view puts y = 0 at the texture's last row. (The frame's present
// shows row 0 at the top of the window, so on the screen y runs upwards.)
SPixel PixelAt(const std::vector<SPixel>& pixels, unsigned x, unsigned y);

struct SProbe
{
    unsigned x, y; // back-buffer pixels, as PixelAt
    SPixel expected;
};
void ExpectPixels(const std::vector<SPixel>& pixels, std::initializer_list<SProbe> probes);

// A texture resource with a 4 x 4 texture object of one colour, or of the
// given texels (row 0 first, as the texture's v = 0).
class CSolidTexture
{
public:
    explicit CSolidTexture(const SPixel& colour, unsigned width = 4, unsigned height = 4);
    CSolidTexture(const std::vector<SPixel>& texels, unsigned width, unsigned height);
    ~CSolidTexture();
    CSolidTexture(const CSolidTexture&) = delete;
    CSolidTexture& operator=(const CSolidTexture&) = delete;
    CTextureRes* Get() { return &m_texture; }

private:
    CTextureRes m_texture;
    CTextureObject* m_object = nullptr;
};
} // namespace LineRenderGL

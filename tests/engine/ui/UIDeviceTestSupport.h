#pragma once
// What the UI's device tests share: the test font's one page swapped for a
// white texture while a test runs, so that a glyph shows as its quad, and a
// frame's picture written to a PNG file top row first, to be looked at.

#include "engine/resource/FontRes.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/visibility/LineRenderGL.h"

#include <lodepng.h>

#include <vector>

class CWhiteFontPage
{
public:
    // Starts the font renderer; false when the font has not one page.
    bool Take()
    {
        GFontRender.Init();
        m_res = GFontRender.GetFontRes(String("generic"));
        if (!m_res || m_res->m_pages.Count() != 1)
            return false;
        m_page = m_res->m_pages[0];
        m_res->m_pages[0] = m_white.Get();
        return true;
    }
    void Restore()
    {
        if (m_res && m_page)
            m_res->m_pages[0] = m_page;
        m_res = nullptr;
        m_page = nullptr;
        GFontRender.Shutdown();
    }

private:
    LineRenderGL::CSolidTexture m_white{LineRenderGL::SPixel{255, 255, 255, 255}};
    CFontRes* m_res = nullptr;
    CTextureRes* m_page = nullptr;
};

// Row 0 of the back buffer is the bottom of the screen: flipped for the
// picture. True when the file was written.
inline bool WritePicture(const std::vector<LineRenderGL::SPixel>& pixels, const char* file)
{
    using namespace LineRenderGL;
    std::vector<unsigned char> picture;
    for (unsigned y = 0; y < Height; ++y)
        for (unsigned x = 0; x < Width; ++x)
        {
            const SPixel p = PixelAt(pixels, x, Height - 1 - y);
            picture.insert(picture.end(), {p.r, p.g, p.b, p.a});
        }
    return lodepng_encode32_file(file, picture.data(), Width, Height) == 0u;
}

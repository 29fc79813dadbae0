// Fuzz target of the bitmap font files: any bytes read as a font file and
// loaded as a font resource stay within what was read, every glyph's kerning
// run lies inside the kerning table and every glyph is found again.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "engine/resource/BitmapFont.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const String path("data/fonts_unicode/fuzz.fnt");
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    {
        Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(path, true);
        CBitmapFont font;
        font.Load(file);
    }
    CPath name;
    name.Set("fuzz");
    CFontRes font(name);
    font.AddRef(false, 0);
    const int32_t pairs = static_cast<int32_t>(font.GetKerningPairCount());
    for (const SFontGlyph& glyph : font.m_glyphs)
    {
        if (glyph.m_kerningBegin < 0 || glyph.m_kerningBegin > glyph.m_kerningEnd || glyph.m_kerningEnd > pairs)
            std::abort();
        // Every glyph is found by its code point (the first of repeated ones).
        if (!font.HasCharData(glyph.m_id))
            std::abort();
    }
    font.RemoveRef(0);
    // The pages' textures stay registered with their manager until it shuts
    // down (a page may name a texture that exists, such as a user image).
    GTexRes.Shutdown();
    GFileSystem.RemoveVirtualFile(path);
    return 0;
}

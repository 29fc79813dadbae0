#pragma once
// CTestFont: a bitmap font in the global file system while it lives, as an
// in-memory font file written with the font writer: printable ASCII on one
// page (without a texture), every glyph 8 x 12 pixels with the given line
// height and advance. At its end the font renderer's and the font manager's
// fonts go, so the next test loads its own. Make and drop it on the main
// thread.

#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/resource/FontTestSupport.h"

#include <string>

class CTestFont
{
public:
    CTestFont(const char* name, uint16_t lineHeight, int16_t advance)
        : m_path(std::string("data/fonts_unicode/") + name + ".fnt")
    {
        std::vector<uint32_t> ids;
        for (uint32_t id = 0x20; id < 0x7F; ++id)
            ids.push_back(id);
        FontWriter::SFontFile font = FontTestSupport::Font(name, ids);
        font.common.lineHeight = lineHeight;
        for (SBitmapFontChar& record : font.chars)
            record.xadvance = advance;
        const std::vector<uint8_t> bytes = FontWriter::Write(font);
        GFileSystem.SetVirtualFile(String(m_path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
    }
    ~CTestFont()
    {
        GFontRender.UnloadFonts();
        GFontRes.Shutdown();
        GFileSystem.RemoveVirtualFile(String(m_path.c_str()));
    }
    CTestFont(const CTestFont&) = delete;
    CTestFont& operator=(const CTestFont&) = delete;

private:
    std::string m_path;
};

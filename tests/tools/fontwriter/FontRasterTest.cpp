// The rasteriser: DejaVu Sans Mono at 14 pixels becomes a font the engine's
// reader takes whole, with the character set, glyphs inside their pages
// whose texels are white with coverage in alpha, and the pages named for the
// texture manager; a face that cannot be read is an error.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "engine/resource/BitmapFont.h"
#include "tools/fontwriter/FontRaster.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
TEST(FontRaster, MonospacedFaceBecomesAFontTheReaderTakes)
{
    FontWriter::SRasterFont font;
    std::string error;
    ASSERT_TRUE(FontWriter::Rasterise(IRONVALE_FONT_FACE, 14, "mono", font, error)) << error;
    const std::vector<uint32_t> set = FontWriter::CharacterSet();
    ASSERT_EQ(font.file.chars.size(), set.size()) << "DejaVu has every character of the set";
    EXPECT_EQ(font.file.common.lineHeight, 16);
    EXPECT_EQ(font.file.pages, (std::vector<std::string>{"mono_0.dds"}));
    ASSERT_EQ(font.pages.size(), 1u);
    bool inked = false;
    for (const SBitmapFontChar& record : font.file.chars)
    {
        SCOPED_TRACE(record.id);
        EXPECT_EQ(+record.xadvance, 8) << "monospaced";
        ASSERT_LT(record.page, font.pages.size());
        EXPECT_LE(record.x + record.width, FontWriter::PageSize);
        EXPECT_LE(record.y + record.height, FontWriter::PageSize);
    }
    for (const TextureWriter::SColour& texel : font.pages[0])
    {
        EXPECT_EQ(texel.r & texel.g & texel.b, 255);
        inked = inked || texel.a == 255;
    }
    EXPECT_TRUE(inked);

    const std::vector<uint8_t> bytes = FontWriter::Write(font.file);
    const String path("data/fonts_unicode/mono.fnt");
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(path, true);
    CBitmapFont reader;
    EXPECT_TRUE(reader.Load(file));
    EXPECT_EQ(reader.m_charCount, set.size());
    EXPECT_EQ(+reader.m_common.scaleW, 256);
    EXPECT_EQ(std::string(reader.m_pageNames), "mono_0.dds");
    file = nullptr;
    GFileSystem.RemoveVirtualFile(path);
}

TEST(FontRaster, UnreadableFaceIsAnError)
{
    FontWriter::SRasterFont font;
    std::string error;
    EXPECT_FALSE(FontWriter::Rasterise("/nonexistent/face.ttf", 14, "none", font, error));
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos) << error;
}
} // namespace

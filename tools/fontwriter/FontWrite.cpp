// fontwrite: writes a bitmap font from a typeface: the font file and its
// page textures.
//
//     fontwrite <typeface file> <pixel size 4-128> <output folder> <name>
//
// The folder receives "<name>.fnt" and "<name>_<page>.dds" (32-bit DDS,
// white with the glyphs' coverage in alpha).
//
// Exit status: 0 when every file was written; 1 when the face cannot be read
// or a file cannot be written (message on standard error); 2 for a bad
// command line.

#include "tools/common/LaunchFolder.h"
#include "tools/common/WholeFile.h"
#include "tools/fontwriter/FontRaster.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
const char* const Usage = "usage: fontwrite <typeface file> <pixel size 4-128> <output folder> <name>\n";

bool ParseSize(const char* text, unsigned& size)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 4 || value > 128)
        return false;
    size = static_cast<unsigned>(value);
    return true;
}

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    if (WriteWholeFile(path.string().c_str(), bytes.data(), bytes.size()))
        return true;
    std::fprintf(stderr, "fontwrite: cannot write %s\n", path.string().c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    unsigned size = 0;
    if (argc != 5 || !ParseSize(argv[2], size) || argv[4][0] == 0)
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::filesystem::path face = FromLaunchFolder(argv[1]);
    const std::filesystem::path folder = FromLaunchFolder(argv[3]);
    const std::string name = argv[4];
    FontWriter::SRasterFont font;
    std::string error;
    if (!FontWriter::Rasterise(face.string(), size, name, font, error))
    {
        std::fprintf(stderr, "fontwrite: %s\n", error.c_str());
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (!Save(folder / (name + ".fnt"), FontWriter::Write(font.file)))
        return 1;
    for (size_t page = 0; page < font.pages.size(); ++page)
    {
        const std::vector<uint8_t> dds =
            TextureWriter::ImageDDS(FontWriter::PageSize, FontWriter::PageSize, font.pages[page]);
        if (!Save(folder / font.file.pages[page], dds))
            return 1;
    }
    return 0;
}

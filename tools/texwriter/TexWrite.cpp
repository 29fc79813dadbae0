// texwrite: writes a texture of one colour as an uncompressed DDS file, or
// the texture information cache that describes such textures by name.
//
//     texwrite 2d|cube <path> <size 1-256> <colour RRGGBBAA>
//     texwrite info <path> <name> <size 1-256> [<name> <size> ...]
//
// The colour is eight hexadecimal digits, red first ("000000FF" is opaque
// black).
//
// Exit status: 0 when the file was written; 1 when it could not be written
// (message on standard error); 2 for a bad command line.

#include "tools/common/WholeFile.h"
#include "tools/texwriter/TextureWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* const Usage = "usage: texwrite 2d|cube <path> <size 1-256> <colour RRGGBBAA>\n"
                          "       texwrite info <path> <name> <size 1-256> [<name> <size> ...]\n";

bool ParseSize(const char* text, unsigned& size)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || value < 1 || value > 256)
        return false;
    size = static_cast<unsigned>(value);
    return true;
}

bool ParseColour(const char* text, TextureWriter::SColour& colour)
{
    if (std::strlen(text) != 8 || std::strspn(text, "0123456789abcdefABCDEF") != 8)
        return false;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    colour.r = static_cast<uint8_t>(value >> 24);
    colour.g = static_cast<uint8_t>(value >> 16);
    colour.b = static_cast<uint8_t>(value >> 8);
    colour.a = static_cast<uint8_t>(value);
    return true;
}
int WriteInfoCache(int argc, char** argv)
{
    std::vector<TextureWriter::SInfoEntry> entries;
    for (int i = 3; i + 1 < argc; i += 2)
    {
        TextureWriter::SInfoEntry entry{argv[i], 0};
        if (argc % 2 != 1 || !ParseSize(argv[i + 1], entry.size))
        {
            std::fprintf(stderr, "%s", Usage);
            return 2;
        }
        entries.push_back(entry);
    }
    if (entries.empty())
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes = TextureWriter::InfoCache(entries);
    if (!WriteWholeFile(argv[2], bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "info") == 0)
        return WriteInfoCache(argc, argv);
    if (argc != 5)
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const bool cube = std::strcmp(argv[1], "cube") == 0;
    unsigned size = 0;
    TextureWriter::SColour colour;
    if ((!cube && std::strcmp(argv[1], "2d") != 0) || !ParseSize(argv[3], size) || !ParseColour(argv[4], colour))
    {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    const std::vector<uint8_t> bytes = TextureWriter::SolidDDS(size, cube, colour);
    if (!WriteWholeFile(argv[2], bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "texwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

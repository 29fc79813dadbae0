// matcachewrite: writes the material cache file from lists of materials.
//
//     matcachewrite <matCache.matbin> <material list>...
//
// The lists are read in order (MatCacheWriter.h describes their text).
//
// Exit status: 0 when the file was written; 1 when a list cannot be read or
// the file cannot be written (message on standard error); 2 for a bad
// command line.

#include "tools/common/WholeFile.h"
#include "tools/matcachewriter/MatCacheWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: matcachewrite <matCache.matbin> <material list>...\n");
        return 2;
    }
    std::vector<MatCacheWriter::SMaterial> materials;
    for (int arg = 2; arg < argc; ++arg)
    {
        std::string text;
        if (!ReadWholeFile(argv[arg], text))
        {
            std::fprintf(stderr, "matcachewrite: cannot read %s\n", argv[arg]);
            return 1;
        }
        std::string error;
        if (!MatCacheWriter::ReadMaterialList(text, materials, error))
        {
            std::fprintf(stderr, "matcachewrite: %s: %s\n", argv[arg], error.c_str());
            return 1;
        }
    }
    if (!MatCacheWriter::WriteMatCacheFile(materials, argv[1]))
    {
        std::fprintf(stderr, "matcachewrite: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

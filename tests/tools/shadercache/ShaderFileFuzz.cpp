// Reads arbitrary text as a shader text with its variants: the reader may
// refuse anything, but it must not read outside the text, and every path it
// accepts comes with both programs assembled.
#include "tools/shadercache/ShaderFile.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<shadercache::SShaderFile> files;
    std::string error;
    if (!shadercache::ReadShaderVariants(std::string(reinterpret_cast<const char*>(data), size), files, error))
        return 0;
    for (const shadercache::SShaderFile& file : files)
        if (file.path.empty() || file.vertex.container.empty() || file.pixel.container.empty())
            std::abort();
    return 0;
}

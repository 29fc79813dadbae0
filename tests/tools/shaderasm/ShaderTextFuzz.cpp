// Assembles arbitrary text and translates whatever assembles: the assembler
// may refuse anything, but it must not read outside the text or hand the
// translator a container it cannot take apart.
#include "tools/shaderasm/ShaderText.h"

#include "external/HLSLCrossCompiler/include/hlslcc.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    shaderasm::AssembledShader shader;
    std::string error;
    if (!shaderasm::AssembleShaderText(std::string(reinterpret_cast<const char*>(data), size), shader, error))
        return 0;
    std::vector<uint32_t> aligned((shader.container.size() + 3) / 4);
    std::memcpy(aligned.data(), shader.container.data(), shader.container.size());
    TranslatedShader result{};
    if (TranslateHLSLFromMem(reinterpret_cast<const uint8_t*>(aligned.data()),
                             static_cast<uint32_t>(shader.container.size()), GLSL_UNIFORM_BLOCKS, 7, nullptr, nullptr,
                             &result))
        FreeGLSLShader(&result);
    return 0;
}

// Fuzz target of the serialized shader reflection block: any bytes are read
// by either stage without reading past their end, and the object answers
// look-ups afterwards.
#include "engine/render/ShaderObject.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    // The first byte picks the stage, the rest is the block.
    const EShaderType stage = static_cast<EShaderType>(data[0] % 3);
    static bool strings = false;
    if (!strings)
    {
        GLookupStringTable.Append(String("DiffuseTex"));
        GLookupStringTable.Append(String("textures\\white"));
        strings = true;
    }
    CShaderObject object;
    object.DeserializeReflection(data + 1, static_cast<unsigned>(size - 1), stage);
    object.HasParam(SP_fAlphaTest);
    return 0;
}

// Decodes and reflects arbitrary bytes as a shader container or a DX9
// program (and as a DX9 constant table), writes every decoded operand as GLSL
// text, and runs the whole translation: nothing may read outside the input or
// leak, whatever the bytes claim.
#include "external/HLSLCrossCompiler/src/internal/decode.h"
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#include <cstring>
#include <vector>

static void TranslateOperands(Shader* shader)
{
    TranslationContext context{};
    context.mainText = bfromcstr("");
    if (context.mainText == nullptr)
        return;
    context.current = &context.mainText;
    context.shader = shader;
    shader->targetLanguage = 7;
    for (uint32_t p = 0; p < NUM_PHASES; p++)
    {
        const ShaderPhase& phase = shader->phases[p];
        context.phase = p;
        for (uint32_t i = 0; i < phase.instanceCount; i++)
        {
            for (uint32_t n = 0; n < phase.instructionCounts[i]; n++)
            {
                Instruction& instruction = phase.instructions[i][n];
                for (uint32_t o = 0; o < instruction.operandCount; o++)
                {
                    TranslateOperand(&context, &instruction.operands[o], o == 0 ? XLATE_DESTINATION : XLATE_DEFAULT);
                    TranslateOperand(&context, &instruction.operands[o], XLATE_INT | XLATE_EXPAND_VEC4);
                }
                btrunc(context.mainText, 0);
            }
            for (uint32_t d = 0; d < phase.declarationCounts[i]; d++)
                if (phase.declarations[i][d].operandCount > 0 && phase.declarations[i][d].opcode != OPCODE_CUSTOMDATA)
                    TranslateOperand(&context, &phase.declarations[i][d].operands[0], XLATE_DECLARATION_NAME);
            btrunc(context.mainText, 0);
        }
    }
    bdestroy(context.mainText);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The program is read as aligned tokens in place, as from the cache.
    std::vector<uint32_t> aligned((size + 3) / 4);
    if (size > 0)
        std::memcpy(aligned.data(), data, size);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(aligned.data());

    Shader* shader = DecodeDXBC(bytes, static_cast<uint32_t>(size));
    if (shader != nullptr)
    {
        TranslateOperands(shader);
        FreeShader(shader);
    }

    // Once as the engine translates (uniform blocks, GLSL 1.50), once with
    // flags and language taken from the bytes.
    static TranslatedShader result;
    if (TranslateHLSLFromMem(bytes, static_cast<uint32_t>(size), GLSL_UNIFORM_BLOCKS, 7, nullptr, nullptr, &result))
        FreeGLSLShader(&result);
    StageLinkData link{};
    if (TranslateHLSLFromMem(bytes, static_cast<uint32_t>(size), size > 0 ? data[0] : 0, size > 1 ? data[1] % 15 : 0,
                             nullptr, &link, &result))
        FreeGLSLShader(&result);

    ShaderInfo info{};
    info.majorVersion = 3;
    if (LoadD3D9ConstantTable(bytes, static_cast<uint32_t>(size), &info) != nullptr)
        FreeShaderInfo(&info);
    return 0;
}

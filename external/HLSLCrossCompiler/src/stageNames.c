/* The names under which a stage declares its inputs, so that a stage's
 * outputs and the next stage's inputs meet by name. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

/* Builds the variable names for stage inputs and outputs from a register number or a semantic. The
   format picked for a stage's inputs has to match what its predecessor used for outputs: a hull
   stage writes HullOutput3 and the domain stage reads HullOutput3. Flags name the neighbour where
   the stage type alone cannot tell it. Both Get functions look up the signature element, choose
   the base name, append the semantic if asked, and return a C string that the caller owns. */
static const char* StageInputFormat(uint32_t shaderType, uint32_t flags)
{
    switch (shaderType)
    {
        case HULL_SHADER: return "VtxGeoOutput%d";
        case DOMAIN_SHADER: return "HullOutput%d";
        case GEOMETRY_SHADER: return "VtxOutput%d";
        case PIXEL_SHADER: return (flags & GLSL_PS_AFTER_DS) ? "DomOutput%d" : "VtxGeoOutput%d";
        default: return "dcl_Input%d";
    }
}

char* GetDeclaredInputName(const TranslationContext* context, uint32_t shaderType, const Operand* operand)
{
    const Signature* element = NULL;
    int found = 0;
    /* Without a signature match found stays 0, and the name falls back to the register number. */
    if (context->flags & (GLSL_SEMANTIC_NAMES | GLSL_APPEND_SEMANTIC_NAMES))
        found = GetInputSignatureFromRegister((uint32_t)operand->registerNumber, &context->shader->info, &element);

    ByteString* name;
    if (found && (context->flags & GLSL_SEMANTIC_NAMES))
        name = bformat(shaderType == VERTEX_SHADER ? "in_%s%d" : "%s%d", element->semanticName,
                       (int)element->semanticIndex);
    else
        name = bformat(StageInputFormat(shaderType, context->flags), operand->registerNumber);
    if (name == NULL)
        return NULL;
    /* Register 3 with semantic TEXCOORD1 gives VtxGeoOutput3_TEXCOORD1 for a pixel stage without
       GLSL_PS_AFTER_DS. */
    if (found && (context->flags & GLSL_APPEND_SEMANTIC_NAMES))
        bformata(name, "_%s%d", element->semanticName, (int)element->semanticIndex);
    char* text = bstr2cstr(name, '\0');
    bdestroy(name);
    return text;
}

/* GLSL_VS_FEEDS_GS must be set when a geometry stage follows, because that stage reads VtxOutput
   names. */
static const char* StageOutputFormat(uint32_t shaderType, uint32_t flags)
{
    switch (shaderType)
    {
        case VERTEX_SHADER: return (flags & GLSL_VS_FEEDS_GS) ? "VtxOutput%d" : "VtxGeoOutput%d";
        case HULL_SHADER: return "HullOutput%d";
        case DOMAIN_SHADER: return "DomOutput%d";
        case GEOMETRY_SHADER: return "VtxGeoOutput%d";
        default: return "PixOutput%d";
    }
}

char* GetDeclaredOutputName(const TranslationContext* context, uint32_t shaderType, const Operand* operand,
                            uint32_t* streamOut)
{
    const Shader* shader = context->shader;
    const uint32_t stream = shader->currentStream;
    const Signature* element = NULL;
    int found = 0;
    if (context->flags & (GLSL_SEMANTIC_NAMES | GLSL_APPEND_SEMANTIC_NAMES))
        found = GetOutputSignatureFromRegister(context->phase, (uint32_t)operand->registerNumber,
                                               operand->componentMask, stream, &shader->info, &element);

    ByteString* name;
    if (found && (context->flags & GLSL_SEMANTIC_NAMES))
        name = bformat("%s%d", element->semanticName, (int)element->semanticIndex);
    else if (shaderType == GEOMETRY_SHADER && stream != 0)
        name = bformat("VtxGeoOutput%d_S%u", operand->registerNumber, stream);
    else
        name = bformat(StageOutputFormat(shaderType, context->flags), operand->registerNumber);
    if (name == NULL)
        return NULL;
    /* For stream 0 nothing is stored, so the caller has to give *streamOut its default first. */
    if (shaderType == GEOMETRY_SHADER && stream != 0 && streamOut != NULL)
        *streamOut = stream;
    if (found && (context->flags & GLSL_APPEND_SEMANTIC_NAMES))
        bformata(name, "_%s%d", element->semanticName, (int)element->semanticIndex);
    char* text = bstr2cstr(name, '\0');
    bdestroy(name);
    return text;
}

#ifndef HLSLCC_TOGLSLOPERAND_H
#define HLSLCC_TOGLSLOPERAND_H
/* Operands as GLSL text: register names, indices, selections, source
 * modifiers and the conversions that make an operand's type and width fit the
 * expression around it. All text is appended to the context's current string.
 * These names are the ones the declarations must declare. */

#include "external/HLSLCrossCompiler/src/internal/toGLSL.h"

#ifdef __cplusplus
extern "C"
{
#endif

/* What the surrounding expression expects of an operand. */
#define XLATE_DEFAULT 0x0u
#define XLATE_INT 0x1u
#define XLATE_NAME_ONLY 0x2u
#define XLATE_DECLARATION_NAME 0x4u
#define XLATE_DESTINATION 0x8u
#define XLATE_UINT 0x10u
#define XLATE_BITCAST_FLOAT 0x40u
#define XLATE_BITCAST_INT 0x80u
#define XLATE_BITCAST_UINT 0x100u
#define XLATE_EXPAND_VEC2 0x200u
#define XLATE_EXPAND_VEC3 0x400u
#define XLATE_EXPAND_VEC4 0x800u

    void TranslateOperand(TranslationContext* context, Operand* operand, uint32_t flags);
    void TranslateOperandWithMask(TranslationContext* context, Operand* operand, uint32_t flags,
                                  uint32_t componentMask);
    void TranslateVariableNameWithMask(Operand* operand, TranslationContext* context, uint32_t flags,
                                       int* selectionWritten, uint32_t componentMask);
    void TranslateOperandSwizzle(TranslationContext* context, const Operand* operand);
    void TranslateOperandSwizzleWithMask(TranslationContext* context, const Operand* operand, uint32_t componentMask);
    void TranslateOperandIndex(TranslationContext* context, const Operand* operand, int index);
    void TranslateOperandIndexMAD(TranslationContext* context, const Operand* operand, int index, uint32_t multiply,
                                  uint32_t add);

    uint32_t GetOperandDataType(TranslationContext* context, const Operand* operand);
    uint32_t GetOperandDataTypeEx(TranslationContext* context, const Operand* operand, uint32_t requestedType);
    uint32_t GetNumSwizzleElements(const Operand* operand);
    uint32_t GetNumSwizzleElementsWithMask(const Operand* operand, uint32_t componentMask);
    uint32_t GetOperandWriteMask(const Operand* operand);
    uint32_t GetMaxComponentFromComponentMask(const Operand* operand);
    int IsSwizzleReplicated(const Operand* operand);
    int GetFirstOperandSwizzle(TranslationContext* context, const Operand* operand);
    uint32_t CompareOperandSwizzles(const Operand* a, const Operand* b);
    void AddSwizzleUsingElementCount(TranslationContext* context, uint32_t count);

    const char* GetConstructorForType(uint32_t type, int count);
    const char* GetConstructorForTypeFlag(uint32_t flags, int count);
    uint32_t SVTTypeToFlag(uint32_t type);
    uint32_t TypeFlagsToSVTType(uint32_t flags);

    /* Appends a resource's name to text (null: the context's current string). */
    void ResourceName(ByteString* text, TranslationContext* context, ResourceGroup group, uint32_t registerNumber,
                      int comparison);
    /* A new byte string holding the combined name of a texture and a sampler. */
    ByteString* TextureSamplerName(const ShaderInfo* info, uint32_t textureRegister, uint32_t samplerRegister,
                                   int comparison);
    void ConcatTextureSamplerName(ByteString* text, const ShaderInfo* info, uint32_t textureRegister,
                                  uint32_t samplerRegister, int comparison);
    void printImmediate32(uint32_t value, TranslationContext* context, uint32_t dataType);

    /* The name under which a stage input is declared (a new C text from
 * bstr2cstr, owned by the caller). */
    char* GetDeclaredInputName(const TranslationContext* context, uint32_t shaderType, const Operand* operand);
    /* The name under which a stage output is declared (a new C text owned by the
 * caller); a geometry output on a stream other than 0 reports the stream. */
    char* GetDeclaredOutputName(const TranslationContext* context, uint32_t shaderType, const Operand* operand,
                                uint32_t* streamOut);

#ifdef __cplusplus
}
#endif

#endif

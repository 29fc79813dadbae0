#ifndef HLSLCC_DECODE_H
#define HLSLCC_DECODE_H
/* Decoding of compiled programs into the records of structs.h.
 *
 * The bytecode comes from a cache file and is not trusted: every chunk offset
 * and size, program length, instruction length, operand and index is checked
 * against the bytes that hold it, and a program that does not fit (or would
 * overflow a fixed capacity) is refused with null or 0 and nothing left
 * allocated. Decoding touches only the records it allocates. */

#include "external/HLSLCrossCompiler/src/internal/structs.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* A new Shader for a DXBC container or a DX9 program of size bytes, or null.
 * The Shader points into the bytecode, which must outlive it; release it with
 * FreeShader. */
    Shader* DecodeDXBC(const uint8_t* bytecode, uint32_t size);
    Shader* DecodeDX9BC(const uint8_t* bytecode, uint32_t size);

    /* Hull shaders from the first token after the program header; the position
 * where decoding stopped, or null when refused. */
    const uint32_t* DecodeHullShader(const uint32_t* position, Shader* shader);

    /* One more instance of phase 0, 2, 3 or 4 from position; the position after
 * it, or null when refused. */
    const uint32_t* DecodeShaderPhase(const uint32_t* position, Shader* shader, uint32_t phase);

    /* The position after the declaration, or null when the token is not a
 * declaration (or is one that does not fit; IsDeclarationOpcode tells). */
    const uint32_t* DecodeDeclaration(Shader* shader, const uint32_t* position, Declaration* declaration);
    int IsDeclarationOpcode(uint32_t opcode);

    /* The position after the instruction, or null when refused. */
    const uint32_t* DeocdeInstruction(const uint32_t* position, Instruction* instruction, Shader* shader);

    /* Decodes the operand whose first token is at token, reading nothing at or
 * past end; the number of tokens consumed, or 0 when it does not fit. */
    uint32_t DecodeOperand(const uint32_t* token, const uint32_t* end, Operand* operand);
    void FreeOperandIndices(Operand* operand);

    /* Records that a texture is sampled with a sampler: appends the sampler to
 * the texture's declaration and the combined name to names. 0 when a
 * capacity would be exceeded. */
    int MarkTextureSamplerPair(const ShaderInfo* info, Declaration* declarations, uint32_t declarationCount,
                               const Operand* texture, const Operand* sampler, char (*names)[MAX_REFLECT_STRING_LENGTH],
                               uint32_t* nameCount);
    void MarkTextureAsShadow(const ShaderInfo* info, Declaration* declarations, uint32_t declarationCount,
                             const Operand* texture);
    void UpdateOperandReferences(Shader* shader, const Instruction* instruction);

    /* Releases the phases' arrays and every decoded operand's relative indices. */
    void FreeShaderPhases(Shader* shader);
    /* Releases the phases, the reflection and the record. */
    void FreeShader(Shader* shader);

#ifdef __cplusplus
}
#endif

#endif

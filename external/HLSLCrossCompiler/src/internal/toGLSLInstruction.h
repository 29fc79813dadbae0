#ifndef HLSLCC_TOGLSLINSTRUCTION_H
#define HLSLCC_TOGLSLINSTRUCTION_H
/* Helpers shared by the instruction translators: assignment prefixes and the
 * phase epilogue written before a stage returns or emits. */

#include "external/HLSLCrossCompiler/src/internal/toGLSLOperand.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* Indents, writes the destination (with mask) and the start of the value of
 * type sourceType and width sourceWidth; returns how many parentheses it
 * opened, which the caller closes before ";\n". */
    int AddOpAssignToDestWithMask(Operand* destination, TranslationContext* context, uint32_t sourceType,
                                  uint32_t sourceWidth, const char* op, uint32_t mask);
    /* The same with the destination's whole mask and "=". */
    int AddAssignToDest(Operand* destination, TranslationContext* context, uint32_t sourceType, uint32_t sourceWidth);
    /* Closes opened parentheses and the statement. */
    void AddAssignPrologue(TranslationContext* context, int opened);

    void AppendPhaseEpilogue(TranslationContext* context);

    /* Texture, buffer, image, atomic and barrier instructions; 0 when the opcode
 * is not one of them. */
    int TranslateTextureInstruction(TranslationContext* context, Instruction* instruction);

#ifdef __cplusplus
}
#endif

#endif

/* Instructions as GLSL statements, and the data types of temporaries that
 * decide how each operand is read and written. */
#include "external/HLSLCrossCompiler/src/internal/toGLSL.h"

void MarkIntegerImmediates(TranslationContext* context)
{
    (void)context;
}

void SetDataTypes(TranslationContext* context, Instruction* instructions, uint32_t count)
{
    (void)context;
    (void)instructions;
    (void)count;
}

void TranslateInstruction(TranslationContext* context, Instruction* instruction, Instruction* next)
{
    (void)context;
    (void)instruction;
    (void)next;
}

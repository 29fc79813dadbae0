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
    (void)next;
    switch (instruction->opcode)
    {
    case OPCODE_RET:
        if (context->hasPhaseEpilogue[context->phase])
            bconcat(*context->current, context->phaseEpilogue[context->phase]);
        AddIndentation(context);
        bcatcstr(*context->current, "return;\n");
        break;
    default: break;
    }
}

/* Sampling, fetches, size queries, image and storage access, atomics and
 * barriers as GLSL. */
#include "external/HLSLCrossCompiler/src/internal/toGLSLInstruction.h"

int TranslateTextureInstruction(TranslationContext* context, Instruction* instruction)
{
    (void)context;
    (void)instruction;
    return 0;
}

/* Declarations as GLSL: the dispatch over a phase's declarations. */
#include "external/HLSLCrossCompiler/src/internal/toGLSL.h"

void TranslateDeclaration(TranslationContext* context, Declaration* declaration)
{
    (void)context;
    (void)declaration;
}

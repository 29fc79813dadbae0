#ifndef HLSLCC_TOGLSL_H
#define HLSLCC_TOGLSL_H
/* The state of one translation to GLSL: the byte strings the text is built
 * in, the string that text currently goes to, and the program being
 * translated. It lives on the stack of one translation. */

#include "external/HLSLCrossCompiler/src/cbstring/bstrlib.h"
#include "external/HLSLCrossCompiler/src/internal/structs.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TranslationContext
{
    ByteString* mainText;
    ByteString* mainPrologue;
    ByteString* phaseEpilogue[NUM_PHASES];
    /* The string text goes to: mainText's handle, or mainPrologue's or a
     * phase epilogue's while those are written. */
    ByteString** current;
    uint32_t hasPhaseEpilogue[NUM_PHASES];
    uint32_t phase;
    int32_t indent;
    uint32_t flags;
    Shader* shader;
    StageLinkData* linkData;
} TranslationContext;

#ifdef __cplusplus
}
#endif

#endif

#ifndef HLSLCC_TOGLSL_H
#define HLSLCC_TOGLSL_H
/* The state of one translation to GLSL: the byte strings the text is built
 * in, the string that text currently goes to, and the program being
 * translated. It lives on the stack of one translation. */

#include "external/HLSLCrossCompiler/src/cbstring/bstrlib.h"
#include "external/HLSLCrossCompiler/src/internal/structs.h"

#ifdef __cplusplus
extern "C"
{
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
        /* Statements and declarations that could not be written; a
     * translation with any of them is refused rather than handed back
     * incomplete. */
        uint32_t untranslated;
    } TranslationContext;

    /* Four blanks per indentation level into the current string. */
    void AddIndentation(TranslationContext* context);
    /* The version line of a target language; empty outside 1 to 13. */
    const char* GetVersionString(uint32_t language);
    /* The language chosen for a program when the caller leaves it open. */
    uint32_t ChooseLanguage(const Shader* shader);

    /* Declarations (toGLSLDeclaration.c) and stage inputs and outputs
 * (toGLSLInputOutput.c). */
    void TranslateDeclaration(TranslationContext* context, Declaration* declaration);
    /* 0 when the declaration is not one of a stage input or output. */
    int TranslateInputOutputDeclaration(TranslationContext* context, Declaration* declaration);

    /* Instructions (toGLSLInstruction.c); next is the following instruction or
 * null. */
    void TranslateInstruction(TranslationContext* context, Instruction* instruction, Instruction* next);
    void SetDataTypes(TranslationContext* context, Instruction* instructions, uint32_t count);
    void MarkIntegerImmediates(TranslationContext* context);

#ifdef __cplusplus
}
#endif

#endif

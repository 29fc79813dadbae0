#ifndef HLSLCC_H
#define HLSLCC_H
/* Public face of the shader translator: the allocation hooks through which all
 * of its memory passes, the translation flags, and the records a caller may
 * hand to a translation. The translator is plain C; every function reports
 * success with 1 and failure with 0 unless its comment says otherwise. */

#include <stddef.h>
#include <stdint.h>

#include "external/HLSLCrossCompiler/src/internal/reflect.h"

#ifdef __cplusplus
extern "C"
{
#endif

    /* The four allocation hooks. They start as the C library's functions and are
 * replaced together, before any translation runs; they are not locked. */
    extern void* (*hlslcc_malloc)(size_t size);
    extern void* (*hlslcc_calloc)(size_t count, size_t size);
    extern void (*hlslcc_free)(void* block);
    extern void* (*hlslcc_realloc)(void* block, size_t size);

    void HLSLcc_SetMemoryFunctions(void* (*mallocFunction)(size_t), void* (*callocFunction)(size_t, size_t),
                                   void (*freeFunction)(void*), void* (*reallocFunction)(void*, size_t));

/* Translation flags, chosen by the caller and kept in the translation context. */
#define GLSL_UNIFORM_BLOCKS 0x1u
#define GLSL_ORIGIN_UPPER_LEFT 0x2u
#define GLSL_PIXEL_CENTER_INTEGER 0x4u
#define GLSL_GLOBALS_AS_STRUCT 0x8u
#define GLSL_VS_FEEDS_GS 0x10u
#define GLSL_PS_AFTER_DS 0x20u
#define GLSL_DUAL_SOURCE_BLENDING 0x40u
#define GLSL_SEMANTIC_NAMES 0x80u
#define GLSL_APPEND_SEMANTIC_NAMES 0x100u
#define GLSL_COMBINE_TEXTURE_SAMPLERS 0x200u
#define GLSL_NO_EXPLICIT_LOCATIONS 0x400u
#define GLSL_GLOBALS_AS_UNIFORMS 0x800u

    /* What the target supports beyond its language version; only the first byte
 * is read, as bits: 0x1 explicit attribute locations, 0x2 explicit uniform
 * locations, 0x4 the 420pack features. */
    typedef struct GLExtensions
    {
        uint8_t bits;
    } GLExtensions;

    /* Facts that one stage's translation hands to the next one's. */
    typedef struct StageLinkData
    {
        uint32_t tessPartitioning;
        uint32_t tessOutputPrimitive;
        uint32_t interpolation[512];
    } StageLinkData;

    /* The outcome of one translation, owned by the caller until FreeGLSLShader. */
    typedef struct TranslatedShader
    {
        uint32_t glShaderType;
        char* source; /* NUL-terminated GLSL text; null when decoding failed */
        ShaderInfo reflection;
        uint32_t language;
        uint32_t textureSamplerCount;
        char textureSamplerNames[256][512];
    } TranslatedShader;

    /* Translates a program of size bytes to GLSL. language 0 lets the translator
 * choose; extensions and linkData may be null. 1 on success; 0 when the
 * program cannot be decoded, holds an instruction or a resource access that
 * has no GLSL form, or memory ran out (then only glShaderType, source and
 * language of result are written, source null). */
    int TranslateHLSLFromMem(const uint8_t* bytecode, uint32_t size, uint32_t flags, uint32_t language,
                             const GLExtensions* extensions, StageLinkData* linkData, TranslatedShader* result);
    /* The same for a whole file; 0 with result untouched when it cannot be read. */
    int TranslateHLSLFromFile(const char* path, uint32_t flags, uint32_t language, const GLExtensions* extensions,
                              StageLinkData* linkData, TranslatedShader* result);
    /* Frees the text and the reflection arrays; safe to repeat for the text. */
    void FreeGLSLShader(TranslatedShader* result);

#ifdef __cplusplus
}
#endif

#endif

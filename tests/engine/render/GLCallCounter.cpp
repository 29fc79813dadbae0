/*
 * Swaps GLEW's function pointers for wrappers that add one to a field of a shared tally and then
 * pass the call on to the driver. COUNTED_ENTRY makes the saved pointer and the wrapper for an
 * entry point, and EACH_COUNTED_ENTRY lets Install and Uninstall run over the same names. A test
 * calls Reset, does its work and reads Counts; the tally runs on until the next Reset, whoever
 * makes the calls.
 */
#include "tests/engine/render/GLCallCounter.h"

namespace
{
SGLCallCounts GCounts;
// Tells whether the GReal_ pointers hold the driver's functions; both Install and Uninstall turn
// on it.
bool GInstalled = false;

// One counted entry point: the wrapper counts, then calls the real function
// saved at installation.
#define COUNTED_ENTRY(pointer, type, counter, params, args) \
    type GReal_##pointer = nullptr;                         \
    void GLAPIENTRY Count_##pointer params                  \
    {                                                       \
        ++GCounts.counter;                                  \
        GReal_##pointer args;                               \
    }

// GLEW defines glBindBuffer as a macro that reads __glewBindBuffer, so changing that variable
// redirects callers in other source files too. The wrappers return nothing, so only void entry
// points fit the macro.
COUNTED_ENTRY(__glewBindBuffer, PFNGLBINDBUFFERPROC, m_bindBuffer, (GLenum target, GLuint name), (target, name))
COUNTED_ENTRY(__glewBindBufferBase, PFNGLBINDBUFFERBASEPROC, m_bindBufferBase,
              (GLenum target, GLuint index, GLuint name), (target, index, name))
COUNTED_ENTRY(__glewBindVertexArray, PFNGLBINDVERTEXARRAYPROC, m_bindVertexArray, (GLuint name), (name))
COUNTED_ENTRY(__glewUseProgram, PFNGLUSEPROGRAMPROC, m_useProgram, (GLuint name), (name))
COUNTED_ENTRY(__glewBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC, m_blendFuncSeparate,
              (GLenum sc, GLenum dc, GLenum sa, GLenum da), (sc, dc, sa, da))
COUNTED_ENTRY(__glewBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC, m_bindFramebuffer, (GLenum target, GLuint name),
              (target, name))
COUNTED_ENTRY(__glewGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC, m_genFramebuffers, (GLsizei n, GLuint* names),
              (n, names))
COUNTED_ENTRY(__glewBindSampler, PFNGLBINDSAMPLERPROC, m_bindSampler, (GLuint unit, GLuint name), (unit, name))
COUNTED_ENTRY(__glewActiveTexture, PFNGLACTIVETEXTUREPROC, m_activeTexture, (GLenum unit), (unit))
COUNTED_ENTRY(__glewDeleteShader, PFNGLDELETESHADERPROC, m_deleteShader, (GLuint name), (name))
COUNTED_ENTRY(__glewDeleteProgram, PFNGLDELETEPROGRAMPROC, m_deleteProgram, (GLuint name), (name))
COUNTED_ENTRY(__glewBufferData, PFNGLBUFFERDATAPROC, m_bufferData,
              (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage))
COUNTED_ENTRY(__glewBufferSubData, PFNGLBUFFERSUBDATAPROC, m_bufferSubData,
              (GLenum target, GLintptr offset, GLsizeiptr size, const void* data), (target, offset, size, data))
#undef COUNTED_ENTRY

#define EACH_COUNTED_ENTRY(apply)                                                                                    \
    apply(__glewBindBuffer) apply(__glewBindBufferBase) apply(__glewBindVertexArray) apply(__glewUseProgram)         \
        apply(__glewBlendFuncSeparate) apply(__glewBindFramebuffer) apply(__glewGenFramebuffers)                     \
            apply(__glewBindSampler) apply(__glewActiveTexture) apply(__glewDeleteShader) apply(__glewDeleteProgram) \
                apply(__glewBufferData) apply(__glewBufferSubData)
} // namespace

namespace GLCallCounter
{
void Install()
{
    // A second pass would save the wrappers as the real functions, and each wrapper would then
    // call itself without end.
    if (GInstalled)
        return;
// The driver's pointer must be saved before the wrapper overwrites it.
#define INSTALL(pointer)       \
    GReal_##pointer = pointer; \
    pointer = Count_##pointer;
    EACH_COUNTED_ENTRY(INSTALL)
#undef INSTALL
    GInstalled = true;
}

void Uninstall()
{
    // Without an install the saved pointers are null, and copying them back would leave GLEW with
    // nothing to call.
    if (!GInstalled)
        return;
#define UNINSTALL(pointer) pointer = GReal_##pointer;
    EACH_COUNTED_ENTRY(UNINSTALL)
#undef UNINSTALL
    GInstalled = false;
}

SGLCallCounts& Counts() { return GCounts; }
void Reset() { GCounts = {}; }
} // namespace GLCallCounter

#include "tests/engine/render/GLCallCounter.h"

namespace
{
SGLCallCounts GCounts;
PFNGLBINDBUFFERPROC GRealBindBuffer = nullptr;
PFNGLBINDBUFFERBASEPROC GRealBindBufferBase = nullptr;
PFNGLBINDVERTEXARRAYPROC GRealBindVertexArray = nullptr;
PFNGLUSEPROGRAMPROC GRealUseProgram = nullptr;
PFNGLDELETESHADERPROC GRealDeleteShader = nullptr;
PFNGLDELETEPROGRAMPROC GRealDeleteProgram = nullptr;

void GLAPIENTRY CountBindBuffer(GLenum target, GLuint name)
{
    ++GCounts.m_bindBuffer;
    GRealBindBuffer(target, name);
}

void GLAPIENTRY CountBindBufferBase(GLenum target, GLuint index, GLuint name)
{
    ++GCounts.m_bindBufferBase;
    GRealBindBufferBase(target, index, name);
}

void GLAPIENTRY CountBindVertexArray(GLuint name)
{
    ++GCounts.m_bindVertexArray;
    GRealBindVertexArray(name);
}

void GLAPIENTRY CountUseProgram(GLuint name)
{
    ++GCounts.m_useProgram;
    GRealUseProgram(name);
}

void GLAPIENTRY CountDeleteShader(GLuint name)
{
    ++GCounts.m_deleteShader;
    GRealDeleteShader(name);
}

void GLAPIENTRY CountDeleteProgram(GLuint name)
{
    ++GCounts.m_deleteProgram;
    GRealDeleteProgram(name);
}
} // namespace

namespace GLCallCounter
{
void Install()
{
    if (GRealBindBuffer)
        return;
    GRealBindBuffer = __glewBindBuffer;
    GRealBindBufferBase = __glewBindBufferBase;
    GRealBindVertexArray = __glewBindVertexArray;
    GRealUseProgram = __glewUseProgram;
    GRealDeleteShader = __glewDeleteShader;
    GRealDeleteProgram = __glewDeleteProgram;
    __glewBindBuffer = CountBindBuffer;
    __glewBindBufferBase = CountBindBufferBase;
    __glewBindVertexArray = CountBindVertexArray;
    __glewUseProgram = CountUseProgram;
    __glewDeleteShader = CountDeleteShader;
    __glewDeleteProgram = CountDeleteProgram;
}

void Uninstall()
{
    if (!GRealBindBuffer)
        return;
    __glewBindBuffer = GRealBindBuffer;
    __glewBindBufferBase = GRealBindBufferBase;
    __glewBindVertexArray = GRealBindVertexArray;
    __glewUseProgram = GRealUseProgram;
    __glewDeleteShader = GRealDeleteShader;
    __glewDeleteProgram = GRealDeleteProgram;
    GRealBindBuffer = nullptr;
}

SGLCallCounts& Counts() { return GCounts; }
void Reset() { GCounts = {}; }
} // namespace GLCallCounter

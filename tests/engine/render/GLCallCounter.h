#pragma once
// Counts the calls that reach OpenGL through GLEW's entry points for binds,
// state sets, buffer writes and shader deletes, so tests can check that a
// redundant one (or a delete of nothing) makes none. Only
// entry points GLEW loads can be counted (not OpenGL 1.1's glEnable and its
// kin). Install after the context is made (GLEW has loaded its pointers);
// Uninstall puts them back.

#include <GL/glew.h>

struct SGLCallCounts
{
    int m_bindBuffer = 0;
    int m_bindBufferBase = 0;
    int m_bindVertexArray = 0;
    int m_useProgram = 0;
    int m_blendFuncSeparate = 0;
    int m_bindFramebuffer = 0;
    int m_genFramebuffers = 0;
    int m_bindSampler = 0;
    int m_activeTexture = 0;
    int m_deleteShader = 0;
    int m_deleteProgram = 0;
    int m_bufferData = 0;
    int m_bufferSubData = 0;
};

namespace GLCallCounter
{
void Install();
void Uninstall();
SGLCallCounts& Counts();
void Reset();
} // namespace GLCallCounter

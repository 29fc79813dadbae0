#pragma once
// Counts the calls that reach OpenGL through GLEW's entry points for binds,
// so tests can check that a redundant bind makes none. Install after the
// context is made (GLEW has loaded its pointers); Uninstall puts them back.

#include <GL/glew.h>

struct SGLCallCounts
{
    int m_bindBuffer = 0;
    int m_bindBufferBase = 0;
    int m_bindVertexArray = 0;
    int m_useProgram = 0;
};

namespace GLCallCounter
{
void Install();
void Uninstall();
SGLCallCounts& Counts();
void Reset();
} // namespace GLCallCounter

#pragma once
// The render job's side of a test's frame, without drawing: the messages the
// write list's pipes hold (releases of streams and shader objects) run as
// the render job would run them, and the line renderer shut down with the
// release of its stream. Main thread, with no render job running.

#include "engine/render/Render.h"
#include "engine/visibility/LineRender.h"

#include <utility>

inline void RunRenderPipes()
{
    std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
    GRender.ProcessPreDrawCmdBuf();
    GRender.ProcessPostDrawCmdBuf();
    GRender.GetReadList().Reset();
    std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
}

// GLineRender back to its state before Init, its stream released.
inline void ShutdownLineRender()
{
    GLineRender.Shutdown();
    GLineRender = CLineRender();
    RunRenderPipes();
}

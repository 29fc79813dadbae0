#pragma once
// CConstantBufferObject: the renderer's side of one constant buffer that the
// CPU fills (material constants): a slot of the renderer's table with its
// uniform buffer. The buffer is created and destroyed by the renderer; the
// destructor releases nothing.
//
// Thread-safety: the in-use and live flags are atomic (RenderObjectFlags.h);
// the buffer belongs to the render job.

#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderObjectFlags.h"

class CConstantBufferObject
{
public:
    SRenderObjectFlags m_flags;
    CConstantBufferOpenGL m_buffer;
};

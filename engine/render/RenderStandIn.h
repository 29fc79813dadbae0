#pragma once
// Stand-in for the renderer object until it is built: the least the GPU
// wrappers need of it, the frame number of the frame being drawn.
//
// Thread-safety: the frame number is advanced by the render job at the end of
// each frame and read by the render job.

#include <cstdint>

class CRender
{
public:
    int64_t GetFrameNumber() const { return m_frameNumber; }
    void AdvanceFrameNumber() { ++m_frameNumber; }

private:
    int64_t m_frameNumber = 0;
};

extern CRender GRender;

#pragma once
// What the UI drawing benches share: a new frame (the render list's first
// fragment list emptied and the line renderer's stream restarted) and the
// count of the fragments a frame made.

#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/LineRender.h"

namespace UIBenchFrame
{
inline void NewFrame()
{
    GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
    GLineRender.GetGeometry()->Restart();
}

inline unsigned Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count(); }
} // namespace UIBenchFrame

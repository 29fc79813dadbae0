// The plug-in point of the debug-line renderer for curve drawing.
#include "engine/reflection/CurveDebugLines.h"

namespace
{
void DrawNoCurveLine(uint32_t, const Vec3&, const Vec3&, int) {}
} // namespace

constinit TInstalledService<TCurveDrawLine3D> GCurveLineRenderer{DrawNoCurveLine};

void DrawCurveLine3D(uint32_t colour, const Vec3& from, const Vec3& to)
{
    GCurveLineRenderer.Get()(colour, from, to, kCurveDebugSortGroup);
}

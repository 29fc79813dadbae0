// The plug-in point of the debug-line renderer for curve drawing.
#include "engine/reflection/CurveDebugLines.h"

namespace
{
TCurveDrawLine3D s_drawLine = nullptr; // set on the main thread at start-up
}

void SetCurveLineRenderer(TCurveDrawLine3D drawLine) { s_drawLine = drawLine; }

void DrawCurveLine3D(uint32_t colour, const Vec3& from, const Vec3& to)
{
    if (s_drawLine)
        s_drawLine(colour, from, to, kCurveDebugSortGroup);
}

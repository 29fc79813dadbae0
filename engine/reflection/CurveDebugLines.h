#pragma once
// The debug-line output of the curves. Path curves draw their sample table as
// 3D debug lines; the debug-line renderer sits above this library, so it
// installs its line function here at start-up (GCurveLineRenderer). The
// default draws nothing.
//
// Install the function on the main thread before anything draws; drawing
// itself runs where the renderer's line function may be called.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"

#include <cstdint>

// The sort group in which curves draw their lines.
inline constexpr int kCurveDebugSortGroup = 27;

// Draws one debug line of the current frame: colour, from, to, sort group.
using TCurveDrawLine3D = void(uint32_t colour, const Vec3& from, const Vec3& to, int sortGroup);

extern constinit TInstalledService<TCurveDrawLine3D> GCurveLineRenderer;

// Draws through the installed function.
void DrawCurveLine3D(uint32_t colour, const Vec3& from, const Vec3& to);

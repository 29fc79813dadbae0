#pragma once
// The debug-line output of the curves. Path curves draw their sample table as
// 3D debug lines; the debug-line renderer sits above this library, so it
// plugs its line function in here at start-up. Without one, drawing does
// nothing.
//
// Install the function on the main thread before anything draws; drawing
// itself runs where the renderer's line function may be called.

#include "core/math/Vector.h"

#include <cstdint>

// The sort group in which curves draw their lines.
inline constexpr int kCurveDebugSortGroup = 27;

// Draws one debug line of the current frame: colour, from, to, sort group.
using TCurveDrawLine3D = void (*)(uint32_t colour, const Vec3& from, const Vec3& to, int sortGroup);

// Installs the line function; null removes it.
void SetCurveLineRenderer(TCurveDrawLine3D drawLine);

// Draws through the installed function, if any.
void DrawCurveLine3D(uint32_t colour, const Vec3& from, const Vec3& to);

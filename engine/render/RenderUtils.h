#pragma once
// RUtils, the renderer's side: stateless helpers shared by the renderer and
// the systems that fill render lists: the perpendicular axis of the shadow
// cascades, the six cube-face matrices of a point light, screen-aligned and
// flare quads and the stereo depth shift. The state-table mappings live with
// the materials (engine/resource/RenderUtils.h) and are included here.
//
// Pure functions; any thread.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/resource/RenderUtils.h"

struct CFlareObject;

namespace RUtils
{
Vec3 GetUpDir(const Vec3& v);
void GetPointLightToScreenMatrices(Matrix* out, Vec3 position, float range, Vec2 faceSize);
void GetPointLightToScreenMatricesOpenGL(Matrix* out, Vec3 position, float range, Vec2 faceSize);
void Billboard(Vec4* out, float angle, Vec2 size, Vec3 centre, unsigned width, unsigned height);
void FlareBillboard(Vec4* out, const Vec3& position, const CFlareObject& flare, const Matrix& invView,
                    const Matrix& viewProj, const Matrix& invViewProj, unsigned width, unsigned height);
float GetStereoShift(float depth, float minDepth);
} // namespace RUtils

#pragma once
// RUtils, the renderer's side: stateless helpers shared by the renderer and
// the systems that fill render lists: the perpendicular axis of the shadow
// cascades, the six cube-face matrices of a point light, screen-aligned and
// flare quads and the stereo depth shift. The state-table mappings live with
// the materials (engine/resource/RenderUtils.h) and are included here.
//
// No state; any thread. GetStereoShift reads the stereo console variables.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/resource/RenderUtils.h"

struct CFlareObject;

namespace RUtils
{
// A vector perpendicular to v (not normalised): v crossed with the axis
// that v leans on least.
Vec3 GetUpDir(const Vec3& v);

// The six cube-face view-projections of a point light, faces +z, -z, +x,
// -x, +y, -y, near plane 0.1 and far plane range. Each face is widened by
// two texels on every side of its faceSize. Clip depth 0..1; the OpenGL
// form has clip depth -1..1 and y flipped.
void GetPointLightToScreenMatrices(Matrix* out, Vec3 position, float range, Vec2 faceSize);
void GetPointLightToScreenMatricesOpenGL(Matrix* out, Vec3 position, float range, Vec2 faceSize);

// The four corners (w = 0) of a quad around centre in clip-space units,
// rotated by angle (radians). A size of 1 spans 100 lines of a 1080-line
// screen in both directions, so the quad is square in pixels at any aspect.
void Billboard(Vec4* out, float angle, Vec2 size, Vec3 centre, unsigned width, unsigned height);

// The four world-space corners (w = 0) of a flare quad at position: around
// its projected point as Billboard does for a flare with an occlusion size,
// otherwise spanned by the camera's right and up axes (or the flare's own
// -X and Z axes).
void FlareBillboard(Vec4* out, const Vec3& position, const CFlareObject& flare, const Matrix& invView,
                    const Matrix& viewProj, const Matrix& invViewProj, unsigned width, unsigned height);

// The horizontal eye shift for a depth; 0 with stereo off or depth not
// beyond minDepth. Depths past 100 count as 100.
float GetStereoShift(float depth, float minDepth);
} // namespace RUtils

#include "engine/render/RenderUtils.h"

#include "engine/render/RenderRecordsStandIn.h"

Vec3 RUtils::GetUpDir(const Vec3& v) { return v; }
void RUtils::GetPointLightToScreenMatrices(Matrix*, Vec3, float, Vec2) {}
void RUtils::GetPointLightToScreenMatricesOpenGL(Matrix*, Vec3, float, Vec2) {}
void RUtils::Billboard(Vec4*, float, Vec2, Vec3, unsigned, unsigned) {}
void RUtils::FlareBillboard(Vec4*, const Vec3&, const CFlareObject&, const Matrix&, const Matrix&, const Matrix&,
                            unsigned, unsigned)
{
}
float RUtils::GetStereoShift(float, float) { return 0.0f; }

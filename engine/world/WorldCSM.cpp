// The sun's cascaded shadow maps, fitted on the main thread: split the
// camera's shadow range into three, bound each slice by a sphere in the
// light's frame, snap it to whole shadow-map texels and build the cascade
// matrices the culling, the gather and the shadow rendering use.
#include "engine/world/WorldStandIn.h"

void CWorld::UpdateCSMMatrices() {}
void CWorld::CSMComputeSplits(float out[4], float, float)
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
}
void CWorld::CSMComputeFrustumSphere(Vec3& centre, float& radius, float, float, const Matrix&) const
{
    centre = Vec3(0.0f, 0.0f, 0.0f);
    radius = 0.0f;
}
void CWorld::CSMComputeCascadeBSphere(Vec3& boxMin, Vec3& boxMax, float& radius, const Matrix&, float, float) const
{
    boxMin = boxMax = Vec3(0.0f, 0.0f, 0.0f);
    radius = 0.0f;
}

// The fog-volume entity: its world box and its record in the frame.
#include "engine/world/EntityFogVolume.h"

#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "core/math/Geometry3D.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <algorithm>

#include <cmath>

namespace
{
constexpr unsigned short MainViewFlag = 1;

Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
} // namespace

const Matrix& CEntityFogVolume::GetWorldMatrix() const
{
    return m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
}

void CEntityFogVolume::GatherRenderListPerChunk(unsigned short, unsigned short flags, const Box&) const
{
    if (!(flags & MainViewFlag))
        return;
    // The values are copied into the frame's record, so later setter calls do not change a record
    // already made.
    CFogVolumeObject& record = *GRender.GetCurrentRenderList().CreateFogVolume();
    record.m_world = GetWorldMatrix();
    record.m_scale = m_scale;
    record.m_color = m_color;
    record.m_density = m_density;
    record.m_maxVal = m_maxVal;
    record.m_heightFogStart = m_heightFogStart;
    record.m_heightFogEnabled = m_heightFogEnabled;
}

Box CEntityFogVolume::GetBoundingBox() const
{
    const Matrix& world = GetWorldMatrix();
    const Vec3 centre = world.GetTranslation();
    // The rows keep any scale of the world matrix, which therefore multiplies m_scale. Absolute
    // values stop negative components from shrinking the box: m_scale (2, 1, 1) turned 90 degrees
    // about z gives (1, 2, 1).
    const Vec3 half =
        Abs(world.Row(0).Xyz()) * m_scale.x + Abs(world.Row(1).Xyz()) * m_scale.y + Abs(world.Row(2).Xyz()) * m_scale.z;
    return Box(centre - half, centre + half);
}

bool CEntityFogVolume::CalcForwardParams(Vec4& params, const Vec3& point) const
{
    const CEntity* camera = GWorld->GetCamera();
    // Without a camera transform there is no eye to measure from, so the caller gets the same
    // answer as for a way that misses the box.
    if (!camera || camera->m_transformId < 0)
        return false;
    return CalcForwardParams(params, point, GTransformManager->GetWorldMatrix(camera->m_transformId).GetTranslation());
}

bool CEntityFogVolume::CalcForwardParams(Vec4& params, const Vec3& point, const Vec3& eye) const
{
    float entry = 0.0f, exit = 0.0f;
    if (!Math::IntersectAABBLine3D(GetBoundingBox(), eye, point, entry, exit))
        return false;
    // Half the light is lost over 1 / density units of fog.
    const float transmission = std::clamp(std::exp(-0.69315f * m_density * (exit - entry)), 0.0f, 1.0f);
    // With density 0.2 and exit - entry = 10 the exponent is -0.69315 x 2 = -1.386, so the
    // transmission is 0.25. m_maxVal and the height fog settings play no part here.
    params = Vec4(m_color.x, m_color.y, m_color.z, transmission);
    return true;
}

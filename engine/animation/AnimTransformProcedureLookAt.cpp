// The look-at procedure: a frame built on the direction to the target,
// blended with the sampled rotation by the look-at's weight.
#include "engine/animation/AnimTransformProcedureLookAt.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/Curve.h"

#include <cmath>
#include <cstring>

namespace
{
class CNoAnimLookAtHost final : public IAnimLookAtHost
{
public:
    eTarget GetTargetInModelSpace(CEntity*, unsigned, const String&, Vec3&) override { return TARGET_MISSING; }
};
CNoAnimLookAtHost GNoAnimLookAtHost;

// Scaled to length 1 unless (nearly) zero, which is kept as it is.
Vec3 NormalisedOrKept(const Vec3& v)
{
    const float length = v.Length();
    return length > kDegenerateLength ? v / length : v;
}
} // namespace

constinit TInstalledService<IAnimLookAtHost> GAnimLookAtHost{GNoAnimLookAtHost};

CAnimTransformProcedureLookAt::CAnimTransformProcedureLookAt(unsigned targetId, const char* attachment, const Vec3& up,
                                                             unsigned aimAxis, unsigned upAxis, float speed)
    : m_up(NormalisedOrKept(up))
    , m_targetId(targetId)
    , m_attachment(attachment ? attachment : "")
    , m_speed(speed)
    , m_aimAxis(uint8_t(aimAxis % 3))
    , m_upAxis(uint8_t(upAxis % 3))
{
    m_sideAxis = uint8_t((m_aimAxis + 1) % 3);
    if (m_sideAxis == m_upAxis)
        m_sideAxis = uint8_t((m_upAxis + 1) % 3);
}

bool CAnimTransformProcedureLookAt::SetParamFloat(const char* name, float value)
{
    if (!name || std::strcmp(name, "Speed") != 0)
        return false;
    m_speed = value;
    return true;
}

void CAnimTransformProcedureLookAt::Update(float dt)
{
    m_weight += m_speed * dt;
    m_weight = m_weight < 0.0f ? 0.0f : (m_weight > 1.0f ? 1.0f : m_weight);
}

void CAnimTransformProcedureLookAt::ApplyTransform(CEntity* entity, hkQsTransformf& transform)
{
    if (m_weight == 0.0f || !entity)
        return;
    // Equal axes give no frame.
    if (m_aimAxis == m_upAxis)
        return;
    Vec3 point;
    const IAnimLookAtHost::eTarget found =
        AnimLookAtHost().GetTargetInModelSpace(entity, m_targetId, m_attachment, point);
    if (found == IAnimLookAtHost::TARGET_MISSING)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimTransformProcedureLookAt invalid target");
        return;
    }
    if (found == IAnimLookAtHost::ATTACHMENT_MISSING)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CAnimTransformProcedureLookAt invalid attachment %s",
                          m_attachment.c_str());
        return;
    }

    // Rows indexed by axis: the bone's aim axis onto the direction, its up
    // axis as near the up vector as the direction allows.
    const Vec3 dir = NormalisedOrKept(point - HavokVectorToVec3(transform.m_translation));
    const float s = GetSideSign();
    const Vec3 side = NormalisedOrKept(Cross(dir, m_up) * s);
    const Vec3 up = NormalisedOrKept(Cross(side, dir) * s);
    Matrix frame = Matrix::Identity();
    frame.SetRow(m_aimAxis, Vec4(dir.x, dir.y, dir.z, 0.0f));
    frame.SetRow(m_sideAxis, Vec4(side.x, side.y, side.z, 0.0f));
    frame.SetRow(m_upAxis, Vec4(up.x, up.y, up.z, 0.0f));
    const Quaternion look(frame);

    Quaternion result = look;
    if (m_weight != 1.0f)
    {
        // The shortest-arc slerp the quaternion curves use.
        const Quaternion current = HavokQuaternionToQuaternion(transform.m_rotation);
        const Vec4 blended = CalculateQuaternion::Interpolate(Vec4(current.w, current.x, current.y, current.z),
                                                              Vec4(look.w, look.x, look.y, look.z), m_weight);
        result = Quaternion(blended.x, blended.y, blended.z, blended.w);
    }
    QuaternionToHavokQuaternion(result, transform.m_rotation);
}

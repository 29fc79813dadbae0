// Bone constraints: reading their script tables and applying them to a pose.
#include "engine/animation/AnimBoneConstraint.h"

#include "core/log/Log.h"
#include "core/math/Quaternion.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptObject.h"

#include <cmath>

namespace
{
// Reads bone constraints from script tables and applies them to a pose. SourceBone turns a source
// name into a bone index, and -1 for the first or only source makes Apply leave the target as it
// is. The translation and rotation constraints share one reader, SAnimConstraintSources::Read, and
// one blend, ApplySources, and differ in the transform member they hand to it. The Euler
// constraint reads factors and angle choices of its own and builds a new local rotation from them.
// ReadDefinition has to run before Apply, which only reads what it stored.
float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

// The bone of the source table's "Name" in the resource's skeleton; -1 (and
// logged) when it has none of that name.
int16_t SourceBone(const CScriptObject& source, const CHavokRes* resource)
{
    const char* name = source.GetString("Name");
    const hkaSkeleton* skeleton = resource ? resource->GetHavokSkeleton(0) : nullptr;
    // A null skeleton or name counts as not found.
    const int bone = skeleton && name ? hkaSkeletonUtils::findBoneWithName(*skeleton, name) : -1;
    if (bone < 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Invalid bone defined: %s.", name ? name : "");
    return int16_t(bone);
}

void Interpolate(hkVector4f& out, const hkVector4f& a, const hkVector4f& b, float t) { out.setInterpolate(a, b, t); }
void Interpolate(hkQuaternionf& out, const hkQuaternionf& a, const hkQuaternionf& b, float t) { out.setSlerp(a, b, t); }

// The target's part (translation or rotation) blended from the sources.
template <class T>
void ApplySources(const SAnimConstraintSources& sources, T hkQsTransformf::*part, const hkQsTransformf* pose,
                  hkQsTransformf& target)
{
    if (sources.m_firstSource < 0)
        return;
    const hkQsTransformf& first = pose[sources.m_firstSource];
    // With one source the blend starts at the target's own value: weight 0.25 moves a translation
    // a quarter of the way to the source. With two, the target's own value plays no part.
    const T& from = sources.m_secondSource < 0 ? target.*part : first.*part;
    const T& to = sources.m_secondSource < 0 ? first.*part : pose[sources.m_secondSource].*part;
    // from can refer to the very member being written, so the blend goes into a separate result
    // first.
    T result;
    Interpolate(result, from, to, sources.m_weight);
    target.*part = result;
}
} // namespace

void SAnimConstraintSources::Read(const CScriptObject& table, const CHavokRes* resource)
{
    if (table.Exist("SourceBone1"))
    {
        const CScriptObject source = table.GetSubElement("SourceBone1");
        m_firstSource = SourceBone(source, resource);
        m_weight = source.GetFloat("Weight");
    }
    if (table.Exist("SourceBone2"))
    {
        const CScriptObject source = table.GetSubElement("SourceBone2");
        m_secondSource = SourceBone(source, resource);
        // Weights 1 and 3 give 1 - 1 / 4 = 0.75: the target lies three quarters of the way from
        // the first source to the second.
        const float w1 = m_weight;
        const float w2 = source.GetFloat("Weight");
        // Two weights of 0 give no share; the first source then holds.
        m_weight = w1 + w2 != 0.0f ? 1.0f - w1 / (w1 + w2) : 0.0f;
    }
    // Weights of opposite sign can leave the range: 3 and -1 give 1 - 3 / 2 = -0.5, held at 0.
    m_weight = Clamp(m_weight, 0.0f, 1.0f);
}

// --- Translation and rotation ---

void CAnimConstraintTranslation::ReadDefinition(const CScriptObject& table, const CHavokRes* resource)
{
    m_sources.Read(table, resource);
}

void CAnimConstraintTranslation::Apply(const hkQsTransformf* pose, hkQsTransformf& target) const
{
    ApplySources(m_sources, &hkQsTransformf::m_translation, pose, target);
}

void CAnimConstraintRotation::ReadDefinition(const CScriptObject& table, const CHavokRes* resource)
{
    m_sources.Read(table, resource);
}

void CAnimConstraintRotation::Apply(const hkQsTransformf* pose, hkQsTransformf& target) const
{
    // The member's type picks the quaternion overload of Interpolate, so rotations are slerped
    // where translations are interpolated linearly.
    ApplySources(m_sources, &hkQsTransformf::m_rotation, pose, target);
}

// --- Euler rotation ---

void CAnimConstraintEulerRotation::ReadDefinition(const CScriptObject& table, const CHavokRes* resource)
{
    if (!table.Exist("SourceBone1"))
        return;
    const CScriptObject source = table.GetSubElement("SourceBone1");
    m_source = SourceBone(source, resource);
    static const char* const factorKeys[3] = {"X", "Y", "Z"};
    static const char* const angleKeys[3] = {"SourceX", "SourceY", "SourceZ"};
    // A missing key keeps its default: factor 0, which holds that angle at zero, or the source
    // angle of the same axis.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (source.Exist(factorKeys[axis]))
            m_factors[axis] = Clamp(source.GetFloat(factorKeys[axis]), 0.0f, 1.0f);
        if (source.Exist(angleKeys[axis]))
        {
            const int angle = source.GetInt(angleKeys[axis]);
            // The value indexes angles in Apply, hence the limit to 0..2. A "SourceX" of 2 drives
            // the target's x angle from the source's z angle.
            m_sourceAngles[axis] = angle < 0 ? 0 : (angle > 2 ? 2 : angle);
        }
    }
}

void CAnimConstraintEulerRotation::Apply(const hkQsTransformf* pose, hkQsTransformf& target) const
{
    if (m_source < 0)
        return;
    const Quaternion q = HavokQuaternionToQuaternion(pose[m_source].m_rotation);
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // Angles about x, y and z.
    float angles[3];
    const float s = 2.0f * (w * y - x * z);
    // s is the sine of the y angle and c its cosine. Values near zero are cut to 0, which also
    // keeps an s slightly above 1, from rounding, out of the square root.
    const float c = std::fabs(1.0f - s * s) > 0.001f ? std::sqrt(1.0f - s * s) : 0.0f;
    angles[1] = std::atan2(s, c);
    if (std::fabs(c) > 0.001f)
    {
        angles[0] = std::atan2(2.0f * (w * x + y * z) / c, (1.0f - 2.0f * x * x - 2.0f * y * y) / c);
        angles[2] = std::atan2(2.0f * (x * y + w * z) / c, (1.0f - 2.0f * y * y - 2.0f * z * z) / c);
    }
    else
    {
        // At about 90 degrees of y the x and z turns share one axis, so z is fixed at 0 and x
        // takes the whole turn.
        angles[0] = std::atan2(2.0f * (w * x - y * z), 1.0f - 2.0f * x * x - 2.0f * z * z);
        angles[2] = 0.0f;
    }
    double half[3];
    // Half angles, as quaternions need them. A source turned 90 degrees about x with factor 0.5
    // gives half[0] = 22.5 degrees, a 45 degree turn of the target.
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = double(angles[m_sourceAngles[axis]] * m_factors[axis]) * 0.5;
    const double cx = std::cos(half[0]), sx = std::sin(half[0]);
    const double cy = std::cos(half[1]), sy = std::sin(half[1]);
    const double cz = std::cos(half[2]), sz = std::sin(half[2]);
    // Composes x first, then y, then z, the order the split above assumes; with all factors 1 and
    // the default angles the source's rotation comes back.
    const Quaternion result(float(cx * cy * cz + sx * sy * sz), float(sx * cy * cz - cx * sy * sz),
                            float(cx * sy * cz + sx * cy * sz), float(cx * cy * sz - sx * sy * cz));
    QuaternionToHavokQuaternion(result, target.m_rotation);
}

// The built-in procedures that need no world: local-space offset,
// model-space override and the accelerating rotation.
#include "engine/animation/AnimTransformProcedure.h"

#include "core/math/Vector.h"
#include "engine/physics/PhysicsConversions.h"

#include <cmath>
#include <cstring>

namespace
{
// Holds procedures that rewrite one bone transform in place. A caller sets parameters by name,
// lets Update advance whatever depends on time, then hands ApplyTransform the transform to change.
// The offset and the override keep no time-dependent state and share one name lookup for their
// parameters, while the rotation integrates a speed into an angle that it keeps wrapped. The
// entity argument is ignored by these three kinds.
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// "Translation" and "Rotation" of the offset and the override.
bool SetTranslationOrRotation(const char* name, const Vec4& value, hkVector4f& translation, hkQuaternionf& rotation)
{
    if (!name)
        return false;
    if (std::strcmp(name, "Translation") == 0)
    {
        translation.set(value.x, value.y, value.z, value.w);
        return true;
    }
    if (std::strcmp(name, "Rotation") == 0)
    {
        // The Vec4 carries w last and the Quaternion constructor takes it first, so (0, 0, 0, 1)
        // gives the identity.
        QuaternionToHavokQuaternion(Quaternion(value.w, value.x, value.y, value.z), rotation);
        return true;
    }
    return false;
}
} // namespace

float WrapProcedureAngle(float angle)
{
    // Whole turns go in one step however far out the angle is: 10 gives trunc(13.14 / 6.28) = 2
    // turns, so 10 - 12.57 = -2.57. An angle already in range passes unchanged.
    if (angle > Pi)
        angle -= std::trunc((Pi + angle) / TwoPi) * TwoPi;
    else if (angle < -Pi)
        angle += std::trunc((Pi - angle) / TwoPi) * TwoPi;
    return angle;
}

void MultiplyProcedureRotation(hkQuaternionf& turn, const Quaternion& held, bool heldOnLeft)
{
    hkQuaternionf kitHeld;
    QuaternionToHavokQuaternion(held, kitHeld);
    // turn is an operand as well as the result, so the product is built apart and then copied
    // back.
    hkQuaternionf product;
    if (heldOnLeft)
        product.setMul(kitHeld, turn);
    else
        product.setMul(turn, kitHeld);
    turn = product;
}

// --- Local-space offset ---

CAnimLocalSpaceTransform::CAnimLocalSpaceTransform()
    : m_translation(0.0f, 0.0f, 0.0f, 0.0f)
    , m_scale(1.0f, 1.0f, 1.0f, 1.0f)
{
    m_rotation.setIdentity();
}

bool CAnimLocalSpaceTransform::SetParamVec4(const char* name, const Vec4& value)
{
    // No name reaches the scale, so a "Scale" parameter answers false and m_scale keeps its value.
    return SetTranslationOrRotation(name, value, m_translation, m_rotation);
}

void CAnimLocalSpaceTransform::ApplyTransform(CEntity*, hkQsTransformf& transform)
{
    hkVector4f offset;
    // Needs the bone's rotation as it came in, so this runs before m_rotation is overwritten
    // below.
    offset.setRotatedDir(transform.m_rotation, m_translation);
    transform.m_translation.add(offset);
    hkQuaternionf rotation;
    rotation.setMul(transform.m_rotation, m_rotation);
    transform.m_rotation = rotation;
    transform.m_scale.mul(m_scale);
}

// --- Model-space override ---

CAnimModelSpaceTransformOverride::CAnimModelSpaceTransformOverride(const hkQsTransformf& transform)
    : m_translation(transform.m_translation)
    , m_rotation(transform.m_rotation)
    , m_scale(transform.m_scale)
{
}

bool CAnimModelSpaceTransformOverride::SetParamVec4(const char* name, const Vec4& value)
{
    return SetTranslationOrRotation(name, value, m_translation, m_rotation);
}

void CAnimModelSpaceTransformOverride::ApplyTransform(CEntity*, hkQsTransformf& transform)
{
    transform.set(m_translation, m_rotation, m_scale);
}

// --- Rotation ---

CAnimTransformProcedureRotation::CAnimTransformProcedureRotation(const hkVector4f& axis, float angle, float speed)
    : m_axis(axis)
    , m_angle(WrapProcedureAngle(angle))
    , m_speed(speed)
    , m_targetSpeed(speed)
    , m_acceleration(speed)
    , m_deceleration(speed)
{
}

bool CAnimTransformProcedureRotation::SetParamFloat(const char* name, float value)
{
    if (!name)
        return false;
    // Converted before the name is known; an unmatched name just drops the result. The two rates
    // lose their sign because Update picks the direction by comparing speed with target.
    const float radians = value * AnimDegreesToRadians;
    if (std::strcmp(name, "Speed") == 0)
        m_speed = radians;
    else if (std::strcmp(name, "TargetSpeed") == 0)
        m_targetSpeed = radians;
    else if (std::strcmp(name, "Acceleration") == 0)
        m_acceleration = std::fabs(radians);
    else if (std::strcmp(name, "Deceleration") == 0)
        m_deceleration = std::fabs(radians);
    else
        return false;
    return true;
}

void CAnimTransformProcedureRotation::Update(float dt)
{
    if (m_targetSpeed > m_speed)
    {
        // The clamp stops an overshoot that would make the speed swing around the target: 0.9
        // toward 1 at rate 1 with dt 0.5 reaches 1.4 and is cut to 1.
        m_speed += m_acceleration * dt;
        if (m_speed > m_targetSpeed)
            m_speed = m_targetSpeed;
    }
    else if (m_speed > m_targetSpeed)
    {
        m_speed -= m_deceleration * dt;
        if (m_speed < m_targetSpeed)
            m_speed = m_targetSpeed;
    }
    // Uses the speed just updated. Wrapping every tick keeps the angle small, so a long spin does
    // not lose float precision.
    m_angle = WrapProcedureAngle(m_angle + m_speed * dt);
}

void CAnimTransformProcedureRotation::ApplyTransform(CEntity*, hkQsTransformf& transform)
{
    hkVector4f axis;
    axis.setRotatedDir(transform.m_rotation, m_axis);
    // A zero axis turns nothing.
    if (axis.normalize3() != HK_SUCCESS)
        return;
    hkQuaternionf turn;
    turn.setAxisAngle(axis, m_angle);
    hkQuaternionf rotation;
    rotation.setMul(transform.m_rotation, turn);
    transform.m_rotation = rotation;
}

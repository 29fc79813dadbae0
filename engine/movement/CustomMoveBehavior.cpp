// The custom behaviour: the script's tick function, traced moves with their
// collision and water reports, and the rate-limited turns.
#include "engine/movement/CustomMoveBehavior.h"

#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Runs an agent from a script function: the pre-physics tick calls it, and the moves and turns it
// asks for are written straight into the agent's position and orientation. The post-physics tick
// then passes the result on through UpdatePosition. MoveInLocalSpace is reduced to MoveTo, which
// traces the way for collision and water reports but is not stopped by them. Turns share one
// angular step, taken from the frame's game delta, so their rate does not depend on the frame
// rate.
constexpr float CustomDegreesToRadians = 0.017453292f;
constexpr float CustomPi = std::numbers::pi_v<float>;

float CustomGameDelta() { return WorldHost().GetClocks().m_gameDelta; }

// The turn of at most maxDegreesPerSecond over this frame, at most pi.
float CustomStep(float maxDegreesPerSecond)
{
    // At 90 degrees per second and a delta of 0.02 s the step is 1.8 degrees, about 0.031 radians.
    return std::min(CustomPi, maxDegreesPerSecond * CustomDegreesToRadians * CustomGameDelta());
}

// A half turn by step about the local X axis: the way out of facing exactly
// away from the target.
Quaternion CustomFlip(float step) { return {std::cos(step * 0.5f), std::sin(step * 0.5f), 0.0f, 0.0f}; }

Quaternion CustomAxisTurn(const Vec3& axis, float angle)
{
    // The vector part is negated, so this is the conjugate of the usual axis-angle quaternion; the
    // axis must have unit length.
    const float s = std::sin(angle * 0.5f);
    return {std::cos(angle * 0.5f), -axis.x * s, -axis.y * s, -axis.z * s};
}
} // namespace

void CCustomMoveBehavior::PrePhysicsTick()
{
    if (!m_agent)
        return;
    CScriptCallObject(m_function).Call().Argument(unsigned(m_agent->GetId())).Argument(CustomGameDelta());
}

void CCustomMoveBehavior::PostPhysicsTick()
{
    // MoveTo writes only m_position; this call follows once per tick, however many moves the
    // script made.
    if (m_agent)
        m_agent->UpdatePosition(true);
}

void CCustomMoveBehavior::SetUpdateable(bool updateable)
{
    // The flag is stored before the agent is told, so a GetIsUpdateable query made during the
    // notice sees the new value.
    m_updateable = updateable;
    if (m_agent)
        m_agent->OnBehaviorUpdateabilityChanged();
}

void CCustomMoveBehavior::MoveTo(const Vec3& target)
{
    if (!m_agent)
        return;
    // A previous position within 1e-4 of the origin counts as none yet. Otherwise the ray spans
    // two steps: previous 1, current 2 and target 3 on an axis trace from 1 to 3.
    const Vec3 start = m_previousPosition.Length() > 1e-4f ? m_previousPosition : m_agent->GetPosition();
    bool collided = false;
    CPhysicsContactInfo hit;
    if (GPhysicsWorld->Trace(Vec4(start, 0.0f), Vec4(target, 0.0f), All_LevelGeometryAndCreatures, hit, false))
    {
        // The level's own geometry has no entity: reported with none.
        collided = true;
        const CEntity* entity = hit.m_entity.m_owner;
        const Vec3 position = start + (target - start) * hit.m_fraction;
        OnCollision(position, Vec3(hit.m_normal.x, hit.m_normal.y, hit.m_normal.z), entity,
                    entity ? hit.m_entity.m_partId : 0, 0);
    }
    CPhysicsContactInfo water;
    // A collision skips the water test and leaves the request on for the next move.
    if (!collided && m_waterCheck && GPhysicsWorld->TraceWater(start, target, water, false))
    {
        const CEntity* entity = water.m_entity.m_owner;
        // Without an entity the -1 is cast to unsigned below, whereas OnCollision passes it
        // signed.
        const int agentId = entity ? entity->GetAgent() : -1;
        m_agent->ScriptEvent(COLLIDEWATER)
            .Argument(unsigned(agentId))
            .Argument(water.m_position.x)
            .Argument(water.m_position.y)
            .Argument(water.m_position.z);
        m_waterCheck = false;
    }
    // The old position must be saved before it is overwritten, as the next trace starts from it.
    m_previousPosition = m_agent->GetPosition();
    m_agent->m_position = target;
}

void CCustomMoveBehavior::MoveInLocalSpace(const Vec3& velocity)
{
    if (!m_agent)
        return;
    const Vec3 step = m_agent->GetOrientation().Rotate(velocity * CustomGameDelta());
    MoveTo(m_agent->GetPosition() + step);
}

void CCustomMoveBehavior::OnCollision(const Vec3& position, const Vec3& normal, const CEntity* entity, int boneHit,
                                      int childHit)
{
    if (!m_agent)
        return;
    m_agent->ScriptEvent(COLLIDE)
        .Argument(entity ? entity->GetAgent() : -1)
        .Argument(position.x)
        .Argument(position.y)
        .Argument(position.z)
        .Argument(entity ? entity->GetId() : 0)
        .Argument(boneHit)
        .Argument(childHit)
        .Argument(normal.x)
        .Argument(normal.y)
        .Argument(normal.z);
}

bool CCustomMoveBehavior::RotateTo(const Vec3& point, float maxDegreesPerSecond)
{
    if (!m_agent)
        return false;
    Quaternion& o = m_agent->m_orientation;
    const Vec3 forward = o.Rotate(Vec3(0.0f, 1.0f, 0.0f));
    const Vec3 offset = point - m_agent->GetPosition();
    const float distance = offset.Length();
    // A point at the agent's own position gives no direction, so world +X stands in for it.
    const Vec3 direction = distance > 1e-7f ? offset * (1.0f / distance) : Vec3(1.0f, 0.0f, 0.0f);
    const float step = CustomStep(maxDegreesPerSecond);
    const float c = Dot(forward, direction);
    Vec3 n = Cross(forward, direction);
    // Parallel vectors give no turning axis: either the agent already faces the point, or it faces
    // away and a flip step creates an axis for the next call.
    if (std::fabs(n.x) <= 1e-7f && std::fabs(n.y) <= 1e-7f && std::fabs(n.z) <= 1e-7f)
    {
        if (c > 0.0f)
            return true;
        o = o * CustomFlip(step);
        return false;
    }
    const float length = n.Length();
    if (length > 1e-7f)
        n = n * (1.0f / length);
    // Cosine falls as the angle grows, so this means the rest fits in one step. With a step of 0.1
    // (cosine 0.995), an angle of 0.05 (0.99875) is finished now.
    if (c >= std::cos(step))
    {
        if (c >= 1.0f)
            return true;
        o = o * CustomAxisTurn(n, std::acos(std::clamp(c, -1.0f, 1.0f)));
        return true;
    }
    o = o * CustomAxisTurn(n, step);
    return false;
}

bool CCustomMoveBehavior::Rotate(const Quaternion& target, float maxDegreesPerSecond)
{
    if (!m_agent)
        return false;
    Quaternion& o = m_agent->m_orientation;
    const float d = o.Dot(target);
    const bool positive = d >= 0.0f;
    const float x = std::fabs(d);
    const float step = CustomStep(maxDegreesPerSecond);
    // Nearly equal orientations are handled here, which also keeps the sine divided by below away
    // from zero.
    if (1.0f - x < 0.001f)
    {
        if (positive)
        {
            o = target;
            return true;
        }
        o = o * CustomFlip(step);
        return false;
    }
    const float alpha = std::acos(x);
    const float e = positive ? step / alpha : step / (CustomPi - alpha);
    // A step that covers the whole rest lands exactly on the target instead of overshooting.
    if (e >= 1.0f)
    {
        o = target;
        return true;
    }
    const float s = std::sin(alpha);
    const float a = std::sin((1.0f - e) * alpha) / s;
    const float b = (positive ? 1.0f : -1.0f) * std::sin(e * alpha) / s;
    o = Quaternion(o.w * a + target.w * b, o.x * a + target.x * b, o.y * a + target.y * b, o.z * a + target.z * b);
    return false;
}

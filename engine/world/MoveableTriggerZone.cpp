// Moveable trigger zones: local corners, their turn about Z and the world
// polygon rebuilt from them.
#include "engine/world/MoveableTriggerZone.h"

#include <algorithm>
#include <cmath>

CMoveableTriggerZone::CMoveableTriggerZone(unsigned id)
    : CTriggerZone(id)
{
}

// Position and rotation survive, so corners added afterwards land relative to the same place and
// turn.
void CMoveableTriggerZone::ResetPoints()
{
    m_localPoints.Clear();
    m_localBounds = Box::Empty();
    CTriggerZone::ResetPoints();
}

void CMoveableTriggerZone::SetHeight(float h)
{
    m_localBounds.max.z = h;
    CTriggerZone::SetHeight(h);
}

void CMoveableTriggerZone::MoveBoundsTo(const Vec3& position)
{
    m_bounds = Box(m_localBounds.min + position, m_localBounds.max + position);
}

// Adds the corner to the local and the world polygon alike, under the current position and turn;
// the agents inside are not updated here.
void CMoveableTriggerZone::ComputePoint(const Vec3& local)
{
    const float r = std::sqrt(local.x * local.x + local.y * local.y);
    // The square only grows in X and Y: a corner at (3, 4) has radius 5 and makes it -5..5, after
    // which (1, 2) with radius 2.24 leaves it alone.
    if (r > m_localBounds.max.x)
    {
        // A square of the corner radius covers every turn about Z.
        m_localBounds = Box(Vec3(-r, -r, 0.0f), Vec3(r, r, m_height));
        MoveBoundsTo(m_position);
    }
    m_localBounds.min = Vec3(std::min(m_localBounds.min.x, local.x), std::min(m_localBounds.min.y, local.y),
                             std::min(m_localBounds.min.z, local.z));
    m_localBounds.max = Vec3(std::max(m_localBounds.max.x, local.x), std::max(m_localBounds.max.y, local.y),
                             std::max(m_localBounds.max.z, local.z));
    m_localPoints.PushBack(Vec2(local.x, local.y));
    const Vec3 world = m_position + RotatePoint(m_rotation, local);
    m_points.PushBack(Vec2(world.x, world.y));
}

// Expects a unit quaternion; s is the sine of the tilt about Y and c its cosine. For (0.707, 0, 0,
// 0.707) s is 0, c is 1 and atan2(1, 0) gives 90 degrees, so the same rotation comes back.
Quaternion CMoveableTriggerZone::GetOnlyRollRotation(float w, float x, float y, float z)
{
    const float s = 2.0f * (w * y - x * z);
    const float cc = 1.0f - s * s;
    // Rounding can push cc slightly below zero, where the root would be NaN. Close to a tilt of 90
    // degrees c becomes 0 and psi stays 0, which returns the identity.
    const float c = std::fabs(cc) > 0.001f ? std::sqrt(cc) : 0.0f;
    float psi = 0.0f;
    if (std::fabs(c) > 0.001f)
        psi = std::atan2(2.0f * (w * z + x * y) / c, (1.0f - 2.0f * y * y - 2.0f * z * z) / c);
    return Quaternion(std::cos(psi * 0.5f), 0.0f, 0.0f, std::sin(psi * 0.5f));
}

// Compares exactly, so the slightest difference in a component counts as a turn and rebuilds the
// polygon.
bool CMoveableTriggerZone::IsSameTurn(const Quaternion& q) const
{
    const Quaternion& r = m_rotation;
    return (q.w == r.w && q.x == r.x && q.y == r.y && q.z == r.z) ||
           (q.w == -r.w && q.x == -r.x && q.y == -r.y && q.z == -r.z);
}

void CMoveableTriggerZone::SetPosition(float x, float y, float z)
{
    const Vec3 position(x, y, z);
    if (position == m_position)
        return;
    m_position = position;
    MoveBoundsTo(position);
    UpdatePosition();
}

void CMoveableTriggerZone::SetOrientation(float w, float x, float y, float z)
{
    const Quaternion rotation = GetOnlyRollRotation(w, x, y, z);
    if (IsSameTurn(rotation))
        return;
    m_rotation = rotation;
    UpdatePosition();
}

// Storing both changes before the one UpdatePosition keeps the agents from being updated against a
// polygon that has moved but not yet turned.
void CMoveableTriggerZone::SetTransformation(float px, float py, float pz, float w, float x, float y, float z)
{
    const Vec3 position(px, py, pz);
    const Quaternion rotation = GetOnlyRollRotation(w, x, y, z);
    const bool moved = !(position == m_position);
    const bool turned = !IsSameTurn(rotation);
    if (!moved && !turned)
        return;
    if (moved)
    {
        m_position = position;
        MoveBoundsTo(position);
    }
    if (turned)
        m_rotation = rotation;
    UpdatePosition();
}

void CMoveableTriggerZone::UpdatePosition()
{
    // One world corner per local corner: corners added otherwise are dropped.
    m_points.Resize(m_localPoints.Count());
    for (uint32_t i = 0; i < m_localPoints.Count(); ++i)
    {
        const Vec2& local = m_localPoints[i];
        const Vec3 world = m_position + RotatePoint(m_rotation, Vec3(local.x, local.y, 0.0f));
        m_points[i] = Vec2(world.x, world.y);
    }
    // Comes last because the polygon must be complete before the agents are updated.
    UpdateObjectsInside();
}

// The world's mirrors: the local and global slots, whether a mirror is
// drawn, and the tick's mirror stage, which blends the mirror in and out and
// glides the plane's offset while a new normal snaps.
//
// The blend and the offset move at a fixed rate (1 / r_mirror_blend_time and
// span / r_mirror_blend_time per second) and never overshoot: each step is
// that rate times the frame time, as a share of the remaining difference,
// clamped to it.
#include "core/math/Vector.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps the share finite when the remaining difference is 0.
constexpr float SmallestNormal = 1.17549435e-38f; // 2^-126

// The share of the remaining difference that a step of rate * dt covers; a
// blend time of 0 or less arrives at once.
float StepShare(float blendTime, float distance, float dt, float remaining)
{
    if (!(blendTime > 0.0f))
        return 1.0f;
    const float share = (1.0f / blendTime) * distance * dt / (std::fabs(remaining) + SmallestNormal);
    return std::clamp(share, 0.0f, 1.0f);
}

bool NormalDiffers(const Vec4& a, const Vec4& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
} // namespace

void CWorld::SetLocalMirror(CEntityMirror* mirror, bool enable, bool force)
{
    SetMirrorSlot(m_localMirror, mirror, enable, force);
}

void CWorld::SetGlobalMirror(CEntityMirror* mirror, bool enable, bool force)
{
    SetMirrorSlot(m_globalMirror, mirror, enable, force);
}

void CWorld::SetMirrorSlot(CEntityMirror*& slot, CEntityMirror* mirror, bool enable, bool force)
{
    if (enable)
    {
        slot = mirror;
        m_mirrorForced = force;
    }
    else if (slot == mirror)
    {
        slot = nullptr;
        m_mirrorForced = false;
    }
}

void CWorld::OnDetachMirror(CEntityMirror* mirror)
{
    if (m_localMirror == mirror)
        m_localMirror = nullptr;
    if (m_globalMirror == mirror)
        m_globalMirror = nullptr;
}

bool CWorld::IsMirrorEnabled() const { return (VDrawMirror.GetInt() > 0 || m_mirrorForced) && GetEffectiveMirror(); }

void CWorld::UpdateMirror(float realDelta)
{
    const CEntityMirror* mirror = GetEffectiveMirror();
    if (mirror)
        m_mirrorFramePlane = mirror->GetPlane();
    if (!m_mirrorPreviousSet)
    {
        m_mirrorPreviousPlane = m_mirrorFramePlane;
        m_mirrorPreviousSet = true;
    }
    const int draw = VDrawMirror.GetInt();
    if (draw > 0)
        m_mirrorMode = mirror ? (m_mirrorForced ? 2 : 1) : 0;
    else
        m_mirrorMode = m_mirrorForced && mirror ? 2 : 0;

    if (mirror)
        ++m_mirrorTicks;
    else
    {
        m_mirrorTicks = 0;
        m_mirrorBlendTarget = 0.0f;
    }
    if (m_mirrorTicks == 2)
        m_mirrorBlendTarget = 1.0f;

    const Vec4& plane = m_mirrorFramePlane;
    const bool snap = NormalDiffers(plane, m_mirrorPreviousPlane);
    if (snap)
    {
        m_mirrorPreviousPlane.x = plane.x;
        m_mirrorPreviousPlane.y = plane.y;
        m_mirrorPreviousPlane.z = plane.z;
    }
    if (plane.w != m_mirrorPreviousPlane.w)
    {
        m_mirrorDistanceBlendSpan = std::fabs(plane.w - m_mirrorPlane.w);
        m_mirrorPreviousPlane.w = plane.w;
    }
    if (m_mirrorBlend == 0.0f)
        m_mirrorPlane = plane;
    m_mirrorPlane.x = plane.x;
    m_mirrorPlane.y = plane.y;
    m_mirrorPlane.z = plane.z;

    const float blendTime = VMirrorBlendTime.GetFloat();
    if (snap)
        m_mirrorPlane.w = plane.w;
    else
    {
        const float remaining = plane.w - m_mirrorPlane.w;
        m_mirrorPlane.w += StepShare(blendTime, m_mirrorDistanceBlendSpan, realDelta, remaining) * remaining;
    }
    const float remaining = m_mirrorBlendTarget - m_mirrorBlend;
    m_mirrorBlend += StepShare(blendTime, 1.0f, realDelta, remaining) * remaining;

    if (m_mirrorForced)
        m_mirrorBlend = 1.0f;
    else if (draw == 0)
        m_mirrorBlend = 0.0f;
}

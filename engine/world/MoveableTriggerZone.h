#pragma once
// CMoveableTriggerZone: a trigger zone whose polygon is kept relative to a
// position and turned about the vertical axis; moving or turning it rebuilds
// the world polygon and updates the agents inside.
//
// A local corner (lx, ly) lands at (px + lx·cos ψ + ly·sin ψ,
// py − lx·sin ψ + ly·cos ψ) for the rotation (cos(ψ/2), 0, 0, sin(ψ/2)). The
// local bounds are a square of the largest corner radius in X and Y, so turning
// never changes the zone's bounds; moving shifts them.
//
// Failure: nothing is reported. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/TriggerZone.h"

class CMoveableTriggerZone : public CTriggerZone
{
public:
    explicit CMoveableTriggerZone(unsigned id);

    // Empties the local corners and bounds as well.
    void ResetPoints() override;
    // Local maximum Z = h, then the trigger's height.
    void SetHeight(float h) override;
    CMoveableTriggerZone* AsMoveable() override { return this; }

    using CAreaTrigger::ComputePoint;
    // Adds a corner given relative to the position, unrotated.
    void ComputePoint(const Vec3& local);

    // Each does nothing when it changes nothing; otherwise it stores what
    // changed and rebuilds the polygon and the agents inside once. A rotation
    // counts for its turn about Z alone, and q and −q are the same turn.
    void SetPosition(float x, float y, float z);
    void SetOrientation(float w, float x, float y, float z);
    void SetTransformation(float px, float py, float pz, float w, float x, float y, float z);

    // The turn about Z contained in a rotation, as (cos(ψ/2), 0, 0, sin(ψ/2)).
    static Quaternion GetOnlyRollRotation(float w, float x, float y, float z);

    // Rebuilds the world polygon from the local corners, then the agents inside.
    void UpdatePosition();

    const Vec3& GetPosition() const { return m_position; }
    const Quaternion& GetRotation() const { return m_rotation; }
    const TDynArray<Vec2>& GetLocalPoints() const { return m_localPoints; }
    const Box& GetLocalBounds() const { return m_localBounds; }

private:
    bool IsSameTurn(const Quaternion& rotation) const;
    void MoveBoundsTo(const Vec3& position);

    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Quaternion m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    TDynArray<Vec2> m_localPoints;
    Box m_localBounds = Box::Empty();
};

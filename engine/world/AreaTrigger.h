#pragma once
// CAreaTrigger: the script-facing trigger volume, a polygon trigger with the
// id the agents manager gave it and the id the script passed when it made it.
// Its virtual operations are the ones scripts reach on every area trigger;
// here they answer as a trigger that tracks nothing (no objects inside, flags
// ignored). Trigger zones (TriggerZone.h) track agents; CPassiveTrigger is a
// plain area trigger, the base of the movement system's flyer zones.
//
// Ids: ordinary and moveable zones take the agents manager's next counter
// value, passive triggers the same with bit 31 set, flyer zones with bits 31
// and 30 set. INVALID_ID (all bits) names no trigger.
//
// Failure: nothing is reported. Thread-safety: main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/Trigger.h"

class CMoveableTriggerZone;

// The kinds of area trigger a script asks for (exported to scripts).
enum class ETriggerType : int
{
    DEFAULT = 0,
    MOVEABLE = 1,
    PASSIVE = 2,
    FLYER = 3,
};

class CAreaTrigger : public CTrigger
{
public:
    static constexpr unsigned INVALID_ID = 0xFFFFFFFFu;

    explicit CAreaTrigger(unsigned id);
    ~CAreaTrigger() override;
    CAreaTrigger(const CAreaTrigger&) = delete;
    CAreaTrigger& operator=(const CAreaTrigger&) = delete;

    // Whether the pointer names an area trigger that exists now: scripts
    // may keep an instance of a zone past its Destroy.
    static bool IsLive(const CAreaTrigger* trigger);

    unsigned GetId() const { return m_id; }
    int GetScriptId() const { return m_scriptId; }
    void SetScriptId(int scriptId) { m_scriptId = scriptId; }

    // --- What scripts reach on every area trigger ---
    virtual void PostConstruction() {}
    // IsLineInside(p1, p2, true).
    virtual bool ScriptsIsLineInside(float x1, float y1, float z1, float x2, float y2, float z2);
    // p2 when the segment stays inside, else the point where it leaves.
    virtual Vec3 ScriptsTraceLineInside(float x1, float y1, float z1, float x2, float y2, float z2);
    virtual void ScriptsSetFlags(unsigned) {}
    virtual unsigned GetObjectsInsideCount() const { return 0; }
    // The agent id at index, or -1.
    virtual int GetObjectInside(unsigned) const { return -1; }
    virtual void ScriptsForceUpdateObjectsInside() {}
    virtual void SetTriggerGroupId(const char*) {}
    virtual CMoveableTriggerZone* AsMoveable() { return nullptr; }

    // Adds the corner position + rotation applied to local (the engine's
    // rule for points: t = local × q, local + 2w·t + 2(t × q)).
    void ComputePoint(const Vec3& position, const Quaternion& rotation, const Vec3& local);
    // An occluder from the polygon between the bottom and the top, through
    // the path-finding manager; its answer.
    int SpawnOccluder(bool flag, unsigned value);

    // Within the bounds' X and Y, minZ − 0.5 ≤ z ≤ maxZ, and in the polygon.
    bool ScriptsIsInside(float x, float y, float z) const;
    // The nearest edge point as (x, y, 0).
    Vec3 ScriptsCalculateNearestPoint(float x, float y) const;
    float ScriptsPointDistance(float x, float y, float z) const;
    float ScriptsPointDistance2D(float x, float y) const;

    // The rule for turning a point by a rotation (see ComputePoint).
    static Vec3 RotatePoint(const Quaternion& rotation, const Vec3& local);

protected:
    unsigned m_id;
    int m_scriptId = -1;
};

// An area trigger that tracks nothing.
class CPassiveTrigger : public CAreaTrigger
{
public:
    using CAreaTrigger::CAreaTrigger;
    ~CPassiveTrigger() override = default;
};

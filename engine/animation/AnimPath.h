#pragma once
// CAnimPath: an animated path that moves game objects (move agents,
// entities and the part bodies of physics systems) along a script-authored
// curve of positions and orientations, over a progress from 0 to 1. The
// curve parameter may be reshaped by a shared speed curve; progress may loop;
// physics bodies may be driven by velocity instead of being placed; animation
// events may fire at progress marks. The path reports its start and
// completion to the script object that owns it. Paths are made from script
// templates and kept by CAnimPathManager, which advances the active ones once
// per world tick.
//
// Ownership: the path owns its curves (by reference), its events handler
// (and through it an unshared container) and its arrays; not the controlled
// objects or their physics systems.
//
// Failure: nothing is thrown. An object the script world's "GetById" does not
// find is logged and skipped; a selected mesh that is not found leaves its
// record with entity id 0 (logged); a speed value outside 0..1 is logged and
// clamped; failing script calls are logged by the script host.
//
// A script callback fired from a path (start, completion, or any script the
// path calls) may delete the path through the manager. The manager then only
// marks it (IsDeleted) and destroys it once the outermost path or manager
// operation on the stack has returned (CAnimPathManager::CDeferDeletes); a
// marked path touches nothing of itself after the callback returns.
//
// Threads: main thread only (the world tick and script calls); no locks.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurvesManager.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimationEventsHandler;
class CEntity;
class CMoveAgent;
class CPhysicsSystemController;

class CAnimPath
{
public:
    enum EFlags : uint32_t
    {
        FLAG_ACTIVE = 1,
        FLAG_USE_VELOCITY = 2,
        FLAG_SELECTED_MESH = 4,
        FLAG_LOOP = 8,
        FLAG_RESTART_ON_LOOP = 16,
        FLAG_PATH_START_EVENTS = 32,
        FLAG_TANGENT_ORIENTATION = 64,
        FLAG_TANGENT_USE_OBJ_ORIENT = 128,
        FLAG_USE_ANIMPATH_POSITION = 256,
        FLAG_USE_WORLD_POSITION = 512,
    };

    // Sample table size of the position and orientation curves.
    static constexpr int CURVE_SAMPLES = 256;

    struct SControlledObject
    {
        int32_t m_objectId = 0;                              // "GetById" of the script world; also the move agent's id
        uint32_t m_entityId = 0;                             // 0: none
        CPhysicsSystemController* m_physicsSystem = nullptr; // not owned; may be null
    };

    // A new path of the owner, read from the template; not registered, not
    // active.
    static CAnimPath* CreateFromTemplate(const CScriptObject& owner, int ownerId, const CScriptObject& table);

    CAnimPath(const CScriptObject& owner, int ownerId);
    // Deletes the events handler and releases the curves.
    ~CAnimPath();
    CAnimPath(const CAnimPath&) = delete;
    CAnimPath& operator=(const CAnimPath&) = delete;

    // --- Building ---
    // Flags, progress, target and duration, then the curves, speed and events.
    void InitializeFromTemplate(const CScriptObject& table);
    // Rebuilds the position and orientation curves from "Verts" (empty below
    // two vertices), with "Loop", "RestartOnLoop", "UseVertsT" and "Smooth".
    void CreatePath(const CScriptObject& table);
    void DeletePath();
    // The shared speed curve of the table's "Speed" text; none for an empty text.
    void CreateSpeed(const CScriptObject& table);
    void DeleteSpeed();
    // A handler over an unshared container of "AnimEvents" (none when empty),
    // in progress units.
    void CreateEvents(const CScriptObject& table);
    void DeleteEvents();
    // No effect without a handler.
    void SetEventsReceiverId(int id);

    // --- Controlled objects ---
    // The trailing script value is not used.
    void AddControlledObject(int objectId, unsigned entityId, CPhysicsSystemController* system,
                             const CScriptObject& extra);
    // The first record of the object id (and its original orientation).
    void RemoveControlledObject(int objectId);
    void ClearControlledObjects();
    // Selected-mesh mode on (also for an empty name); every record resolved
    // against the name.
    void UseSelectedMesh(const String& name);

    // --- Running ---
    // Active bit on, target-reached off, the start event.
    void Activate();
    // Active bit off, forced events, velocity mode's bodies stopped, the
    // objects marked as recently controlled and forgotten.
    void Deactivate();
    // Advances progress by dt over the duration (all the way for duration 0),
    // wrapping when looping, completing at the target otherwise.
    void Update(float dt);
    // Sets progress, advances the events (a jump with jump) and moves the
    // objects (by velocity in velocity mode unless jump); onlyRecent moves only
    // objects this path marked as recently controlled.
    void SetProgress(float progress, bool jump, bool onlyRecent);

    // --- Evaluation, without side effects on the objects ---
    void GetPositionAndOrientation(float t, Vec3& position, Quaternion& orientation);
    void GetCurrentPositionAndOrientation(Vec3& position, Quaternion& orientation);
    // Written into an existing script vector and quaternion.
    void GetCurrentPositionAndOrientation(CScriptObject& position, CScriptObject& orientation);

    // --- Placing one controlled object at the current position and orientation ---
    void MoveControlledObject(const SControlledObject& record, bool onlyRecent);
    void SetObjectPositionAndOrientation(const SControlledObject& record, const CScriptObject& object);
    void SetObjectPosition(const SControlledObject& record, const CScriptObject& object);
    void SetObjectOrientation(const SControlledObject& record, const CScriptObject& object);

    // --- Owner callbacks ---
    // "FireEvent"("OnPathStarted") when start events are enabled.
    void OnPathStarted();
    // "FireEvent"("OnPathCompleted"), then the owner's "Deactivate".
    void OnPathCompleted();
    // The owner's "GetObjectFullName", for messages.
    String GetObjectName() const;

    // --- State ---
    uint32_t GetFlags() const { return m_flags; }
    bool IsActive() const { return (m_flags & FLAG_ACTIVE) != 0; }
    bool IsTargetReached() const { return m_targetReached; }
    float GetProgress() const { return m_progress; }
    void SetTime(float progress) { m_progress = progress; }
    float GetTarget() const { return m_target; }
    void SetTarget(float target) { m_target = target; }
    float GetDuration() const { return m_duration; }
    void SetDuration(float duration) { m_duration = duration; }
    int GetOwnerId() const { return m_ownerId; }
    const String& GetSelectedMeshName() const { return m_selectedMeshName; }
    const TDynArray<SControlledObject>& GetControlledObjects() const { return m_controlledObjects; }
    const TDynArray<Quaternion>& GetOriginalOrientations() const { return m_originalOrientations; }
    const Vec3& GetCurrentPosition() const { return m_currentPosition; }
    const Quaternion& GetCurrentOrientation() const { return m_currentOrientation; }
    CAnimationEventsHandler* GetEventsHandler() const { return m_eventsHandler; }
    // The curves, for followers that sample them themselves.
    const CCurve3DPtr& GetPositionCurve() const { return m_positionCurve; }
    const CCurveQuaternionPtr& GetOrientationCurve() const { return m_orientationCurve; }
    const CCurve2DPtr& GetSpeedCurve() const { return m_speedCurve; }

    // Set by the manager's Delete: the path is out of the registry and waits
    // for its destruction.
    bool IsDeleted() const { return m_deleted; }
    void MarkDeleted() { m_deleted = true; }

private:
    template <class TSetter>
    void SetObjectTransform(const SControlledObject& record, const CScriptObject& object);
    void SetupSelectedMesh(SControlledObject& record);
    // Velocity mode's placing of the records; whether every body has settled.
    bool DriveControlledObjects(bool onlyRecent);
    // The curve parameter at t: the speed curve's value, clamped to 0..1.
    float CurveParameter(float t);
    bool HasFlag(EFlags flag) const { return (m_flags & flag) != 0; }
    void SetFlag(EFlags flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~uint32_t(flag)); }

    TDynArray<SControlledObject> m_controlledObjects;
    TDynArray<Quaternion> m_originalOrientations; // parallel, with FLAG_TANGENT_USE_OBJ_ORIENT only
    CScriptObject m_owner;
    int32_t m_ownerId = -1;
    CCurve3DPtr m_positionCurve;
    CCurveQuaternionPtr m_orientationCurve;
    CCurve2DPtr m_speedCurve; // null: none
    Quaternion m_currentOrientation = Quaternion::Identity();
    Vec3 m_currentPosition = Vec3::ZERO;
    Vec3 m_tangentUp = Vec3::ZERO;
    String m_selectedMeshName;
    CAnimationEventsHandler* m_eventsHandler = nullptr; // owned; null without events
    float m_progress = 0.0f;
    float m_target = 1.0f;
    float m_duration = 0.0f;
    bool m_targetReached = false;
    uint32_t m_flags = 0; // EFlags
    bool m_deleted = false;
};

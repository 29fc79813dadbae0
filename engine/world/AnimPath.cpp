// Animated paths: curves from script vertices, progress, placing the
// controlled objects, velocity mode and the owner callbacks. Every script
// call may run a script that deletes this path (it is then only marked, see
// CAnimPathManager): after a call, code that would go on checks m_deleted,
// and loops over the records re-read the array by index, since a script may
// also add or remove records.
#include "engine/animation/AnimPath.h"

#include "core/log/Log.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/animation/AnimPathPhysicsSystems.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
CNoAnimPathPhysicsSystems GNoAnimPathPhysicsSystems;
} // namespace

// Starts out bound to the fallback object above. Being constinit, the binding is in place before
// any dynamic initialiser runs, so start-up order cannot matter.
constinit TInstalledService<IAnimPathPhysicsSystems> GAnimPathPhysicsSystems{GNoAnimPathPhysicsSystems};

namespace
{
// The game object of the id from the script world; null when there is none.
CScriptObject GetById(int id)
{
    // The object is looked up afresh for every use and no handle is kept in the records, so a
    // record whose object has gone is noticed as a null answer.
    CScriptCallObject world(GSquirrel.m_world);
    return world.CallMethod(GSQStr_GetById).Argument(id).ReturnValue();
}

// Calls action(part) for every part entity of the system in index order.
template <class TAction>
void ForEachPart(const CPhysicsSystemController& system, TAction action)
{
    // The count is read once before the walk, so action must not add or remove parts. Null parts
    // are skipped.
    const IAnimPathPhysicsSystems& systems = GAnimPathPhysicsSystems.Get();
    const uint32_t count = systems.GetEntitiesCount(system);
    for (uint32_t i = 0; i < count; ++i)
        if (CEntityStaticMesh* part = systems.GetEntity(system, int(i)))
            action(*part);
}

// Id 0 stands for "no entity" in the records and is answered without asking the world.
CEntity* FindEntity(uint32_t id) { return id != 0 ? GWorld->GetEntity(int(id)) : nullptr; }
} // namespace

// What placing an object writes: both halves of the transform, or one.
namespace AnimPath
{
// The three setters share one static interface and are the template argument of
// SetObjectTransform, so the choice of target is written once and only the written half differs.
// Agents are placed through WorldAgents(), entities directly.
struct SetterPositionAndOrientation
{
    static void Place(CEntity& entity, const Vec3& position, const Quaternion& orientation)
    {
        entity.SetLocalTransform(position, orientation);
    }
    static void Place(CMoveAgent& agent, const Vec3& position, const Quaternion& orientation)
    {
        WorldAgents().SetPosition(agent, position);
        WorldAgents().SetOrientation(agent, orientation);
    }
    // Into the existing "Position" vector and "Orientation" quaternion of the
    // object's "qm_Template", in place.
    static void SetTemplateData(const CScriptObject& object, const Vec3& position, const Quaternion& orientation)
    {
        const CScriptObject table = object.GetSubElement(GSQStr_qm_Template);
        table.GetSubElement(GSQStr_Position).Set(position);
        table.GetSubElement(GSQStr_Orientation).Set(orientation);
    }
};

// Takes the orientation only to match the shared interface. The object's own orientation and the
// one in its template stay as they were.
struct SetterPosition
{
    static void Place(CEntity& entity, const Vec3& position, const Quaternion&) { entity.SetLocalPosition(position); }
    static void Place(CMoveAgent& agent, const Vec3& position, const Quaternion&)
    {
        WorldAgents().SetPosition(agent, position);
    }
    static void SetTemplateData(const CScriptObject& object, const Vec3& position, const Quaternion&)
    {
        object.GetSubElement(GSQStr_qm_Template).GetSubElement(GSQStr_Position).Set(position);
    }
};

struct SetterOrientation
{
    static void Place(CEntity& entity, const Vec3&, const Quaternion& orientation)
    {
        entity.SetLocalRotation(orientation);
    }
    static void Place(CMoveAgent& agent, const Vec3&, const Quaternion& orientation)
    {
        WorldAgents().SetOrientation(agent, orientation);
    }
    static void SetTemplateData(const CScriptObject& object, const Vec3&, const Quaternion& orientation)
    {
        object.GetSubElement(GSQStr_qm_Template).GetSubElement(GSQStr_Orientation).Set(orientation);
    }
};
} // namespace AnimPath

// --- Life ---

CAnimPath* CAnimPath::CreateFromTemplate(const CScriptObject& owner, int ownerId, const CScriptObject& table)
{
    // The caller owns the result. In the manager it goes into the id map and is deleted in
    // DestroyDeleted.
    CAnimPath* path = new CAnimPath(owner, ownerId);
    path->InitializeFromTemplate(table);
    return path;
}

CAnimPath::CAnimPath(const CScriptObject& owner, int ownerId)
    : m_owner(owner)
    , m_ownerId(ownerId)
{
}

CAnimPath::~CAnimPath()
{
    DeleteEvents();
    DeletePath();
    DeleteSpeed();
}

// --- Building ---

void CAnimPath::InitializeFromTemplate(const CScriptObject& table)
{
    if (table.Exist(GSQStr_UseSelectedMesh))
    {
        const char* name = table.GetString(GSQStr_UseSelectedMesh);
        m_selectedMeshName = String(name ? name : "");
        // An empty or null name leaves the flag off, so the path then moves whole objects.
        SetFlag(FLAG_SELECTED_MESH, !m_selectedMeshName.IsEmpty());
    }
    // Target and progress keep their initial values when the table lacks them, while the duration
    // and the flags below are read unconditionally.
    if (table.Exist(GSQStr_TimeTarget))
        m_target = table.GetFloat(GSQStr_TimeTarget);
    if (table.Exist(GSQStr_TimeProgress))
        m_progress = table.GetFloat(GSQStr_TimeProgress);
    m_duration = table.GetFloat(GSQStr_Duration);
    SetFlag(FLAG_USE_VELOCITY, table.GetBool(GSQStr_UseVelocity));
    SetFlag(FLAG_USE_ANIMPATH_POSITION, table.GetBool(GSQStr_UseAnimpathPosition));
    SetFlag(FLAG_USE_WORLD_POSITION, table.GetBool(GSQStr_UseWorldPosition));
    SetFlag(FLAG_PATH_START_EVENTS, table.GetBool(GSQStr_EnablePathStartEvents));
    SetFlag(FLAG_TANGENT_ORIENTATION, table.GetBool(GSQStr_SetTangentOrientation));
    SetFlag(FLAG_TANGENT_USE_OBJ_ORIENT, table.GetBool(GSQStr_SetTangentOrientation_UseObjOrient));
    m_tangentUp = table.GetSubElement(GSQStr_SetTangentOrientationUp).GetVector();
    CreatePath(table);
    CreateSpeed(table);
    CreateEvents(table);
}

// Rebuilds both curves from the table. It reads its own loop flags because the manager also calls
// it alone on a living path. With fewer than two vertices the curves exist but have no nodes, so
// users of the nodes must test for an empty curve.
void CAnimPath::CreatePath(const CScriptObject& table)
{
    DeletePath();
    SetFlag(FLAG_LOOP, table.GetBool(GSQStr_Loop));
    SetFlag(FLAG_RESTART_ON_LOOP, table.GetBool(GSQStr_RestartOnLoop));
    const CScriptObject verts = table.GetSubElement(GSQStr_Verts);
    m_positionCurve = new CCurve3D(CURVE_SAMPLES);
    m_orientationCurve = new CCurveQuaternion(CURVE_SAMPLES);
    const int count = verts.GetSize();
    if (count < 2)
        return;

    const bool useVertsT = table.GetBool(GSQStr_UseVertsT);
    // Adds one node to each curve, keeping the two in step. The quaternion is stored as x, y, z,
    // w, and GetPositionAndOrientation relies on that order.
    auto addNodes = [&](const Vec3& position, const Quaternion& orientation, float positionTime, float orientationTime)
    {
        m_positionCurve->AddNode(position, false, positionTime);
        m_orientationCurve->AddNode(Vec4(orientation.x, orientation.y, orientation.z, orientation.w), false,
                                    orientationTime);
    };
    float distance = 0.0f;
    Vec3 previous = Vec3::ZERO;
    for (int i = 0; i < count; ++i)
    {
        const CScriptObject vert = verts.GetSubElement(i);
        const Vec3 position = vert.GetSubElement(GSQStr_Position).GetVector();
        const Quaternion orientation = vert.GetSubElement(GSQStr_Orientation).GetQuaternion();
        if (i > 0)
            distance += (position - previous).Length();
        // T counts only when the table enables it and this vertex has one. Otherwise the position
        // node gets -1 as its time and the orientation node the distance travelled so far:
        // vertices at x = 0, 3 and 7 give orientation times 0, 3 and 7.
        const bool hasT = useVertsT && vert.Exist(GSQStr_T);
        const float t = hasT ? vert.GetFloat(GSQStr_T) : 0.0f;
        addNodes(position, orientation, hasT ? t : -1.0f, hasT ? t : distance);
        previous = position;
    }
    const bool loop = HasFlag(FLAG_LOOP);
    // A path that restarts on loop stays open, since it jumps back to its beginning instead of
    // travelling there.
    if (loop && !HasFlag(FLAG_RESTART_ON_LOOP))
    {
        // Closed: back to the first vertex.
        const CScriptObject first = verts.GetSubElement(0);
        const Vec3 position = first.GetSubElement(GSQStr_Position).GetVector();
        const Quaternion orientation = first.GetSubElement(GSQStr_Orientation).GetQuaternion();
        if (useVertsT)
            addNodes(position, orientation, 1.0f, 1.0f);
        else
        {
            // The way back counts too: after vertices at x = 0, 3 and 7 the closing orientation
            // node gets 7 + 7 = 14.
            distance += (position - previous).Length();
            addNodes(position, orientation, -1.0f, distance);
        }
    }
    // Smoothing comes before the calculation so that the calculated curve includes it. Only
    // positions are smoothed.
    m_positionCurve->MakeSmooth(table.GetFloat(GSQStr_Smooth), loop);
    m_positionCurve->CalculateIfChanged(Vec3::ONE);
    m_orientationCurve->CalculateIfChanged(Vec4::ONE);
}

// Clearing the pointers makes a second call harmless and lets evaluation fall back to its defaults
// when there is no curve.
void CAnimPath::DeletePath()
{
    if (m_positionCurve)
        m_positionCurve->Destroy();
    if (m_orientationCurve)
        m_orientationCurve->Destroy();
    m_positionCurve = nullptr;
    m_orientationCurve = nullptr;
}

// The curve comes from the shared curves manager, which is why DeleteSpeed only drops the pointer
// and destroys nothing. Without a curve, progress is used unchanged as the curve parameter.
void CAnimPath::CreateSpeed(const CScriptObject& table)
{
    const char* text = table.GetString(GSQStr_Speed);
    m_speedCurve = GCurvesManager.GetCurve2D(String(text ? text : ""));
}

void CAnimPath::DeleteSpeed() { m_speedCurve = nullptr; }

// Without events no handler is made, so every use of m_eventsHandler has to test it first.
void CAnimPath::CreateEvents(const CScriptObject& table)
{
    DeleteEvents();
    const CScriptObject events = table.GetSubElement(GSQStr_AnimEvents);
    if (events.GetSize() < 1)
        return;
    CAnimationEventsContainer* container = new CAnimationEventsContainer(false);
    container->Initialize(events);
    // The length is 1 because SetProgress feeds the handler the path's progress, a fraction of the
    // path, and not seconds.
    container->SetAnimLenNoRescale(1.0f);
    m_eventsHandler = new CAnimationEventsHandler(m_ownerId, 0, nullptr, 1.0f);
    m_eventsHandler->AssignCustomContainer(container);
}

void CAnimPath::DeleteEvents()
{
    // The handler deletes its unshared container.
    delete m_eventsHandler;
    m_eventsHandler = nullptr;
}

void CAnimPath::SetEventsReceiverId(int id)
{
    if (m_eventsHandler)
        m_eventsHandler->SetReceiverId(id);
}

// --- Controlled objects ---

void CAnimPath::AddControlledObject(int objectId, unsigned entityId, CPhysicsSystemController* system,
                                    const CScriptObject&)
{
    SControlledObject record{objectId, entityId, system};
    if (HasFlag(FLAG_TANGENT_USE_OBJ_ORIENT))
    {
        // Kept among the private values, so it survives this path's own
        // writes into the template.
        CScriptCallObject object(GetById(objectId));
        const CScriptObject table = object.GetSubElement(GSQStr_qm_Template);
        const CScriptObject privateValues = table.GetSubElement(GSQStr_Private);
        CScriptObject original;
        // An object that was controlled before already carries its original orientation. That one
        // is used again, because the template's may by now be a value written by a path.
        if (!privateValues.IsNull())
            original = privateValues.GetSubElement(GSQStr__originalOrientation);
        if (original.IsNull())
        {
            original = table.GetSubElement(GSQStr_Orientation);
            // A clone is stored because the setters write into the template's quaternion in place.
            // Storing the quaternion itself would let the "original" change with each move.
            object.CallMethod(GSQStr_SetPrivateVal)
                .Argument(GSQStr__originalOrientation)
                .Argument(original.FlatClone());
        }
        // Pushed in the same call as the record, so with this flag set index i means the same
        // object in both arrays.
        m_originalOrientations.PushBack(original.GetQuaternion());
    }
    if (HasFlag(FLAG_SELECTED_MESH))
        SetupSelectedMesh(record);
    m_controlledObjects.PushBack(record);
}

// Removes the first record with the id and stops, so an object added twice keeps its other record.
// The original orientation at the same index goes with it, which keeps the two arrays aligned.
void CAnimPath::RemoveControlledObject(int objectId)
{
    for (uint32_t i = 0; i < m_controlledObjects.Count(); ++i)
        if (m_controlledObjects[i].m_objectId == objectId)
        {
            m_controlledObjects.RemoveAt(i);
            if (HasFlag(FLAG_TANGENT_USE_OBJ_ORIENT) && i < m_originalOrientations.Count())
                m_originalOrientations.RemoveAt(i);
            return;
        }
}

void CAnimPath::ClearControlledObjects()
{
    m_controlledObjects.Clear();
    m_originalOrientations.Clear();
}

void CAnimPath::UseSelectedMesh(const String& name)
{
    SetFlag(FLAG_SELECTED_MESH, true);
    m_selectedMeshName = name;
    for (uint32_t i = 0; i < m_controlledObjects.Count(); ++i)
    {
        // Works on a copy because SetupSelectedMesh may log an error, and the name for that
        // message comes from a script call that can change the array. The index is tested again
        // before the write for the same reason.
        SControlledObject record = m_controlledObjects[i];
        SetupSelectedMesh(record);
        if (i < m_controlledObjects.Count())
            m_controlledObjects[i].m_entityId = record.m_entityId;
    }
}

void CAnimPath::SetupSelectedMesh(SControlledObject& record)
{
    // Zero remains when the physics system or the named part is missing. MoveControlledObject then
    // finds no entity and moves nothing for this record.
    record.m_entityId = 0;
    if (!record.m_physicsSystem)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "AnimPath %s, no physic system\n", GetObjectName().c_str());
        return;
    }
    const IAnimPathPhysicsSystems& systems = GAnimPathPhysicsSystems.Get();
    const int index = systems.GetEntityIndexByName(*record.m_physicsSystem, m_selectedMeshName.c_str());
    const CEntityStaticMesh* part = index != -1 ? systems.GetEntity(*record.m_physicsSystem, index) : nullptr;
    if (part)
        record.m_entityId = uint32_t(part->GetId());
    else
        GLogSystem.PrintF(nullptr, LOG_ERROR, "AnimPath %s, selected mesh not found %s\n", GetObjectName().c_str(),
                          m_selectedMeshName.c_str());
}

// --- Running ---

void CAnimPath::Activate()
{
    // Progress is not rewound: the path goes on from where it stands. Clearing m_targetReached
    // makes velocity mode arrive at its target anew before it can report completion.
    CAnimPathManager::CDeferDeletes defer;
    SetFlag(FLAG_ACTIVE, true);
    m_targetReached = false;
    OnPathStarted();
}

void CAnimPath::Deactivate()
{
    CAnimPathManager::CDeferDeletes defer;
    SetFlag(FLAG_ACTIVE, false);
    if (m_eventsHandler)
        m_eventsHandler->Deactivate();
    // Velocity mode leaves its bodies with the speed of the last step, so they would drift on
    // after the path ends. Unattached parts and parts without a body are left alone.
    if (HasFlag(FLAG_USE_VELOCITY))
        for (const SControlledObject& record : m_controlledObjects)
            if (record.m_physicsSystem)
                ForEachPart(*record.m_physicsSystem,
                            [](CEntityStaticMesh& part)
                            {
                                CPhysicsObject* body = part.GetPhysicsObject();
                                if (!part.IsAttached() || !body)
                                    return;
                                body->SetVelocity(0.0f, 0.0f, 0.0f);
                                body->SetAngularVelocity(0.0f, 0.0f, 0.0f);
                                body->SetAngularDamping(0.05f);
                            });
    // Marks each object with this owner's id. A later SetProgress with onlyRecent moves just the
    // objects whose mark still names this owner, so an object since released by another path is
    // passed over.
    for (uint32_t i = 0; i < m_controlledObjects.Count(); ++i)
    {
        CScriptCallObject object(GetById(m_controlledObjects[i].m_objectId));
        if (!object.IsNull())
            object.CallMethod(GSQStr_SetPrivateVal).Argument(GSQStr__animPathControlledRecently).Argument(m_ownerId);
    }
    // Comes last because both loops above need the records. The objects must be added again before
    // the next run.
    ClearControlledObjects();
}

// Moves progress towards the target from either side. The step is a fraction of the whole path:
// with a duration of 4, a dt of 0.1 advances it by 0.025. A duration of 0 makes the step 1, which
// avoids the division.
void CAnimPath::Update(float dt)
{
    if (dt == 0.0f)
        return;
    CAnimPathManager::CDeferDeletes defer;
    const float step = m_duration == 0.0f ? 1.0f : dt / m_duration;
    const bool rising = m_target > m_progress;
    const float next = rising ? m_progress + step : m_progress - step;
    // Rising onto the target exactly does not count as passed. Without looping, progress 0.5 with
    // step 0.5 and target 1 is set to 1 now, and the next tick, no longer rising, completes the
    // path. Falling onto the target exactly passes at once.
    const bool passed = rising ? next > m_target : next <= m_target;
    if (!passed)
    {
        SetProgress(next, false, false);
        return;
    }
    // A looping path reports a new start instead of a completion, then begins again at 0 if it was
    // rising and at 1 otherwise.
    if (HasFlag(FLAG_LOOP))
    {
        // The overshoot is dropped.
        OnPathStarted();
        if (!m_deleted)
            SetProgress(rising ? 0.0f : 1.0f, false, false);
        return;
    }
    // Sets the target itself and not the computed value, since the exact comparisons of m_progress
    // with m_target depend on it. In velocity mode SetProgress reports the completion, once the
    // bodies have had time to arrive.
    SetProgress(m_target, false, false);
    if (!m_deleted && !HasFlag(FLAG_USE_VELOCITY))
        OnPathCompleted();
}

void CAnimPath::SetProgress(float progress, bool jump, bool onlyRecent)
{
    CAnimPathManager::CDeferDeletes defer;
    // Progress is stored and events are sent before the physics test below, so both advance even
    // on a tick where the bodies are not driven.
    m_progress = progress;
    if (m_eventsHandler)
    {
        if (jump)
            m_eventsHandler->OnProgressSet(progress);
        else
            m_eventsHandler->UpdateProgress(progress);
    }
    // A jump places the objects directly even on a path that otherwise drives them by velocity.
    const bool velocity = !jump && HasFlag(FLAG_USE_VELOCITY);
    // Bodies are driven over the next physics step: without one, nothing moves.
    if (velocity && GPhysicsWorld->m_simulatedTime == 0.0f)
        return;
    GetPositionAndOrientation(m_progress, m_currentPosition, m_currentOrientation);
    if (!velocity)
    {
        // Each record is passed as a copy, because the move may run a script that changes the
        // array while the record is still in use.
        for (uint32_t i = 0; i < m_controlledObjects.Count() && !m_deleted; ++i)
            MoveControlledObject(SControlledObject(m_controlledObjects[i]), onlyRecent);
        return;
    }
    const bool settled = DriveControlledObjects(onlyRecent);
    if (m_deleted)
        return;
    // Updated after the drive, which therefore saw the previous tick's value. On the tick that
    // reaches the target the bodies are still driven and this becomes true; on the next they are
    // stopped, settled is true and the path completes.
    m_targetReached = m_progress == m_target;
    if (settled && m_targetReached)
        OnPathCompleted();
}

// Answers true when no dynamic body was driven in this call. Records without a physics system and
// parts without a dynamic body are placed at once and so never hold up completion.
bool CAnimPath::DriveControlledObjects(bool onlyRecent)
{
    // Stopped only once the tick after the one that reached the target has
    // simulated physics: the body first has to get there.
    const bool stop = m_progress == m_target && m_targetReached;
    bool settled = true;
    for (uint32_t i = 0; i < m_controlledObjects.Count() && !m_deleted; ++i)
    {
        const SControlledObject record = m_controlledObjects[i];
        if (!record.m_physicsSystem)
        {
            MoveControlledObject(record, onlyRecent);
            continue;
        }
        ForEachPart(*record.m_physicsSystem,
                    [&](CEntityStaticMesh& part)
                    {
                        CPhysicsObject* object = part.GetPhysicsObject();
                        CPhysicsObjectDynamic* body = object ? object->AsDynamic() : nullptr;
                        if (!body)
                            part.SetLocalTransform(m_currentPosition, m_currentOrientation);
                        else if (stop)
                        {
                            body->SetVelocity(0.0f, 0.0f, 0.0f);
                            body->SetAngularVelocity(0.0f, 0.0f, 0.0f);
                        }
                        else
                        {
                            body->SetWorldTransformContinuous(m_currentPosition, m_currentOrientation);
                            settled = false;
                        }
                    });
    }
    return settled;
}

// --- Evaluation ---

float CAnimPath::CurveParameter(float t)
{
    // Maps progress to the curve parameter through the y of the speed curve, limited to 0..1: a
    // value of 1.2 is logged and becomes 1. The log message asks the owner for its name, so even
    // evaluation can run a script.
    if (!m_speedCurve)
        return t;
    const float s = m_speedCurve->GetValue(t, Vec2::ONE).y;
    if (s > 1.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Warning. Curve Speed out if range. > 1 %s %2.2f\n",
                          GetObjectName().c_str(), double(s));
        return 1.0f;
    }
    if (s < 0.0f)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Warning. Curve Speed out if range. < 0 %s %2.2f\n",
                          GetObjectName().c_str(), double(s));
        return 0.0f;
    }
    return s;
}

void CAnimPath::GetPositionAndOrientation(float t, Vec3& position, Quaternion& orientation)
{
    const float s = CurveParameter(t);
    position = m_positionCurve ? m_positionCurve->GetValue(s, Vec3::ONE) : Vec3::ZERO;
    if (HasFlag(FLAG_TANGENT_ORIENTATION))
    {
        orientation = m_positionCurve ? m_positionCurve->GetTangentOrientation(s, m_tangentUp) : Quaternion::Identity();
        // All controlled objects share one computed orientation, so the first object's original is
        // the one applied to every object.
        if (HasFlag(FLAG_TANGENT_USE_OBJ_ORIENT) && !m_originalOrientations.Empty())
            orientation = m_originalOrientations[0] * orientation;
    }
    else
    {
        const Vec4 value = m_orientationCurve ? m_orientationCurve->GetValue(s, Vec4::ONE) : Vec4::ZERO_W;
        // The curve value holds x, y, z, w while the constructor takes w first: a stored (0.6, 0,
        // 0, 0.8) becomes Quaternion(0.8, 0.6, 0, 0).
        orientation = Quaternion(value.w, value.x, value.y, value.z);
    }
    if (!HasFlag(FLAG_USE_ANIMPATH_POSITION))
        return;
    // Relative to the owner's placement.
    Vec3 basePosition;
    Quaternion baseOrientation;
    // The world placement needs two script calls on the owner. The local one is read straight from
    // its template.
    if (HasFlag(FLAG_USE_WORLD_POSITION))
    {
        CScriptCallObject owner(m_owner);
        basePosition = owner.CallMethod(GSQStr_GetWorldPosition).ReturnValue().GetVector();
        baseOrientation = owner.CallMethod(GSQStr_GetWorldOrientation).ReturnValue().GetQuaternion();
    }
    else
    {
        const CScriptObject table = m_owner.GetSubElement(GSQStr_qm_Template);
        basePosition = table.GetSubElement(GSQStr_Position).GetVector();
        baseOrientation = table.GetSubElement(GSQStr_Orientation).GetQuaternion();
    }
    // The curve point is turned first and moved second, since it is given in the owner's frame.
    // With the owner at (10, 0, 0) turned by 180 degrees about z, the point (1, 0, 0) lands at (9,
    // 0, 0).
    position = basePosition + baseOrientation.Rotate(position);
    // Quaternion products do not commute, so the owner's orientation has to stay the right-hand
    // factor.
    orientation = orientation * baseOrientation;
}

void CAnimPath::GetCurrentPositionAndOrientation(Vec3& position, Quaternion& orientation)
{
    // Evaluated anew instead of answering m_currentPosition and m_currentOrientation, so it
    // follows an owner that has moved since and works before the first update. The stored values
    // are not touched.
    GetPositionAndOrientation(m_progress, position, orientation);
}

void CAnimPath::GetCurrentPositionAndOrientation(CScriptObject& position, CScriptObject& orientation)
{
    Vec3 p;
    Quaternion q;
    GetCurrentPositionAndOrientation(p, q);
    position.Set(p);
    orientation.Set(q);
}

// --- Placing ---

void CAnimPath::MoveControlledObject(const SControlledObject& record, bool onlyRecent)
{
    const CScriptObject object = GetById(record.m_objectId);
    if (object.IsNull())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "%s (animpath) cannot find object: id = %d\n", GetObjectName().c_str(),
                          record.m_objectId);
        return;
    }
    if (onlyRecent)
    {
        CScriptCallObject call(object);
        // An object without a mark, or one marked by another owner, is skipped. m_deleted is
        // tested as well because reading the mark is itself a script call.
        const CScriptObject mark =
            call.CallMethod(GSQStr_GetPrivateVal).Argument(GSQStr__animPathControlledRecently).ReturnValue();
        if (mark.IsNull() || mark.GetInt() != m_ownerId || m_deleted)
            return;
    }
    // Only the selected part moves. The object's template is left as it is, unlike in the
    // whole-object case below.
    if (HasFlag(FLAG_SELECTED_MESH))
    {
        if (CEntity* entity = FindEntity(record.m_entityId))
            entity->SetLocalTransform(m_currentPosition, m_currentOrientation);
        return;
    }
    SetObjectPositionAndOrientation(record, object);
}

template <class TSetter>
void CAnimPath::SetObjectTransform(const SControlledObject& record, const CScriptObject& object)
{
    // The first target that applies is used: all parts of the physics system, each given the same
    // transform, then the agent with the object's id, then the single entity. A physics system
    // with entity id 0 falls through to the agent.
    if (record.m_physicsSystem && record.m_entityId != 0)
        ForEachPart(*record.m_physicsSystem,
                    [&](CEntityStaticMesh& part) { TSetter::Place(part, m_currentPosition, m_currentOrientation); });
    else if (CMoveAgent* agent = GWorld->GetAgent(record.m_objectId))
        TSetter::Place(*agent, m_currentPosition, m_currentOrientation);
    else if (CEntity* entity = FindEntity(record.m_entityId))
        TSetter::Place(*entity, m_currentPosition, m_currentOrientation);
    // Written whichever target was found, and also when none was, so the script's data follows the
    // path even for an object with nothing placed in the world.
    TSetter::SetTemplateData(object, m_currentPosition, m_currentOrientation);
}

void CAnimPath::SetObjectPositionAndOrientation(const SControlledObject& record, const CScriptObject& object)
{
    SetObjectTransform<AnimPath::SetterPositionAndOrientation>(record, object);
}

void CAnimPath::SetObjectPosition(const SControlledObject& record, const CScriptObject& object)
{
    SetObjectTransform<AnimPath::SetterPosition>(record, object);
}

void CAnimPath::SetObjectOrientation(const SControlledObject& record, const CScriptObject& object)
{
    SetObjectTransform<AnimPath::SetterOrientation>(record, object);
}

// --- Owner callbacks ---

void CAnimPath::OnPathStarted()
{
    // Start events are sent only if the template asked for them, whereas completion is always
    // reported.
    if (!HasFlag(FLAG_PATH_START_EVENTS))
        return;
    CScriptCallObject owner(m_owner);
    owner.CallMethod(GSQStr_FireEvent).Argument(GSQStr_OnPathStarted);
}

void CAnimPath::OnPathCompleted()
{
    // A local handle: the event may delete this path.
    CScriptCallObject owner(m_owner);
    owner.CallMethod(GSQStr_FireEvent).Argument(GSQStr_OnPathCompleted);
    // Called after the event, so its handlers run before the owner is asked to deactivate.
    owner.CallMethod(GSQStr_Deactivate);
}

// Runs a script, so callers must treat even a log message as a point where records may change or
// the path may be marked deleted. A null name becomes an empty string.
String CAnimPath::GetObjectName() const
{
    CScriptCallObject owner(m_owner);
    const CScriptObject name = owner.CallMethod("GetObjectFullName").ReturnValue();
    return String(name.GetString() ? name.GetString() : "");
}

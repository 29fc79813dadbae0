// The physics system controller's operations on the motion of its parts
// (pins, velocities, friction, damping and limits, pushes, surface
// velocities, rotation and constraint watches) and on their end: the
// auto-delete test of a loose piece, and scheduled or immediate dissolves.
#include "core/log/Log.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "platform/havok/KitBody.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
// The limit is inclusive: TestAutodeletePart lets a mass of exactly 300 pass and refuses 300.5.
constexpr float MaxAutodeleteMass = 300.0f;
// A dissolve that starts at once, shorter than the default one.
constexpr float ImmediateDissolveDelay = 0.01f;
constexpr float ImmediateDissolveShare = 0.9f;

// The physics object of a static mesh, when it has a body.
CPhysicsObject* BodyObject(CEntity* entity)
{
    // Each step passes null on, so a null entity, another kind of entity, a mesh without an object
    // and an object without a body all end as null. Callers may therefore use the body untested,
    // as Pin does for its name.
    CEntityStaticMesh* mesh = entity ? entity->As<CEntityStaticMesh>() : nullptr;
    CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr;
    return object && object->GetHavokRigidBody() ? object : nullptr;
}

// Calls f(part, object) for every part with a body, in part order.
template <class F>
void ForEachPartBody(const CPhysicsSystemController& controller, F&& f)
{
    // Parts without a body are passed over, so f may run fewer times than there are parts, or not
    // at all.
    for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
    {
        CEntityStaticMesh* part = controller.GetEntity(int(i));
        if (CPhysicsObject* object = BodyObject(part))
            f(*part, *object);
    }
}

// The first part with a body, or null.
const CPhysicsObject* FirstPartBody(const CPhysicsSystemController& controller)
{
    // The readers let this one part speak for the whole system, while the setters write to every
    // part with a body. Once parts move apart, a reader reports only the first one's value.
    for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
        if (const CPhysicsObject* object = BodyObject(controller.GetEntity(int(i))))
            return object;
    return nullptr;
}

// The physics object of a static mesh, or null (logged as the caller).
CPhysicsObject* SurfaceVelocityObject(CEntity* entity, const char* caller)
{
    CEntityStaticMesh* mesh = entity ? entity->As<CEntityStaticMesh>() : nullptr;
    CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr;
    // Only a missing physics object is logged. Unlike BodyObject, this helper does not ask for a
    // body.
    if (!object)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CPhysicsSystemController::%s no CPhysicsObject\n", caller);
    return object;
}
} // namespace

// --- Pins ---

void CPhysicsSystemController::Pin(bool pin)
{
    // Stored before the loop and whatever the loop does, so the flag holds the last request, not
    // the state of each part.
    m_pinned = pin ? 1 : 0;
    ForEachPartBody(*this,
                    [pin](CEntityStaticMesh& part, CPhysicsObject& object)
                    {
                        // A part shown in its broken pieces' look stays as it is.
                        const char* name = object.GetHavokRigidBody()->getName();
                        // SwitchToPiecesLook hides the mesh that carries the object's own name, so
                        // a hidden mesh under the body's name marks a part already shown as
                        // pieces. A body without a name is looked up as an empty string.
                        if (part.IsMeshVisible(String(name ? name : "")))
                            object.Pin(pin);
                    });
}

void CPhysicsSystemController::PinEntity(bool pin, CEntity* entity)
{
    // Works on the one entity only: m_pinned stays as it was, and neither the mesh's visibility
    // nor its belonging to this controller is tested.
    if (CPhysicsObject* object = BodyObject(entity))
        object->Pin(pin);
}

// --- Pushes and velocities ---

void CPhysicsSystemController::ApplyForce(const CForceInfo& force)
{
    CEntity* hit = force.GetEntityHit();
    CEntityStaticMesh* mesh = hit ? hit->As<CEntityStaticMesh>() : nullptr;
    if (!mesh)
        return;
    // An explosion's hit position is the blast's own place, not a point on the mesh, so the push
    // goes through the centre of mass and adds no spin. With a blast at (5, 0, 0) and a centre at
    // (8, 0, 0), the impulse acts at (8, 0, 0). Other forces act where they hit and can turn the
    // mesh. The force is not reduced with distance here, unlike in ExplosionImpulse.
    const Vec3 at = force.m_type == EXPLOSION ? mesh->GetCenterOfMass() : force.GetHitPos();
    mesh->ApplyImpulse(Vec4(at, 0.0f), Vec4(force.GetForce(), 0.0f));
}

void CPhysicsSystemController::SetFriction(float friction)
{
    ForEachPartBody(*this, [friction](CEntityStaticMesh&, CPhysicsObject& object) { object.SetFriction(friction); });
}

void CPhysicsSystemController::SetVelocity(float x, float y, float z)
{
    ForEachPartBody(*this, [=](CEntityStaticMesh&, CPhysicsObject& object) { object.SetVelocity(x, y, z); });
}

void CPhysicsSystemController::SetAngularVelocity(float x, float y, float z)
{
    // Each body gets the same spin and no linear velocity is set with it, so this does not turn
    // the parts as one rigid whole.
    ForEachPartBody(*this, [=](CEntityStaticMesh&, CPhysicsObject& object) { object.SetAngularVelocity(x, y, z); });
}

Vec3 CPhysicsSystemController::GetVelocity() const
{
    // Driven bodies move by the animation, not by their own speed.
    if (m_animationData && m_animationData->GetState() == CPhysicsAnimationData::STATE_ANIMATING)
        return Vec3(0.0f, 0.0f, 0.0f);
    const CPhysicsObject* object = FirstPartBody(*this);
    return object ? object->GetVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 CPhysicsSystemController::GetAngularVelocity() const
{
    // There is no test for the animating state as in GetVelocity, so the first body's spin is
    // reported even while the animation drives it.
    const CPhysicsObject* object = FirstPartBody(*this);
    return object ? object->GetAngularVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// --- Damping and limits ---

void CPhysicsSystemController::SetAngularDamping(float damping)
{
    ForEachPartBody(*this,
                    [damping](CEntityStaticMesh&, CPhysicsObject& object) { object.SetAngularDamping(damping); });
}

void CPhysicsSystemController::SetMaxVelocity(float velocity)
{
    ForEachPartBody(*this, [velocity](CEntityStaticMesh&, CPhysicsObject& object) { object.SetMaxVelocity(velocity); });
}

float CPhysicsSystemController::GetMaxVelocity() const
{
    const CPhysicsObject* object = FirstPartBody(*this);
    // A 0 is returned when no part has a body.
    return object ? object->GetMaxVelocity() : 0.0f;
}

// --- Surface velocities and watches ---

bool CPhysicsSystemController::HasSurfaceVelocity(CEntity* entity)
{
    const CPhysicsObject* object = SurfaceVelocityObject(entity, "HasSurfaceVelocity");
    // Asks whether a listener exists, while GetSurfaceVelocity asks whether the velocity is
    // enabled. The two are separate tests, so true here does not promise a velocity other than
    // zero there.
    return object && object->GetSurfaceVelocityListener();
}

Vec3 CPhysicsSystemController::GetSurfaceVelocity(CEntity* entity)
{
    const CPhysicsObject* object = SurfaceVelocityObject(entity, "GetSurfaceVelocity");
    return object && object->IsSurfaceVelocityEnabled() ? object->GetSurfaceVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

bool CPhysicsSystemController::TrackRotation(CEntityStaticMesh* mesh, float minDistance, float secondThreshold,
                                             float minAngularSpeed, float, CPhysicsContactEvents::AXIS axis)
{
    return m_system && m_system->TrackRotation(mesh, minDistance, secondThreshold, minAngularSpeed, axis);
}

bool CPhysicsSystemController::TrackConstraints(CEntity* entity, float minInterval, float speedThreshold,
                                                bool reportReversal, bool angular)
{
    return m_system && m_system->TrackConstraints(entity, minInterval, speedThreshold, reportReversal, angular);
}

CScriptObject CPhysicsSystemController::GetSystemInfo() const
{
    // The animation data is passed as a pointer and is null while no skeleton has been created, so
    // GetDebugInfo has to accept null.
    return m_system ? m_system->GetDebugInfo(m_animationData) : CScriptObject::CreateTable();
}

// --- Auto-delete and dissolve ---

bool CPhysicsSystemController::TestAutodeletePart(CPhysicsObjectDynamic* object, bool askScript)
{
    // AutodeletePart and MakePushedPart pass the result of AsDynamic straight in, so null is an
    // expected argument and means the part is kept.
    if (!object || !object->GetHavokRigidBody())
        return false;
    const float mass = object->GetMass();
    // Written as !(mass > 0.0f) so that NaN is refused along with zero and negative masses; NaN
    // would slip through the first comparison. A mass of 120 goes on to the next test, 0 does not.
    if (mass > MaxAutodeleteMass || !(mass > 0.0f))
        return false;
    const CPhysicsSystem* system = object->GetPhysicsSystem();
    // A piece still held by a constraint is kept however light it is. An object without a system
    // skips this test.
    if (system && system->GetObject(object->GetObjectIndex()).m_constraintCount > 0)
        return false;
    // The script comes last and can only veto: it is never asked about a part that the mass or
    // constraint test has already refused.
    if (!askScript)
        return true;
    // When the script cannot be asked, the part is kept.
    if (!CMoveAgent::CanSendScriptEvents())
        return false;
    // The chain below stays one expression so that any temporary String from GetName lives until
    // the result has been read.
    CScriptCallObject root(GetScriptHostRootTable());
    return root.CallMethod("TestAutodelete")
        .Argument(m_ownerAgentId)
        .Argument(object->GetName().c_str())
        .ReturnValue()
        .GetBool();
}

void CPhysicsSystemController::AutodeletePart(CEntityStaticMesh* mesh, bool askScript, bool dissolve)
{
    CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr;
    if (object && TestAutodeletePart(object->AsDynamic(), askScript))
        mesh->ScheduleForDeletion(dissolve);
}

void CPhysicsSystemController::ScheduleForDeletion(bool dissolve)
{
    // Takes every part, without the mass, constraint and script tests of AutodeletePart. The loop
    // walks m_partControls directly, so scheduling must not change that array.
    for (CEntityController* control : m_partControls)
        control->GetEntity()->ScheduleForDeletion(dissolve);
}

void CPhysicsSystemController::DissolveSubMeshes()
{
    // Read once so that all parts dissolve over the same time: with VDissolveTime at 4.0, each
    // gets 3.6.
    const float duration = ImmediateDissolveShare * VDissolveTime.GetFloat();
    for (CEntityController* control : m_partControls)
    {
        CEntityStaticMesh* part = control->GetEntity();
        // The part leaves the world's store of later dissolves before its own starts, so that a
        // stored one does not follow the one begun here.
        GWorld->RemoveStoreToDissolveLater(part);
        part->StartDissolving(ImmediateDissolveDelay, duration);
    }
}

void CPhysicsSystemController::ManualDissolve(float amount)
{
    for (CEntityController* control : m_partControls)
        control->GetEntity()->ManualDissolve(amount);
}

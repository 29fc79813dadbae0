// The physics animation data: the bone mapping by body names, the drive of
// the mapped bodies from the skeleton's pose, their release, and the saved
// state.
#include "engine/physics/systems/PhysicsAnimationData.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/SaveSystem.h"
#include "engine/world/EntityProxy.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"

#include <cmath>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
// The tick that brings a new skeleton's pose and attachments up to date.
constexpr float FirstTick = 0.00001f;

// The settings of a body handed back to ordinary physics.
void Release(hkpRigidBody* body)
{
    // ApplyKeyFrame may have raised the speed limits and MakeDynamicWithoutGravity took the
    // gravity away, so both are set back here. The motion type and the current velocities stay as
    // they are.
    body->setMaxLinearVelocity(50.0f);
    body->setMaxAngularVelocity(10.0f);
    body->setQualityType(HK_COLLIDABLE_QUALITY_DEBRIS);
    body->setGravityFactor(1.0f);
}

// A driven body that moves by the drive's velocities alone.
void MakeDynamicWithoutGravity(hkpRigidBody* body)
{
    // As a dynamic body it still reacts to contacts, and without gravity it does not sink away
    // from the pose between two drives.
    body->setMotionType(hkpMotion::MOTION_DYNAMIC, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                        HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    body->setQualityType(HK_COLLIDABLE_QUALITY_MOVING);
    body->setGravityFactor(0.0f);
}

void StopBody(hkpRigidBody* body)
{
    // Each velocity is written to an active body, in the same order as in ApplyKeyFrame.
    body->activate();
    body->setLinearVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
    body->activate();
    body->setAngularVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
}

// The part entity of the object, when it is in the world.
CEntity* AttachedEntity(const CPhysicsObjectDynamic* object)
{
    CEntity* entity = object ? object->m_userData.m_owner : nullptr;
    // An entity outside the world is treated like a missing one, since callers go on to use its
    // transform.
    return entity && entity->IsAttached() ? entity : nullptr;
}

hkQsTransformf ToKit(const Vec3& position, const Quaternion& rotation)
{
    hkQsTransformf transform;
    // The identity supplies the unit scale; only translation and rotation are filled in
    // afterwards.
    transform.setIdentity();
    Vec3ToHavokVector(position, transform.m_translation);
    QuaternionToHavokQuaternion(rotation, transform.m_rotation);
    return transform;
}

bool IsFixed(const hkpRigidBody* body) { return body->getMotionType() == hkpMotion::MOTION_FIXED; }
} // namespace

// --- Life ---

CPhysicsAnimationData::CPhysicsAnimationData(CPhysicsSystemController* controller, const String& skeletonPath,
                                             int agentId, const Vec3& position, const Quaternion& rotation,
                                             bool raiseSpeedLimits, bool dynamic)
    : m_raiseSpeedLimits(raiseSpeedLimits)
    , m_dynamic(dynamic)
    , m_controller(controller)
{
    m_skeleton = new CAnimAnimatedSkeleton(skeletonPath);
    m_rootEntity = new CEntityProxy(CEntityProxy::KIND_PHYSICS_SYSTEM_CONTROLLER, controller);
    // Attaching comes before the root's placement below, because the root gets its transform by
    // being attached.
    Attach(GWorld);
    TickPose(FirstTick);
    if (CPhysicsSystem* system = controller ? controller->GetPhysicsSystem() : nullptr)
        MoveObjects<true>(*system);
    m_rootEntity->SetLocalTransform(position, rotation);
    m_skeleton->m_agentId = agentId;
}

CPhysicsAnimationData::~CPhysicsAnimationData()
{
    // The data may already have been detached, so the root's state decides. The blend tree was
    // created on the skeleton and is deleted before it, and the root entity is given back to the
    // world instead of being deleted here.
    if (m_rootEntity->IsAttached())
        Detach(GWorld);
    delete m_blendTree;
    delete m_skeleton;
    GWorld->DestroyEntity(m_rootEntity);
}

// --- Mapping ---

String CPhysicsAnimationData::BoneNameOfBody(const char* bodyName)
{
    // A body's name is one character, an underscore and the bone's name: "a_Spine" gives "Spine".
    // Other names give an empty string, which SetupSkeletonMapping takes as no bone.
    const size_t length = bodyName ? std::strlen(bodyName) : 0;
    if (length < 2 || bodyName[1] != '_')
        return String();
    std::string bone(bodyName + 2);
    const size_t n = bone.size();
    // A tail of "_n" and two digits is cut off, so "a_Spine_n01" also gives "Spine" and several
    // bodies can follow one bone. The length of 5 leaves at least one character, so "_n01" alone
    // stays whole. The cast keeps isdigit away from negative values.
    if (n >= 5 && bone[n - 4] == '_' && bone[n - 3] == 'n' && std::isdigit(static_cast<unsigned char>(bone[n - 2])) &&
        std::isdigit(static_cast<unsigned char>(bone[n - 1])))
        bone.resize(n - 4);
    return String(bone.c_str());
}

void CPhysicsAnimationData::SetupSkeletonMapping(CPhysicsSystem& system)
{
    // The mapping is indexed by the object's number in the system and holds a bone index or
    // NO_BONE. It is filled to full length before the skeleton is looked at, so its size matches
    // the object count even without one, and DeserializeState compares saved sizes with that.
    m_mapping.Clear();
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
        m_mapping.PushBack(NO_BONE);
    const hkaSkeleton* skeleton = m_skeleton->GetHavokSkeleton();
    if (!skeleton)
        return;
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
    {
        const SPhysicsSystemObject& object = system.GetObject(i);
        // Fixed bodies do not move and stay without a bone, as do objects that have no body.
        if (!object.m_object || !object.m_body || IsFixed(object.m_body))
            continue;
        const String bone = BoneNameOfBody(object.m_body->getName());
        if (bone.IsEmpty())
            continue;
        for (int b = 0; b < skeleton->m_bones.getSize(); ++b)
        {
            // The comparison is exact, case included, and the first bone of that name wins.
            if (std::strcmp(skeleton->m_bones[b].m_name.cString(), bone.c_str()) == 0)
            {
                m_mapping[i] = static_cast<uint16_t>(b);
                break;
            }
        }
    }
}

hkpRigidBody* CPhysicsAnimationData::MappedBody(CPhysicsSystem& system, uint32_t i)
{
    // An index past the system's objects gives null, like an object that is gone, so callers need
    // only one test.
    CPhysicsObjectDynamic* object = i < system.GetObjectNum() ? system.GetObject(i).m_object : nullptr;
    return object ? object->GetHavokRigidBody() : nullptr;
}

bool CPhysicsAnimationData::SpawnBlendTree(CMoveAgent* agent, const CScriptObject& definition,
                                           CPhysicsSystemController* controller)
{
    // The definition must name a class with bit 16 or bit 32 set: 16, 32 and 48 are accepted,
    // while 7 or a missing class gives 0 and ends here before any tree is made.
    const int treeClass = definition.IsTable() && definition.Exist("Class") ? definition.GetInt("Class") : 0;
    if ((treeClass & (16 | 32)) == 0)
        return false;
    m_blendTree = GBlendTreeFactory.CreateBlendTree(agent, m_skeleton, definition);
    if (!m_blendTree)
        return false;
    // A tree of another type is kept as well; it just gets no controller.
    if (auto* animated = dynamic_cast<CAnimatedSystemBlendTreeController*>(m_blendTree))
        animated->SetPhysicsSystemController(controller);
    // Asked once and remembered, so Update tests a flag each frame.
    m_blendTreeUpdateable = m_blendTree->IsUpdateable();
    return true;
}

// --- World ---

void CPhysicsAnimationData::Attach(CWorld* world)
{
    if (!world)
        return;
    // Made attached, and attached again with its controller: a second
    // attach would give the root a new transform and lose its pose.
    if (!m_rootEntity->IsAttached())
    {
        m_rootEntity->Attach(world);
        // A new transform: the pose it had when detached.
        if (m_rootPoseKept)
            m_rootEntity->SetLocalTransform(m_rootPosition, m_rootRotation);
    }
    // The skeleton hangs on the root's transform, so the root has to be attached first for its id
    // to be valid.
    m_skeleton->Attach(world, m_rootEntity->m_transformId);
}

void CPhysicsAnimationData::Detach(CWorld* world)
{
    // The reverse of Attach: the skeleton lets go of the root's transform before the root loses
    // it.
    m_skeleton->Detach(world);
    if (m_rootEntity->IsAttached())
    {
        // The transform goes with the detach; the system's pose must not.
        m_rootEntity->GetLocalTransform(m_rootPosition, m_rootRotation);
        m_rootPoseKept = true;
        m_rootEntity->Detach(world);
    }
}

void CPhysicsAnimationData::TickPose(float seconds)
{
    // The order matters: time moves on, the pose is sampled at the new time, the constraints
    // change that pose, and the attachments follow the final result. Updating them earlier would
    // leave them on an unconstrained pose.
    m_skeleton->Tick(seconds);
    m_skeleton->Sample(nullptr, false);
    m_skeleton->ApplyConstraints();
    m_skeleton->UpdateAttachments();
}

void CPhysicsAnimationData::InitializePose(CPhysicsSystem& system)
{
    // The tick is too short to move the animation visibly but produces a pose, and the bodies are
    // then set to it directly instead of being driven there over a step.
    TickPose(FirstTick);
    MoveObjects<true>(system);
}

// --- Frame ---

void CPhysicsAnimationData::Update(CPhysicsSystem& system)
{
    // Stopping takes a single update: the mapped bodies go back to ordinary settings, the state
    // becomes STATE_STOPPED, and later updates return at once until the animation is enabled
    // again.
    if (m_state == STATE_STOPPING)
    {
        if (m_blendTree && m_blendTreeUpdateable)
            m_blendTree->Update();
        m_skeleton->Tick(0.0f);
        for (uint32_t i = 0; i < m_mapping.Count(); ++i)
        {
            if (m_mapping[i] == NO_BONE)
                continue;
            hkpRigidBody* body = MappedBody(system, i);
            if (!body)
                continue;
            if (m_dynamic)
            {
                // Dynamic bodies keep their current velocity and get gravity back, so they carry
                // on from the animated motion.
                Release(body);
                continue;
            }
            if (!AttachedEntity(system.GetObject(i).m_object))
                continue;
            body->setMaxLinearVelocity(50.0f);
            body->setMaxAngularVelocity(10.0f);
            body->setQualityType(HK_COLLIDABLE_QUALITY_DEBRIS);
            // Bodies not driven as dynamic are brought to rest, because a keyframed body would
            // otherwise go on moving at the last velocity the drive gave it.
            StopBody(body);
        }
        m_state = STATE_STOPPED;
        return;
    }
    if (m_state != STATE_ANIMATING)
        return;
    // The tree is updated even in frames without simulated time; the pose and the bodies are not.
    if (m_blendTree && m_blendTreeUpdateable)
        m_blendTree->Update();
    const float simulated = GPhysicsWorld->m_simulatedTime;
    // Without simulated time the skeleton is not ticked either, so the animation cannot run ahead
    // of the bodies.
    if (!(simulated > 0.0f))
        return;
    // During the warm-up the animation advances by a thousandth of the step: 0.02 simulated
    // seconds move it by 0.00002. The bodies are still driven with the full step's inverse.
    TickPose(GWorld->m_loadGameWarmup ? simulated * 0.001f : simulated);
    MoveObjects<false>(system);
}

// With Place the bodies are put at their bones' world transforms; without it they get velocities
// that take them there within the step. Either way the part entities' transforms are then set from
// the same pose, so what is drawn follows the bones and not the simulated result.
template <bool Place>
void CPhysicsAnimationData::MoveObjects(CPhysicsSystem& system)
{
    float invSimulated = 0.0f;
    if constexpr (!Place)
    {
        invSimulated = GPhysicsWorld->m_invSimulatedTime;
        // A zero inverse stands for no simulated time, when no velocity could reach the target.
        if (invSimulated == 0.0f)
            return;
    }
    const int rootId = m_rootEntity->m_transformId;
    // A negative id means the root has no transform, so there is no frame to place the pose in.
    if (rootId < 0)
        return;
    Vec3 localPosition;
    Quaternion localRotation;
    m_rootEntity->GetLocalTransform(localPosition, localRotation);
    // The root's world matrix and rotation are read just below, so they are brought up to date
    // first.
    GTransformManager->UpdateResursive(rootId);
    const hkQsTransformf rootLocal = ToKit(localPosition, localRotation);
    const hkQsTransformf rootWorld =
        ToKit(GTransformManager->GetWorldMatrix(rootId).GetTranslation(), GTransformManager->GetWorldRotation(rootId));
    const hkaPose* pose = m_skeleton->GetPose();
    if (!pose)
        return;
    const hkArray<hkQsTransformf>& model = pose->getSyncedPoseModelSpace();

    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
    {
        const uint16_t bone = m_mapping[i];
        if (bone == NO_BONE)
            continue;
        CPhysicsObjectDynamic* object = i < system.GetObjectNum() ? system.GetObject(i).m_object : nullptr;
        if (!object)
        {
            // An object that is gone loses its mapping for good. One whose entity is merely out of
            // the world is only skipped below and is driven again once the entity is back.
            m_mapping[i] = NO_BONE;
            continue;
        }
        CEntity* entity = AttachedEntity(object);
        hkpRigidBody* body = object->GetHavokRigidBody();
        if (!entity || !body || bone >= model.getSize())
            continue;

        hkQsTransformf target;
        target.setMul(rootWorld, model[bone]);
        // Multiplying rotations lets rounding errors creep in, and the kit expects a unit
        // quaternion.
        target.m_rotation.normalize();
        if constexpr (Place)
            body->setPositionAndRotation(target.m_translation, target.m_rotation);
        else
            ApplyKeyFrame(target.m_translation, target.m_rotation, invSimulated, body, m_raiseSpeedLimits);

        // The body was moved in world space, but the entity needs a local transform, so the bone
        // is taken through the root's local transform instead. The object's inverse initial
        // transform then applies on the bone's side: with translations only, a bone at 3 and an
        // inverse of -2 put the entity at 1.
        hkQsTransformf local;
        local.setMul(rootLocal, model[bone]);
        hkTransformf localNoScale, frame;
        local.copyToTransformNoScale(localNoScale);
        frame.setMul(localNoScale, object->GetInvInitialTransform());
        hkQuaternionf frameRotation;
        frameRotation.set(frame.getRotation());
        frameRotation.normalize();
        const int id = entity->m_transformId;
        GTransformManager->SetLocalPosition(id, HavokVectorToVec3(frame.getTranslation()));
        GTransformManager->SetLocalRotation(id, HavokQuaternionToQuaternion(frameRotation));
        // The setters change local values only; the invalidation makes the entity's world
        // transform and those below it be worked out again.
        GTransformManager->InvalidateRecursiveMT(id);
    }
}

template void CPhysicsAnimationData::MoveObjects<false>(CPhysicsSystem& system);
template void CPhysicsAnimationData::MoveObjects<true>(CPhysicsSystem& system);

void CPhysicsAnimationData::ApplyKeyFrame(const hkVector4f& position, const hkQuaternionf& rotation, float invDeltaTime,
                                          hkpRigidBody* body, bool raiseLimits)
{
    hkVector4f centre, linear;
    // A body's linear velocity is that of its centre of mass, so the target origin is first turned
    // into a target centre. With the centre 0.05 away and an inverse step of 60, the speed is 3.
    // Using the origin would miss the target whenever the body turns about an off-centre mass.
    centre.setRotatedDir(rotation, body->getCenterOfMassLocal());
    centre.setAdd(centre, position);
    linear.setSub(centre, body->getCenterOfMassInWorld());
    linear.setMul(linear, invDeltaTime);
    linear(3) = 0.0f;

    hkQuaternionf current = body->getRotation(), inverse, turn;
    inverse.setInverse(current);
    // The turn that leads from the current rotation to the target, expressed in world space as the
    // angular velocity needs it.
    turn.setMul(rotation, inverse);
    turn.normalize();
    hkVector4f angular(0.0f, 0.0f, 0.0f);
    hkVector4f axis = turn.getImag();
    // The imaginary part is the axis times the sine of half the angle. Close to zero it gives no
    // usable direction, and the angular velocity stays zero.
    if (axis.length3() > 1e-6f && axis.normalize3() == HK_SUCCESS)
    {
        const float w = turn.getReal();
        // A quaternion and its negative are the same rotation, so the absolute value picks the
        // shorter way round and the axis is flipped to match. For w = -0.5 this gives 120 degrees
        // about the reversed axis instead of 240. The minimum keeps rounding above 1 from making
        // acos return NaN.
        const float angle = 2.0f * std::acos(std::fmin(std::fabs(w), 1.0f));
        if (w < 0.0f)
            axis.setMul(axis, -1.0f);
        angular.setMul(axis, angle * invDeltaTime);
        angular(3) = 0.0f;
    }

    if (raiseLimits)
    {
        // Havok cuts velocities off at the body's limits, so a fast animation would fall behind.
        // The limits are only ever raised here; Release or the stopping update sets them back.
        const float linearSpeed = linear.length3(), angularSpeed = angular.length3();
        if (linearSpeed > body->getMaxLinearVelocity())
            body->setMaxLinearVelocity(linearSpeed);
        if (angularSpeed > body->getMaxAngularVelocity())
            body->setMaxAngularVelocity(angularSpeed);
    }
    // A sleeping body would not be moved by the step.
    body->activate();
    body->setLinearVelocity(linear);
    body->activate();
    body->setAngularVelocity(angular);
}

// --- Switching ---

void CPhysicsAnimationData::EnableAnimation(bool on, CPhysicsSystem& system)
{
    if (!on)
    {
        // Switching off is only a request: the bodies are handed back by the next Update. From any
        // other state it has no effect.
        if (m_state == STATE_ANIMATING)
            m_state = STATE_STOPPING;
        return;
    }
    // Bodies are prepared only when starting from a standstill. While the stop is still pending
    // they have not been released yet and keep their driven settings.
    if (m_dynamic && m_state != STATE_ANIMATING && m_state != STATE_STOPPING)
        DynamicAnimationPrepare(system);
    m_state = STATE_ANIMATING;
}

void CPhysicsAnimationData::EnableDynamicAnimation(bool dynamic, CPhysicsSystem& system)
{
    if (dynamic == m_dynamic)
        return;
    // Without a running animation only the flag changes, and EnableAnimation prepares the bodies
    // at the next start if it is set.
    if (m_state == STATE_ANIMATING)
        DynamicAnimationPrepare(system);
    m_dynamic = dynamic;
}

void CPhysicsAnimationData::DynamicAnimationPrepare(CPhysicsSystem& system)
{
    // Only mapped bodies are touched; entries with NO_BONE may belong to bodies that ordinary
    // physics already moves.
    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
        if (hkpRigidBody* body = m_mapping[i] != NO_BONE ? MappedBody(system, i) : nullptr)
            MakeDynamicWithoutGravity(body);
}

void CPhysicsAnimationData::DynamicAnimationCleanup(CPhysicsSystem& system)
{
    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
        if (hkpRigidBody* body = m_mapping[i] != NO_BONE ? MappedBody(system, i) : nullptr)
            Release(body);
}

void CPhysicsAnimationData::DynamicAnimationBreak(CPhysicsSystem& system)
{
    // The release finds its bodies through the mapping, so it has to come before the mapping is
    // cleared. Afterwards nothing is driven any more, even though the state does not change.
    DynamicAnimationCleanup(system);
    for (uint16_t& bone : m_mapping)
        bone = NO_BONE;
}

void CPhysicsAnimationData::DisableAnimationOnEntity(int entityId, CPhysicsSystem& system)
{
    CEntity* entity = GWorld->GetEntity(entityId);
    // Both type flags must be set and no others, which is what makes the cast to a static mesh
    // entity below valid.
    if (!entity || entity->m_type != (CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH))
        return;
    CPhysicsObject* physics = static_cast<CEntityStaticMesh*>(entity)->GetPhysicsObject();
    CPhysicsObjectDynamic* object = physics ? physics->AsDynamic() : nullptr;
    // Only a part of this system: another system's index would name some
    // other body here.
    if (!object || object->GetPhysicsSystem() != &system || object->GetObjectIndex() >= m_mapping.Count())
        return;
    hkpRigidBody* body = object->GetHavokRigidBody();
    if (!body)
        return;
    body->setGravityFactor(1.0f);
    body->setMaxLinearVelocity(50.0f);
    body->setMaxAngularVelocity(10.0f);
    // The body may be keyframed, and such a body ignores gravity and contacts, so unlike in
    // Release the motion type is changed too.
    body->setMotionType(hkpMotion::MOTION_DYNAMIC, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                        HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    body->setQualityType(HK_COLLIDABLE_QUALITY_DEBRIS);
    // With the entry cleared the drive, the stopping update and the saved mapping all leave this
    // body out.
    m_mapping[object->GetObjectIndex()] = NO_BONE;
}

void CPhysicsAnimationData::DebugStopPhysic(CPhysicsSystem& system)
{
    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
    {
        hkpRigidBody* body = m_mapping[i] != NO_BONE ? MappedBody(system, i) : nullptr;
        if (!body || !AttachedEntity(system.GetObject(i).m_object))
            continue;
        // Only moving bodies are written to, so those at rest are not woken. The animation's state
        // is untouched, and the next update with simulated time drives the bodies again.
        if (body->getLinearVelocity().lengthSquared3() != 0.0f)
        {
            body->activate();
            body->setLinearVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
        }
        if (body->getAngularVelocity().lengthSquared3() != 0.0f)
        {
            body->activate();
            body->setAngularVelocity(hkVector4f(0.0f, 0.0f, 0.0f));
        }
    }
}

// --- Saved state ---

CScriptObject CPhysicsAnimationData::SerializeState(CPhysicsSystem& system, int agentId)
{
    CScriptObject table = CScriptObject::CreateTable();
    CScriptObject mapping = CScriptObject::CreateArray(int(m_mapping.Count()));
    // Bodies without a bone are saved with the value NO_BONE, which DeserializeState accepts
    // besides real bone indices.
    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
        mapping.Set(int(i), int(m_mapping[i]));
    table.SetValue("Mapping", mapping);
    CScriptObject pinned = CScriptObject::CreateArray(int(system.GetObjectNum()));
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
    {
        const hkpRigidBody* body = MappedBody(system, i);
        // Fixed bodies are saved as held too, but loading skips them and they stay fixed.
        const bool held = body && (body->getMotionType() == hkpMotion::MOTION_KEYFRAMED || IsFixed(body));
        pinned.Set(int(i), held);
    }
    table.SetValue("Pinned", pinned);
    // The skeleton's state does not go into the table but to the binary serializer under the
    // agent's id, so loading has to use the same id.
    GSaveSystem.GetBinarySerializer()->AddToSerialization(unsigned(agentId), m_skeleton);
    return table;
}

bool CPhysicsAnimationData::DeserializeState(CPhysicsSystem& system, int agentId, const CScriptObject& table)
{
    // Saved data: a bone the skeleton lacks would be read past its pose.
    const CScriptObject mapping =
        table.IsTable() && table.Exist("Mapping") ? table.GetSubElement("Mapping") : CScriptObject();
    const CScriptObject pinned =
        table.IsTable() && table.Exist("Pinned") ? table.GetSubElement("Pinned") : CScriptObject();
    // The whole table is checked before anything is changed, so a refused one leaves the mapping
    // and the bodies as they were. Both arrays must match the current object count, since their
    // indices are object numbers.
    bool sound = mapping.IsArray() && pinned.IsArray() && mapping.GetSize() == int(m_mapping.Count()) &&
                 pinned.GetSize() == int(system.GetObjectNum());
    for (int i = 0; sound && i < mapping.GetSize(); ++i)
    {
        const CScriptObject entry = mapping.GetSubElement(i);
        const int bone = entry.GetInt();
        // NO_BONE is allowed by name because it is not an index into the skeleton's bones.
        sound = entry.GetType() == CScriptObject::TYPE_INTEGER &&
                ((bone >= 0 && bone < m_skeleton->GetBoneCount()) || bone == NO_BONE);
    }
    for (int i = 0; sound && i < pinned.GetSize(); ++i)
        sound = pinned.GetSubElement(i).GetType() == CScriptObject::TYPE_BOOL;
    if (!sound)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "CPhysicsAnimationData::DeserializeState: damaged animation state of agent %d refused\n",
                          agentId);
        return false;
    }

    for (uint32_t i = 0; i < m_mapping.Count(); ++i)
        m_mapping[i] = static_cast<uint16_t>(mapping.GetInt(int(i)));
    for (uint32_t j = 0; j < system.GetObjectNum(); ++j)
    {
        hkpRigidBody* body = MappedBody(system, j);
        if (!body || IsFixed(body))
            continue;
        if (pinned.GetBool(int(j)))
        {
            body->setMotionType(hkpMotion::MOTION_KEYFRAMED, HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE,
                                HK_UPDATE_FILTER_ON_ENTITY_DISABLE_ENTITY_ENTITY_COLLISIONS_ONLY);
            // A keyframed body keeps moving at whatever velocity it has, so a held one must also
            // be brought to rest.
            StopBody(body);
        }
        else
            body->setMotionType(hkpMotion::MOTION_DYNAMIC, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                                HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
    }
    const BinarySerialization::CBinaryDeserializer* deserializer = GSaveSystem.GetBinaryDeserializer();
    if (!deserializer)
        return false;
    deserializer->DeserializeState(unsigned(agentId), m_skeleton);
    // This follows the skeleton's restored state and the restored mapping, so the bodies are
    // placed on the loaded pose.
    InitializePose(system);
    return true;
}

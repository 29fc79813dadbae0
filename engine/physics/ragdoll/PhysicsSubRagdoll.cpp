// The sub-ragdoll's types, creation and destruction, its bodies in the
// physics world, penetration control and the resource's body values.
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdollBones.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollControllers.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitWorld.h"

#include <utility>

namespace
{
using namespace RagdollBones;

// Keyframed bodies follow the controller at any speed.
constexpr float KeyframedMaxVelocity = 1000000.0f;

// The controller's entry for bodies that carry a linked ragdoll: stiff.
hkaKeyFrameHierarchyUtility::ControlData StiffControlData()
{
    // SetType pushes this behind the entry the controller is built with, which makes it palette
    // entry 1, the number ReinitializeRbControllerDataPalette writes.
    hkaKeyFrameHierarchyUtility::ControlData data;
    data.m_hierarchyGain = 0.17f;
    data.m_velocityDamping = 0.0f;
    data.m_accelerationGain = 1.0f;
    data.m_velocityGain = 0.9f;
    data.m_positionGain = 0.5f;
    data.m_positionMaxLinearVelocity = 100.0f;
    data.m_positionMaxAngularVelocity = 100.0f;
    data.m_snapGain = 0.9f;
    data.m_snapMaxLinearVelocity = 100.0f;
    data.m_snapMaxAngularVelocity = 100.0f;
    data.m_snapMaxLinearDistance = 1.0f;
    data.m_snapMaxAngularDistance = 1.0f;
    return data;
}

// The world has to exist when this is called; the filter may be null, which the callers test for.
CPhysicsCollisionFilter* WorldFilter() { return GPhysicsWorld->m_collisionFilter; }
} // namespace

CPhysicsSubRagdoll::CPhysicsSubRagdoll(CPhysicsRagdoll* ragdoll)
    : m_ragdoll(ragdoll)
{
}

// The controllers work on the instance, so they go before its reference is dropped.
CPhysicsSubRagdoll::~CPhysicsSubRagdoll()
{
    ReleasePoseAndControllers();
    if (m_ragdollInstance)
        m_ragdollInstance->removeReference();
}

// The assignment frees whatever the members hold, so they must already be null through their
// default initializers.
CPhysicsSubRagdoll::CPhysicsSubRagdoll(CPhysicsSubRagdoll&& other) noexcept
    : m_ragdoll(other.m_ragdoll)
{
    *this = std::move(other);
}

// Owned pointers are exchanged for null, which leaves one owner for each, and the source becomes
// an unset piece without an instance. Its destructor then has nothing to free.
CPhysicsSubRagdoll& CPhysicsSubRagdoll::operator=(CPhysicsSubRagdoll&& other) noexcept
{
    // Moving onto itself would delete the very pose and controllers that are to be kept.
    if (this == &other)
        return *this;
    ReleasePoseAndControllers();
    if (m_ragdollInstance)
        m_ragdollInstance->removeReference();
    m_ragdoll = other.m_ragdoll;
    m_skinnedMesh = other.m_skinnedMesh;
    m_attachmentMask = other.m_attachmentMask;
    m_pinnedBone = other.m_pinnedBone;
    m_slowMotionB = other.m_slowMotionB;
    m_slowMotionA = other.m_slowMotionA;
    m_massMultiplier = other.m_massMultiplier;
    m_ragdollInstance = std::exchange(other.m_ragdollInstance, nullptr);
    m_rbController = std::exchange(other.m_rbController, nullptr);
    m_pose = std::exchange(other.m_pose, nullptr);
    m_worldTransform = other.m_worldTransform;
    m_penetrationController = std::exchange(other.m_penetrationController, nullptr);
    m_type = std::exchange(other.m_type, uint8_t(ST_UNSET));
    m_poseValid = std::exchange(other.m_poseValid, uint8_t(0));
    m_penetrationCountdown = std::exchange(other.m_penetrationCountdown, int8_t(0));
    return *this;
}

// Sets each pointer to null after deleting it, so a second call, such as the destructor's after
// Destroy, does nothing.
void CPhysicsSubRagdoll::ReleasePoseAndControllers()
{
    delete m_penetrationController;
    m_penetrationController = nullptr;
    delete m_rbController;
    m_rbController = nullptr;
    delete m_pose;
    m_pose = nullptr;
}

// --- Types ---

void CPhysicsSubRagdoll::Create(const CSubRagdollInfo& info, EType type)
{
    m_attachmentMask = info.m_attachmentMask;
    m_pinnedBone = info.m_pinnedBone;
    m_slowMotionA = info.m_slowMotionA;
    m_slowMotionB = info.m_slowMotionB;
    m_massMultiplier = info.m_massMultiplier;
    // The new reference is taken before the old one is dropped, so passing the instance the piece
    // already holds can't destroy it in between.
    if (info.m_ragdollInstance)
        info.m_ragdollInstance->addReference();
    if (m_ragdollInstance)
        m_ragdollInstance->removeReference();
    m_ragdollInstance = info.m_ragdollInstance;

    delete m_pose;
    // The pose in info must belong to another piece, since this piece's own has just been deleted.
    m_pose = new hkaPose(m_ragdoll->GetRagdollSkeleton());
    m_poseValid = 0;
    // The pose counts as valid only if there was one to copy and the copy succeeded.
    if (info.m_pose && m_pose->setPoseModelSpace(info.m_pose->getSyncedPoseModelSpace()) == HK_SUCCESS)
        m_poseValid = 1;

    m_worldTransform = info.m_worldTransform;
    // SetType reads the instance, mask, pinned bone and slow motion values, so all of them are
    // stored before it runs.
    SetType(type);
    SetSkinnedMesh(info.m_skinnedMesh);
}

// Bone 0 of a linked ragdoll stands for the bone of the parent ragdoll it hangs on, so this piece
// leaves its motion and filter alone.
int CPhysicsSubRagdoll::FirstOwnBone() const { return m_ragdoll->GetLinkType() != 0 ? 1 : 0; }

// The word packs one 5-bit layer per type, with type n starting at bit 5 * n. For 0x2C41, field 0
// gives 1, field 1 gives 2 and field 2 gives 11.
uint32_t CPhysicsSubRagdoll::GetLayerOfBone(int bone, EType type) const
{
    uint16_t word = m_ragdoll->GetLayerWord(bone);
    // For a linked ragdoll, bone 0 takes its layer from the parent ragdoll's link bone.
    if (bone == 0 && m_ragdoll->GetLinkType() != 0 && m_ragdoll->GetParentRagdoll())
        word = m_ragdoll->GetParentRagdoll()->GetLayerWord(m_ragdoll->GetLinkBone());
    // Unset pieces move and collide as free ones.
    const unsigned field = type == ST_UNSET ? unsigned(ST_RAGDOLL) : unsigned(type);
    return (word >> (5 * field)) & 31u;
}

// Null both for a bone without a record and for a record that holds no body at the moment.
hkpRigidBody* CPhysicsSubRagdoll::GetAttachmentBody(int bone) const
{
    const CPhysicsRagdoll::SAttachment* record = m_ragdoll->GetAttachmentRecord(bone);
    return record ? record->m_body : nullptr;
}

// Without a collision filter the word is simply stored on the body. SetType passes disableOnly as
// true for keyframed bodies and false for all other types.
void CPhysicsSubRagdoll::SetBodyFilter(hkpRigidBody* body, uint32_t word, bool disableOnly, EType oldType) const
{
    CPhysicsCollisionFilter* filter = WorldFilter();
    if (!filter)
    {
        body->setCollisionFilterInfo(word);
        return;
    }
    // A body that was unset may hold stale pairs under an unchanged word.
    if (!filter->SetFilter(body, word, disableOnly) && oldType == ST_UNSET && body->getWorld())
    {
        body->getWorld()->updateCollisionFilterOnEntity(body, HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                                        HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
    }
}

// Applies the type to the bodies even if it hasn't changed, which SetPhysics relies on to set up
// the bodies of a new instance. Without an instance the type is just recorded. Types other than
// ST_KEYFRAMED share the second half and differ there in their layer.
void CPhysicsSubRagdoll::SetType(EType type)
{
    const EType oldType = GetType();
    delete m_rbController;
    m_rbController = nullptr;
    // The motors are stopped while the old type is still known, as m_type is overwritten next.
    if (oldType == ST_POWERED && m_ragdollInstance)
        hkaRagdollPoweredConstraintController::stopMotors(m_ragdollInstance);
    m_type = type;
    if (!m_ragdollInstance)
        return;

    const int bones = m_ragdollInstance->getNumBones();
    if (type == ST_KEYFRAMED)
    {
        m_rbController = new hkaRagdollRigidBodyController(m_ragdollInstance);
        m_rbController->m_controlDataPalette.pushBack(StiffControlData());
        ReinitializeRbControllerDataPalette();
        const float linearScale = VPhysicsRagdollLinearDampingMultiplier.GetFloat();
        const float angularScale = VPhysicsRagdollAngularDampingMultiplier.GetFloat();
        for (int bone = FirstOwnBone(); bone < bones; ++bone)
        {
            hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(bone);
            if (!body)
                continue;
            CSlowMotionInfo values;
            if (GetResourceBodyValues(bone, values))
            {
                // The values are read afresh from the resource on each call, so the multipliers
                // don't build up. A resource damping of 0.1 with a multiplier of 2 gives 0.2
                // however often the type is set.
                values.m_linearDamping *= linearScale;
                values.m_angularDamping *= angularScale;
                CPhysicsWorld::ClearSlowMotion(body, values);
            }
            CPhysicsWorld::SetKeyframedMotion(body);
            // Set after the resource values, which carry velocity limits of their own.
            body->setMaxLinearVelocity(KeyframedMaxVelocity);
            body->setMaxAngularVelocity(KeyframedMaxVelocity);
            const uint32_t word = CPhysicsCollisionFilter::UpdateHavokLayer(body->getCollisionFilterInfo(),
                                                                            GetLayerOfBone(bone, ST_KEYFRAMED));
            SetBodyFilter(body, word, true, oldType);
        }
        DisablePenetrationControl();
        return;
    }

    for (int bone = FirstOwnBone(); bone < bones; ++bone)
    {
        hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(bone);
        // A pinned body keeps its present motion and filter word.
        if (!body || bone == m_pinnedBone)
            continue;
        CSlowMotionInfo values;
        const bool known = GetResourceBodyValues(bone, values);
        CPhysicsWorld::SetRagdollMotion(body);
        // A bone without a body in the resource still gets ragdoll motion, but there are no base
        // values to slow down.
        if (known)
            CPhysicsWorld::SetSlowMotion(body, m_slowMotionA, m_slowMotionB, values);
        const uint32_t word =
            CPhysicsCollisionFilter::UpdateHavokLayer(body->getCollisionFilterInfo(), GetLayerOfBone(bone, type));
        SetBodyFilter(body, word, false, oldType);
    }
    // A piece without joints has nothing to hold its bodies together, so it isn't watched.
    if (m_ragdollInstance->getConstraintArray().getSize() > 0)
        EnablePenetrationControl();
    else
        DisablePenetrationControl();
}

// Gives each body its palette entry: 1, the stiff one, for a body that carries a linked ragdoll,
// and 0 for the rest. With four bodies and a child on body 2 the map is {0, 0, 1, 0}.
void CPhysicsSubRagdoll::ReinitializeRbControllerDataPalette()
{
    if (!m_rbController || !m_ragdollInstance)
        return;
    hkArray<int>& map = m_rbController->m_bodyIndexToPaletteIndex;
    // Cleared ahead of the early return, so no old entries remain once the last linked ragdoll is
    // gone.
    map.clear();
    const TDynArray<CPhysicsRagdoll*>& linked = m_ragdoll->GetLinkedRagdolls();
    if (linked.Count() == 0)
        return;
    const hkArray<hkpRigidBody*>& bodies = m_ragdollInstance->getRigidBodyArray();
    map.setSize(bodies.getSize(), 0);
    const hkaRagdollInstance* complete = m_ragdoll->GetCompleteInstance();
    for (const CPhysicsRagdoll* child : linked)
    {
        const int bone = child->GetLinkBone();
        hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(bone);
        // The body must be the complete instance's own. A copy made by a split answers to the same
        // bone but isn't that body, so it keeps entry 0.
        if (body && complete && body == complete->getRigidBodyOfBone(bone))
            map[bodies.indexOf(body)] = 1;
    }
}

// Empties the slot for reuse but doesn't take the bodies out of the world. DetachFromPhysicsWorld
// returns early without an instance, so it has to be called before this.
void CPhysicsSubRagdoll::Destroy()
{
    DisablePenetrationControl();
    // Needs both the instance and the old type, which are cleared further down.
    if (GetType() == ST_POWERED && m_ragdollInstance)
        hkaRagdollPoweredConstraintController::stopMotors(m_ragdollInstance);
    ReleasePoseAndControllers();
    m_type = ST_UNSET;
    m_poseValid = 0;
    if (m_ragdollInstance)
        m_ragdollInstance->removeReference();
    m_ragdollInstance = nullptr;
}

// Swaps the bodies under a living piece, as both splits do for the part that stays. Type, slow
// motion and mesh owner are applied again, since the new instance may hold bodies that haven't had
// them. The pose is kept.
void CPhysicsSubRagdoll::SetPhysics(hkaRagdollInstance* instance, int attachmentMask, int pinnedBone)
{
    // Referenced before the old instance is released, in case both are the same.
    if (instance)
        instance->addReference();
    if (m_ragdollInstance)
        m_ragdollInstance->removeReference();
    m_ragdollInstance = instance;
    m_attachmentMask = uint32_t(attachmentMask);
    m_pinnedBone = pinnedBone;
    SetType(GetType());
    SetSkinnedMesh(m_skinnedMesh);
    // EnablePenetrationControl doesn't rebuild a controller that exists, so one from before the
    // swap has to read the new instance itself.
    if (m_penetrationController)
    {
        m_penetrationController->InitRagdollInfo();
        m_penetrationController->DetectPenetration(true);
        m_penetrationCountdown = 2;
    }
}

// Remembers the mesh even without an instance, then writes its entity as owner into the info of
// the piece's bodies and of the attachments in its mask.
void CPhysicsSubRagdoll::SetSkinnedMesh(CEntitySkinnedMesh* mesh)
{
    m_skinnedMesh = mesh;
    if (!m_ragdollInstance)
        return;
    const int bones = m_ragdollInstance->getNumBones();
    for (int bone = 0; bone < bones; ++bone)
    {
        if (hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(bone))
            SetSkinnedMesh(body);
        // The range test comes first, as a shift by the width of the mask or more is undefined. A
        // mask of 0x14 selects bones 2 and 4.
        if (bone < CPhysicsRagdoll::MASK_BONES && (m_attachmentMask >> bone & 1u))
        {
            if (hkpRigidBody* attachment = GetAttachmentBody(bone))
                SetSkinnedMesh(attachment);
        }
    }
}

void CPhysicsSubRagdoll::SetSkinnedMesh(hkpRigidBody* body)
{
    // Bodies without entity info are skipped, as there is nowhere to store the owner.
    if (CPhysicsEntityInfo* info = body ? CPhysicsEntityInfo::FromWorldObject(body) : nullptr)
        info->m_owner = GetPhysicsRagdollHost().GetEntity(m_skinnedMesh);
}

// --- World ---

void CPhysicsSubRagdoll::AttachToPhysicsWorld(CPhysicsWorld* world)
{
    if (!m_ragdollInstance || !world)
        return;
    hkArray<hkpEntity*> bodies;
    for (hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
        bodies.pushBack(body);
    // The bodies go in as one batch before any joint, since a joint needs both its bodies in the
    // world.
    world->AddEntityBatch(bodies.begin(), bodies.getSize());
    for (hkpConstraintInstance* constraint : m_ragdollInstance->getConstraintArray())
        world->AddConstraint(constraint);
    // Attachments come last because their joints hang on bodies added just above.
    if (m_attachmentMask != 0)
        m_ragdoll->AttachAttachments(world, m_attachmentMask);
    if (GetType() != ST_KEYFRAMED)
        EnablePenetrationControl();
}

// Undoes AttachToPhysicsWorld in reverse order: attachments, joints, then bodies, so no joint is
// left on a body that has gone. Penetration control ends even if there is no instance or world.
void CPhysicsSubRagdoll::DetachFromPhysicsWorld(CPhysicsWorld* world)
{
    DisablePenetrationControl();
    if (!m_ragdollInstance || !world)
        return;
    if (m_attachmentMask != 0)
        m_ragdoll->DetachAttachments(world, m_attachmentMask);
    for (hkpConstraintInstance* constraint : m_ragdollInstance->getConstraintArray())
        world->RemoveConstraint(constraint);
    hkArray<hkpEntity*> bodies;
    for (hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
        bodies.pushBack(body);
    world->RemoveEntityBatch(bodies.begin(), bodies.getSize());
}

// One body in the world is enough, whether the piece's own or an attachment in its mask.
bool CPhysicsSubRagdoll::IsAttachedToPhysicsWorld() const
{
    if (!m_ragdollInstance)
        return false;
    for (hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
    {
        if (GPhysicsWorld->IsAddedToWorld(body))
            return true;
    }
    for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES; ++bone)
    {
        hkpRigidBody* body = (m_attachmentMask >> bone & 1u) ? GetAttachmentBody(bone) : nullptr;
        if (body && GPhysicsWorld->IsAddedToWorld(body))
            return true;
    }
    return false;
}

// True as soon as one body is awake, so a piece counts as resting when its own bodies and its
// attachments all sleep.
bool CPhysicsSubRagdoll::IsActive() const
{
    if (!m_ragdollInstance)
        return false;
    for (const hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
    {
        if (body->isActive())
            return true;
    }
    for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES; ++bone)
    {
        const hkpRigidBody* body = (m_attachmentMask >> bone & 1u) ? GetAttachmentBody(bone) : nullptr;
        if (body && body->isActive())
            return true;
    }
    return false;
}

// --- Penetration control ---

bool CPhysicsSubRagdoll::EnablePenetrationControl()
{
    // True is returned only when a controller was made by this call. A single bone without
    // attachments is refused.
    if (!m_ragdollInstance || (m_ragdollInstance->getNumBones() <= 1 && m_attachmentMask == 0))
        return false;
    // The countdown starts again even if a controller is already there.
    m_penetrationCountdown = 2;
    if (m_penetrationController)
        return false;
    m_penetrationController = new CPhysicsRagdollPenetrationController(m_ragdoll, m_ragdoll->GetSubRagdollId(this));
    // Ragdolls hanging on a watched bone are watched as well.
    const uint32_t watched = m_penetrationController->GetWatchedBones();
    // The call goes on down the chain, as piece 0 of the child does the same for its own linked
    // ragdolls. The controller is stored before this loop, so a call that came back to this piece
    // would stop at the test above.
    for (CPhysicsRagdoll* child : m_ragdoll->GetLinkedRagdolls())
    {
        const int bone = child->GetLinkBone();
        // A link bone outside the mask gives no bit, and its child is passed over instead of
        // shifting by a bad amount.
        const uint32_t bit = bone >= 0 && bone < CPhysicsRagdoll::MASK_BONES ? 1u << bone : 0u;
        // For a bone in the attachment mask this piece holds a copy, the bone itself having been
        // cut off, so its child isn't watched from here.
        if ((watched & bit) && !(m_attachmentMask & bit))
        {
            if (CPhysicsSubRagdoll* piece = child->GetSubRagdoll(0))
                piece->EnablePenetrationControl();
        }
    }
    return true;
}

// Tells whether there was a controller to remove. Linked ragdolls that were enabled along with
// this piece keep theirs.
bool CPhysicsSubRagdoll::DisablePenetrationControl()
{
    const bool had = m_penetrationController != nullptr;
    delete m_penetrationController;
    m_penetrationController = nullptr;
    return had;
}

// May create the controller as a side effect. An existing one answers from the bones it has
// already found; a new one has to run a detection first. A piece that can't have a controller
// counts as not penetrating.
bool CPhysicsSubRagdoll::IsPenetrating()
{
    if (m_penetrationController)
        return m_penetrationController->GetPenetratingBones() != 0;
    return EnablePenetrationControl() && m_penetrationController->DetectPenetration(true);
}

// True if one of the piece's own bodies is driven and moving, or if its layer as a free ragdoll
// collides with the keyframed layer. The layer test uses ST_RAGDOLL whatever the piece's present
// type.
bool CPhysicsSubRagdoll::IsPushedByKeyframed() const
{
    if (!m_ragdollInstance)
        return false;
    const CPhysicsCollisionFilter* filter = WorldFilter();
    const unsigned keyframedLayer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsKeyFramed);
    for (int bone = FirstOwnBone(); bone < m_ragdollInstance->getNumBones(); ++bone)
    {
        const hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(bone);
        if (!body)
            continue;
        // Compared with exactly zero, so the slightest speed of a driven body counts.
        if (IsDriven(body) && body->getLinearVelocity().length3() != 0.0f)
            return true;
        if (filter && filter->isCollisionEnabled(GetLayerOfBone(bone, ST_RAGDOLL), keyframedLayer))
            return true;
    }
    return false;
}

bool CPhysicsSubRagdoll::IsCorruptable() const { return GetType() == ST_KEYFRAMED || IsPushedByKeyframed(); }

// Marks the bones whose bodies here aren't part of the complete instance, such as the copy
// SplitRagdollAtMiddle puts in. A copy at bone 5 sets 0x20.
uint32_t CPhysicsSubRagdoll::GetPhantomBonesMask() const
{
    uint32_t mask = 0;
    if (!m_ragdollInstance)
        return mask;
    const hkaRagdollInstance* complete = m_ragdoll->GetCompleteInstance();
    for (const hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
    {
        // Without a complete instance no body can be matched, so all of them are marked.
        if (complete && complete->getBoneIndexOfRigidBody(body) >= 0)
            continue;
        const int bone = m_ragdollInstance->getBoneIndexOfRigidBody(body);
        // A body that belongs to no bone is reported through the top bit.
        if (bone < 0)
            mask |= 1u << 31;
        else if (bone < CPhysicsRagdoll::MASK_BONES)
            mask |= 1u << bone;
    }
    return mask;
}

float CPhysicsSubRagdoll::GetMass() const
{
    if (!m_ragdollInstance)
        return 0.0f;
    // With slow motion values 0.5 and 1 and a variable of 2 the factor is 2, so a body of mass 10
    // adds 5. If any of the three is 0 the factor is 1 and masses count in full.
    const float factor = m_slowMotionA * VPhysicsSloMoMultiplayer.GetFloat() * m_slowMotionB + 1.0f;
    float mass = 0.0f;
    for (const hkpRigidBody* body : m_ragdollInstance->getRigidBodyArray())
        mass += body->getMass() / factor;
    return mass;
}

// --- Resource values ---

hkpRigidBody* CPhysicsSubRagdoll::GetRigidBodyOfBoneFromRes(int bone) const
{
    // Reads the resource's instance and not the piece's own, so slow motion and type changes on
    // the live bodies don't show in the result.
    const CHavokRes* resource = m_ragdoll->GetResource();
    const hkaRagdollInstance* instance = resource ? resource->GetHavokRagdollInstance() : nullptr;
    return instance ? instance->getRigidBodyOfBone(bone) : nullptr;
}

// Gives the complete instance's body for the bone, which differs from the piece's own where a
// split has put in a copy.
hkpRigidBody* CPhysicsSubRagdoll::GetRigidBodyOfBoneOriginal(int bone) const
{
    const hkaRagdollInstance* complete = m_ragdoll->GetCompleteInstance();
    return complete ? complete->getRigidBodyOfBone(bone) : nullptr;
}

// Collects the base values that SetType scales or slows down. If the resource has no body for the
// bone, info is left untouched and false is returned.
bool CPhysicsSubRagdoll::GetResourceBodyValues(int bone, CSlowMotionInfo& info) const
{
    const hkpRigidBody* body = GetRigidBodyOfBoneFromRes(bone);
    if (!body)
        return false;
    info.m_mass = body->getMass();
    info.m_linearDamping = body->getLinearDamping();
    info.m_angularDamping = body->getAngularDamping();
    info.m_gravityFactor = body->getGravityFactor();
    info.m_maxLinearVelocity = body->getMaxLinearVelocity();
    info.m_maxAngularVelocity = body->getMaxAngularVelocity();
    // The inertia is taken in the body's local space, so it doesn't depend on how the body is
    // turned.
    body->getInertiaLocal(info.m_inertia);
    return true;
}

// The ragdoll's creation and destruction, its sub-ragdoll slots, the pose
// exchange entry points and the attachments its pieces add and remove.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitInertia.h"
#include "platform/havok/KitMotors.h"
#include "platform/havok/KitRagdollInstance.h"

#include <utility>

namespace
{
// The joints' motors: strong enough to hold a limb, recovering gently.
constexpr float MotorMaxForce = 100.0f;
constexpr float MotorTau = 0.2f;
constexpr float MotorProportionalRecovery = 3.5f;
constexpr float MotorConstantRecovery = 0.2f;
// Inertias along a chain of joints grow by at most this factor.
constexpr float InertiaOptimizeFactor = 1.5f;
// The bodies' impact category: scripted and dynamic meshes.
constexpr uint32_t RagdollCollisionCategories = 0x20000000;

// The layer word of a bone: type 0 and 2 on the ragdolls' layer, type 1 on
// the keyframed ragdolls' one.
uint16_t DefaultLayerWord()
{
    // The three layers are packed into five-bit fields: type 0 in bits 0 to 4, type 1 in bits 5 to
    // 9, type 2 in bits 10 to 14. With free = 3 and keyframed = 4 the word is 3 | 128 | 3072 =
    // 3203. A layer number of 32 or more would spill into the next field.
    const unsigned free = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_Ragdolls);
    const unsigned keyframed = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsKeyFramed);
    return uint16_t(free | keyframed << 5 | free << 10);
}
} // namespace

// Builds two views of the same bodies: m_completeInstance spans the whole ragdoll for its
// lifetime, and a shallow copy becomes the first sub-ragdoll, keyframed at the start. Both early
// returns come before the resource reference is taken, which matches the destructor: it gives that
// reference back only when a complete instance exists.
CPhysicsRagdoll::CPhysicsRagdoll(CHavokRes* resource, const hkaSkeleton* animationSkeleton, CEntitySkinnedMesh* mesh)
    : m_animationSkeleton(animationSkeleton)
    , m_resource(resource)
{
    const hkaRagdollInstance* source = resource ? resource->GetHavokRagdollInstance() : nullptr;
    if (!source)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Failed to load %s\n",
                          resource ? resource->GetPath().AsString().c_str() : "");
        return;
    }
    if (!source->getSkeleton())
        return;

    // The ragdoll's own bodies and joints; the skeleton stays the resource's.
    hkaRagdollInstance* clone = source->clone(hkpConstraintInstance::CLONE_DATA_AND_MOTORS);
    // The clone still points at the resource's skeleton, so the resource has to outlive the
    // instance. The destructor's RemoveRef is the counterpart.
    m_resource->AddRef(true, 0);

    // Powered joints, motors off until a powered piece starts them.
    hkpPositionConstraintMotor* motor = new hkpPositionConstraintMotor(0.0f);
    motor->m_maxForce = MotorMaxForce;
    motor->m_tau = MotorTau;
    motor->m_proportionalRecoveryVelocity = MotorProportionalRecovery;
    motor->m_constantRecoveryVelocity = MotorConstantRecovery;
    hkArray<hkpConstraintInstance*> powered;
    // Each conversion yields a new constraint that this function owns, and all of them share the
    // one motor. The constraints hold their own references to it, so the local one can be dropped
    // after the loop.
    for (hkpConstraintInstance* constraint : clone->getConstraintArray())
        powered.pushBack(hkpConstraintUtils::convertToPowered(constraint, motor, false));
    motor->removeReference();
    // The new instance takes its own references to the bodies and the powered constraints. Only
    // after that may the local constraint references and the clone be released; the clone's
    // unpowered constraints go with it.
    m_completeInstance = new hkaRagdollInstance(clone->getRigidBodyArray(), powered, clone->getSkeleton(),
                                                clone->getBoneToRigidBodyMap());
    m_ragdollSkeleton = m_completeInstance->getSkeleton();
    for (hkpConstraintInstance* constraint : powered)
        constraint->removeReference();
    clone->removeReference();

    hkaRagdollInstance* shallow = hkaRagdollUtils::copyRagdollInstanceShallow(m_completeInstance);
    const hkArray<hkpConstraintInstance*>& shallowConstraints = shallow->getConstraintArray();
    // The tree is walked from the body of bone 0, so that bone must have a body and be the root of
    // the joints.
    hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(shallowConstraints.begin(), shallowConstraints.getSize(),
                                                               shallow->getRigidBodyOfBone(0), InertiaOptimizeFactor);

    m_resource->GetHavokSkeletonMapper(m_ragdollSkeleton, m_animationSkeleton, m_animToRagdollMapper,
                                       m_ragdollToAnimMapper);

    // One collision system for all bodies; each reports the mesh and its bone.
    CPhysicsCollisionFilter* filter = GPhysicsWorld->m_collisionFilter;
    // Taking the number and advancing the counter gives the next ragdoll a different group.
    // Without a filter the group is 0 and SetBodyFilter writes the word straight into the body.
    const uint32_t group = filter ? filter->m_nextSystemGroup++ : 0u;
    const hkArray<hkpRigidBody*>& bodies = shallow->getRigidBodyArray();
    const hkArray<int>& boneToBody = shallow->getBoneToRigidBodyMap();
    CEntity* entity = GetPhysicsRagdollHost().GetEntity(mesh);
    const float linearScale = VPhysicsRagdollLinearDampingMultiplier.GetFloat();
    const float angularScale = VPhysicsRagdollAngularDampingMultiplier.GetFloat();
    // Sized once, before the loop: each body's user data stores the address of its entry, so a
    // later resize that moved the array would leave the bodies with dangling pointers.
    m_bodyEntityInfos.Resize(uint32_t(bodies.getSize()));
    for (int i = 0; i < bodies.getSize(); ++i)
    {
        hkpRigidBody* body = bodies[i];
        CPhysicsEntityInfo& info = m_bodyEntityInfos[uint32_t(i)];
        info.m_owner = entity;
        info.m_ownerKind = CPhysicsEntityInfo::OWNER_SKINNED_MESH;
        // The map goes from bone to body, so the search runs backwards to find the bone. With a
        // map of {0, -1, 1}, body 1 is found at index 2 and reports bone 2. A body that no bone
        // maps to would report -1.
        info.m_partId = int16_t(boneToBody.indexOf(bodies.indexOf(body)));
        info.m_collisionCategories = RagdollCollisionCategories;
        body->setUserData(reinterpret_cast<hkUlong>(&info));
        SetBodyFilter(body, CPhysicsCollisionFilter::UpdateSystemGroup(body->getCollisionFilterInfo(), group));
        body->setLinearDamping(body->getLinearDamping() * linearScale);
        body->setAngularDamping(body->getAngularDamping() * angularScale);
    }

    // Attachment records and layer words are indexed by bone of the ragdoll skeleton, not by body:
    // a bone without a body has entries too.
    const uint32_t boneCount = uint32_t(m_ragdollSkeleton->m_bones.getSize());
    m_attachmentRecords.Resize(boneCount);
    m_layerWords.Resize(boneCount);
    for (uint32_t bone = 0; bone < boneCount; ++bone)
        m_layerWords[bone] = DefaultLayerWord();

    // The first slot handed out is 0. Destroying or detaching slot 0 also breaks this ragdoll's
    // own link to another one.
    const unsigned char id = GetNewPart();
    CSubRagdollInfo info;
    info.m_ragdollInstance = shallow;
    info.m_skinnedMesh = mesh;
    m_subRagdolls[id].Create(info, CPhysicsSubRagdoll::ST_KEYFRAMED);
    ++m_liveSubRagdolls;
    // From here the piece's reference keeps the shallow instance alive.
    shallow->removeReference();
}

// The bodies are cut off from their entity infos first, since a body that something else still
// references would otherwise point into the cleared array. Pieces go next, while the chains and
// attachment records they look up still exist.
CPhysicsRagdoll::~CPhysicsRagdoll()
{
    for (CPhysicsEntityInfo& info : m_bodyEntityInfos)
        info.m_owner = nullptr;
    if (m_completeInstance)
    {
        for (hkpRigidBody* body : m_completeInstance->getRigidBodyArray())
            body->setUserData(0);
    }
    m_bodyEntityInfos.Clear();
    for (unsigned id = 0; id < m_subRagdolls.Count(); ++id)
    {
        if (m_subRagdolls[id].GetType() != CPhysicsSubRagdoll::ST_UNSET)
            DestroySubRagdoll(static_cast<unsigned char>(id));
    }
    // The chain constraints left the world with their pieces; this drops the references the list
    // held.
    for (SChain& chain : m_chains)
        chain.m_chain->removeReference();
    m_chains.Clear();
    if (m_completeInstance)
    {
        // The instance goes before the resource reference, because its skeleton belongs to the
        // resource.
        m_completeInstance->removeReference();
        m_completeInstance = nullptr;
        m_resource->RemoveRef(0);
    }
    m_attachmentRecords.Clear();
    m_layerWords.Clear();
}

// --- Slots ---

unsigned char CPhysicsRagdoll::GetNewPart()
{
    // Reuses the lowest free slot before growing the array. With m_freeSlots = 0b1010 it returns
    // slot 1 and leaves 0b1000.
    if (m_freeSlots != 0)
    {
        unsigned slot = 0;
        while (!(m_freeSlots >> slot & 1u))
            ++slot;
        m_freeSlots &= ~(1u << slot);
        return static_cast<unsigned char>(slot);
    }
    // Ids past the free-slot mask's width could never be given back.
    if (m_subRagdolls.Count() >= MAX_SUB_RAGDOLLS)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Ragdoll '%s' has no free sub-ragdoll slot (at most %u)\n",
                          m_resource ? m_resource->GetPath().AsString().c_str() : "", MAX_SUB_RAGDOLLS);
        return NO_SUB_RAGDOLL;
    }
    m_subRagdolls.PushBack(CPhysicsSubRagdoll(this));
    return static_cast<unsigned char>(m_subRagdolls.Count() - 1);
}

// Null means the id lies past the array. A slot that exists may still be ST_UNSET, so callers that
// need a live piece must check its type or instance as well.
CPhysicsSubRagdoll* CPhysicsRagdoll::GetSubRagdoll(unsigned id)
{
    return id < m_subRagdolls.Count() ? &m_subRagdolls[id] : nullptr;
}

const CPhysicsSubRagdoll* CPhysicsRagdoll::GetSubRagdoll(unsigned id) const
{
    return id < m_subRagdolls.Count() ? &m_subRagdolls[id] : nullptr;
}

// Matches by address, not by content, so a copy of a piece is not found.
unsigned char CPhysicsRagdoll::GetSubRagdollId(const CPhysicsSubRagdoll* subRagdoll) const
{
    for (unsigned id = 0; id < m_subRagdolls.Count(); ++id)
    {
        if (&m_subRagdolls[id] == subRagdoll)
            return static_cast<unsigned char>(id);
    }
    return NO_SUB_RAGDOLL;
}

void CPhysicsRagdoll::MarkSlotFree(unsigned id)
{
    // The bound keeps the shift within the mask's width; a larger shift would be undefined.
    if (id < MAX_SUB_RAGDOLLS)
        m_freeSlots |= 1u << id;
}

// Moves a piece to another id, or swaps the two pieces when the target is in use. For example,
// with two slots and a move from 1 to 4, slots 2, 3 and 4 are appended as free, the piece lands in
// 4, and slots 1, 2 and 3 stay free.
void CPhysicsRagdoll::SetSubRagdollId(unsigned char from, unsigned char to)
{
    if (from == to)
        return;
    if (from >= m_subRagdolls.Count() || to >= MAX_SUB_RAGDOLLS)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Sub-ragdoll %u cannot move to slot %u (at most %u slots)\n",
                          unsigned(from), unsigned(to), MAX_SUB_RAGDOLLS);
        return;
    }
    while (m_subRagdolls.Count() <= to)
    {
        m_subRagdolls.PushBack(CPhysicsSubRagdoll(this));
        MarkSlotFree(m_subRagdolls.Count() - 1);
    }
    // These references are taken only after the array has grown, since appending may move the
    // slots.
    CPhysicsSubRagdoll& source = m_subRagdolls[from];
    CPhysicsSubRagdoll& target = m_subRagdolls[to];
    if (m_freeSlots >> to & 1u)
    {
        // The controller watches a slot by id: it is made again at the new one.
        const bool controlled = source.DisablePenetrationControl();
        target = std::move(source);
        // The old slot gets a fresh piece, so nothing moved-from is left for the next user of that
        // id.
        source = CPhysicsSubRagdoll(this);
        if (controlled)
            target.EnablePenetrationControl();
        MarkSlotFree(from);
        m_freeSlots &= ~(1u << to);
        return;
    }
    // Both controllers are switched off before the swap, and the flags are applied crosswise: the
    // piece that was in source now sits in target and takes its control along.
    const bool sourceControlled = source.DisablePenetrationControl();
    const bool targetControlled = target.DisablePenetrationControl();
    std::swap(source, target);
    if (sourceControlled)
        target.EnablePenetrationControl();
    if (targetControlled)
        source.EnablePenetrationControl();
}

bool CPhysicsRagdoll::ChainBelongsTo(const SChain& chain, const CPhysicsSubRagdoll& piece) const
{
    // A chain belongs to a piece only if all its bones lie in the piece, attachments not counted.
    // With piece bones 0b1110 and attachments 0b1000, 0b0110 remains: a chain on 0b0110 belongs,
    // one on 0b1100 does not.
    const uint32_t bones = GetBonesMask(piece.GetRagdollInstance()) & ~piece.GetAttachmentMask();
    return (chain.m_bones & ~bones) == 0;
}

void CPhysicsRagdoll::BreakLinksOnPiece(unsigned char id)
{
    // Runs backwards and tests the index again each time, because breaking a link may shorten the
    // list by one or more entries.
    for (uint32_t i = m_linkedRagdolls.Count(); i-- > 0;)
    {
        if (i < m_linkedRagdolls.Count() && GetSubRagdollIdForBone(m_linkedRagdolls[i]->m_linkBone) == id)
            BreakLink(m_linkedRagdolls[i]);
    }
}

void CPhysicsRagdoll::SetBodyFilter(hkpRigidBody* body, uint32_t word)
{
    if (CPhysicsCollisionFilter* filter = GPhysicsWorld->m_collisionFilter)
        filter->SetFilter(body, word, false);
    else
        body->setCollisionFilterInfo(word);
}

void CPhysicsRagdoll::ReleaseBodyUserData(hkpRigidBody* body)
{
    // The info is reached through the user data, so the listener has to be dealt with before the
    // user data is zeroed.
    const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body);
    if (info && info->m_rollingSettings && GPhysicsWorld->m_contactListener)
        GPhysicsWorld->m_contactListener->RemoveFromListener(body);
    body->setUserData(0);
}

// Everything that hangs on the piece is undone before piece->Destroy(), because the chain and link
// tests read the piece's instance and bones. An unset slot returns early, so the live count is not
// lowered for it.
void CPhysicsRagdoll::DestroySubRagdoll(unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece || piece->GetType() == CPhysicsSubRagdoll::ST_UNSET)
        return;
    if (id == 0 && m_linkType != 0)
        BreakLink(this);
    // Matching chains only leave the world here; their entries and references stay in m_chains.
    for (SChain& chain : m_chains)
    {
        if (ChainBelongsTo(chain, *piece))
            GPhysicsWorld->RemoveConstraintChecked(chain.m_chain);
    }
    BreakLinksOnPiece(id);
    if (const hkaRagdollInstance* instance = piece->GetRagdollInstance())
    {
        for (hkpRigidBody* body : instance->getRigidBodyArray())
            ReleaseBodyUserData(body);
    }
    DestroyAttachments(piece->GetAttachmentMask());
    piece->Destroy();
    --m_liveSubRagdolls;
    // The slot stays in the array, so the ids of the other pieces do not shift.
    MarkSlotFree(id);
}

void CPhysicsRagdoll::AttachSubRagdoll(unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    // Bodies enter the world before the chains, since a constraint can only be added once its
    // bodies are there. DetachSubRagdoll takes them out in the opposite order.
    piece->AttachToPhysicsWorld(GPhysicsWorld);
    for (SChain& chain : m_chains)
    {
        if (ChainBelongsTo(chain, *piece))
            GPhysicsWorld->AddConstraint(chain.m_chain);
    }
}

void CPhysicsRagdoll::DetachSubRagdoll(unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    if (id == 0 && m_linkType != 0)
        BreakLink(this);
    for (SChain& chain : m_chains)
    {
        if (ChainBelongsTo(chain, *piece))
            GPhysicsWorld->RemoveConstraintChecked(chain.m_chain);
    }
    // Links are broken for good, not suspended: AttachSubRagdoll puts the chains back but makes no
    // links itself.
    BreakLinksOnPiece(id);
    piece->DetachFromPhysicsWorld(GPhysicsWorld);
}

void CPhysicsRagdoll::Reinitialize(unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    piece->Reinitialize();
    // Ragdolls linked to a bone of this piece restart their slot 0, which in turn reaches those
    // linked to them. The recursion ends only if the links form no cycle.
    for (CPhysicsRagdoll* linked : m_linkedRagdolls)
    {
        if (GetSubRagdollIdForBone(linked->m_linkBone) == id)
            linked->Reinitialize(0);
    }
}

void CPhysicsRagdoll::SetSubRagdollSystem(unsigned char id, unsigned group)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance)
        return;
    for (hkpRigidBody* body : instance->getRigidBodyArray())
        SetBodyFilter(body, CPhysicsCollisionFilter::UpdateSystemGroup(body->getCollisionFilterInfo(), group));
    // The group spreads only over RMT_SYSTEM_EXPAND links whose bone has a body in this piece,
    // then on through the linked ragdoll's slot 0. Ragdolls with other link types keep their own
    // group.
    for (CPhysicsRagdoll* linked : m_linkedRagdolls)
    {
        if (linked->m_linkType == RMT_SYSTEM_EXPAND && instance->getRigidBodyOfBone(linked->m_linkBone))
            linked->SetSubRagdollSystem(0, group);
    }
}

bool CPhysicsRagdoll::IsDynamic(unsigned char id) const
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    // A missing slot answers false; any type other than ST_KEYFRAMED answers true.
    return piece && piece->GetType() != CPhysicsSubRagdoll::ST_KEYFRAMED;
}

void CPhysicsRagdoll::Activate()
{
    if (!m_completeInstance)
        return;
    // Goes through the complete instance, so the bodies of all pieces are woken, whatever slot
    // they are in.
    for (hkpRigidBody* body : m_completeInstance->getRigidBodyArray())
        body->activate();
}

void CPhysicsRagdoll::Deactivate()
{
    if (!m_completeInstance)
        return;
    // This is a request: the kit decides when the bodies really come to rest.
    for (hkpRigidBody* body : m_completeInstance->getRigidBodyArray())
        body->requestDeactivation();
}

// --- Pose exchange ---

void CPhysicsRagdoll::PrePhysicsTick(float time, float weight, const hkaPose* pose, const Matrix& world,
                                     unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    hkQsTransformf transform;
    MatrixToHavokTransform(world, transform);
    piece->PrePhysicsStep(pose, transform, time, weight);
}

void CPhysicsRagdoll::MapRagdollToAnimPose(hkaPose* pose, const Matrix& world, unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    // The bodies are sampled only in a frame that stepped the physics. In other frames the pose
    // sampled earlier is mapped again.
    if (GPhysicsWorld->m_steppedThisFrame)
    {
        hkQsTransformf transform;
        MatrixToHavokTransform(world, transform);
        piece->SamplePose(transform);
    }
    piece->MapPose(pose, id != 0);
}

void CPhysicsRagdoll::MapAnimToRagdollPose(hkaPose* pose, const Matrix& world, unsigned char id)
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    if (!piece)
        return;
    hkQsTransformf transform;
    MatrixToHavokTransform(world, transform);
    // A valid pose is refreshed from the bodies. Otherwise the given animation pose fills it
    // first, and the attachments are sampled separately, so that MapAttachments has current data
    // in both cases.
    if (piece->IsPoseValid())
    {
        piece->SamplePose(transform);
    }
    else
    {
        piece->SetAnimationPose(pose, transform, true);
        piece->SampleAttachments(transform);
    }
    piece->MapAttachments(pose);
}

// --- Attachments ---

uint32_t CPhysicsRagdoll::AttachAttachments(CPhysicsWorld* world, uint32_t mask)
{
    // Only requested bones that have an attachment are handled, and that subset is returned: a
    // mask of 0b1101 with m_attachments at 0b0101 gives 0b0101. Each body is added before its
    // constraint, which needs it in the world.
    const uint32_t present = mask & m_attachments;
    for (int bone = 0; bone < MASK_BONES; ++bone)
    {
        if (!(present & BoneBit(bone)) || uint32_t(bone) >= m_attachmentRecords.Count())
            continue;
        const SAttachment& record = m_attachmentRecords[uint32_t(bone)];
        if (record.m_body)
            world->AddEntity(record.m_body);
        if (record.m_constraint)
            world->AddConstraint(record.m_constraint);
    }
    return present;
}

void CPhysicsRagdoll::DetachAttachments(CPhysicsWorld* world, uint32_t mask)
{
    const uint32_t present = mask & m_attachments;
    // Bodies are collected while the loop removes the constraints, then leave in one batch, so no
    // constraint handled here is still in the world when its body goes.
    hkArray<hkpEntity*> bodies;
    for (int bone = 0; bone < MASK_BONES; ++bone)
    {
        if (!(present & BoneBit(bone)) || uint32_t(bone) >= m_attachmentRecords.Count())
            continue;
        const SAttachment& record = m_attachmentRecords[uint32_t(bone)];
        if (record.m_constraint)
            world->RemoveConstraintChecked(record.m_constraint);
        if (record.m_body)
            bodies.pushBack(record.m_body);
    }
    if (bodies.getSize() > 0)
        world->RemoveEntityBatch(bodies.begin(), bodies.getSize());
}

uint16_t CPhysicsRagdoll::GetLayerWord(int bone) const
{
    // A bone outside the skeleton, -1 included, gets the default word instead of an error.
    return bone >= 0 && uint32_t(bone) < m_layerWords.Count() ? m_layerWords[uint32_t(bone)] : DefaultLayerWord();
}

void CPhysicsRagdoll::SetLayerWord(int bone, uint16_t word)
{
    // Only stores the word, and ignores a bone out of range; no body's filter is changed here.
    if (bone >= 0 && uint32_t(bone) < m_layerWords.Count())
        m_layerWords[uint32_t(bone)] = word;
}

CPhysicsRagdoll::SAttachment* CPhysicsRagdoll::GetAttachmentRecord(int bone)
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index. The pointer
    // leads into the array and ends with it when the destructor clears the records.
    return bone >= 0 && uint32_t(bone) < m_attachmentRecords.Count() ? &m_attachmentRecords[uint32_t(bone)] : nullptr;
}

const CPhysicsRagdoll::SAttachment* CPhysicsRagdoll::GetAttachmentRecord(int bone) const
{
    return bone >= 0 && uint32_t(bone) < m_attachmentRecords.Count() ? &m_attachmentRecords[uint32_t(bone)] : nullptr;
}

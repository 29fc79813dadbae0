// The entities manager's transforms of static-mesh physics, and the bones
// and ragdolls of skinned meshes: masses, masks, names, pins, impulses,
// constraints, roll events, the saved ragdoll state and the skeleton's
// debug lines.
#include "engine/animation/AnimAttachment.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/HavokRes.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/bind/EntitiesManagerShared.h"

#include <algorithm>
#include <cmath>

namespace SquirrelBind
{
namespace CEntitiesManager
{
namespace
{
// The fallback of the vector getters below, and the second vector that PinBone hands to
// SetBoneVelocity.
const Vec3 Zero(0.0f, 0.0f, 0.0f);

// Gives null both for an entity that is no live static mesh and for a static mesh without physics,
// so callers need a single null test. Skinned meshes are reached through the ragdoll helpers below
// instead.
CPhysicsObject* StaticPhysics(CEntity* entity)
{
    const auto* mesh = LiveAs<CEntityStaticMesh>(entity, MaskStaticMesh);
    return mesh ? mesh->GetPhysicsObject() : nullptr;
}

// Narrows StaticPhysics to objects for which AsDynamic yields a dynamic one; other physics objects
// become null here although StaticPhysics still returns them. EnableSurfaceVelocity and GetMass
// therefore work on more objects than the velocity, pin and name functions.
CPhysicsObjectDynamic* StaticDynamicPhysics(CEntity* entity)
{
    CPhysicsObject* physics = StaticPhysics(entity);
    return physics ? physics->AsDynamic() : nullptr;
}

// The ragdoll's bone count; 0 without one.
int RagdollBoneCount(const CPhysicsRagdoll* ragdoll)
{
    // A missing ragdoll and a ragdoll without a skeleton both count as 0 bones, which makes the
    // range test in RagdollWithBone fail for any index and lets loops over the bones run zero
    // times.
    const hkaSkeleton* skeleton = ragdoll ? ragdoll->GetRagdollSkeleton() : nullptr;
    return skeleton ? skeleton->m_bones.getSize() : 0;
}

// The mesh's ragdoll when the bone is one of its bones.
CPhysicsRagdoll* RagdollWithBone(const CEntitySkinnedMesh* mesh, int bone)
{
    CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    // The upper bound is exclusive: with 20 bones, 0 to 19 pass, while 20 and -1 give null. A
    // non-null result also proves that mesh was not null, and callers rely on that when they go on
    // using mesh or the index without another test.
    return bone >= 0 && bone < RagdollBoneCount(ragdoll) ? ragdoll : nullptr;
}

// The part of the ragdoll that the mesh shows.
CPhysicsSubRagdoll* OwnPart(const CEntitySkinnedMesh* mesh)
{
    // The mesh's own sub-ragdoll id picks the part, so the result depends on which mesh is asked
    // and not on a bone index.
    CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    return ragdoll ? ragdoll->GetSubRagdoll(mesh->GetSubRagdollId()) : nullptr;
}

// The body of a bone of the mesh's ragdoll; null for any other bone.
hkpRigidBody* BoneBody(const CEntitySkinnedMesh* mesh, int bone)
{
    CPhysicsRagdoll* ragdoll = RagdollWithBone(mesh, bone);
    // Asks the whole ragdoll, whereas OwnPartBoneBody goes through the instance of the mesh's own
    // part.
    return ragdoll ? ragdoll->GetRigidBodyForRagdollBone(bone) : nullptr;
}

// The body of the bone in the part the mesh shows.
hkpRigidBody* OwnPartBoneBody(const CEntitySkinnedMesh* mesh, int bone)
{
    // The index is checked against the whole ragdoll and then handed unchanged to the instance of
    // the mesh's own part. Any step may yield null, and the chain passes that on as a null body.
    const CPhysicsSubRagdoll* part = RagdollWithBone(mesh, bone) ? OwnPart(mesh) : nullptr;
    const hkaRagdollInstance* instance = part ? part->GetRagdollInstance() : nullptr;
    return instance ? instance->getRigidBodyOfBone(bone) : nullptr;
}

CScriptObject Text(const String& text) { return CScriptObject(text.c_str()); }

// The last animation bone that the ragdoll bone drives, resolved to its
// attachment transform in the skeleton of the part that holds the bone; -1
// when there is none.
int AnimTransformOfRagdollBone(CEntitySkinnedMesh* mesh, int bone)
{
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(mesh, bone);
    // The part that holds the bone can be another mesh than the one passed in, so the skeleton is
    // taken from there. mesh needs no test of its own, because a ragdoll was found through it.
    const CEntitySkinnedMesh* part = ragdoll ? mesh->GetPartForBone(bone) : nullptr;
    const CAnimAnimatedSkeleton* skeleton = part ? part->GetSkeleton() : nullptr;
    if (!skeleton)
        return -1;
    CPhysicsRagdoll::TBoneList animBones;
    ragdoll->GetAnimBonesForRagdollBone(bone, animBones);
    // The list must hold something before its last element is read; Count() - 1 on an empty list
    // would index outside it.
    if (animBones.Count() == 0)
        return -1;
    // With animation bones 4, 5 and 9 listed in that order, the transform for bone 9 is returned.
    return skeleton->GetAttachmentTransformId(static_cast<unsigned>(animBones[animBones.Count() - 1]));
}
} // namespace

// --- Transforms and static-mesh physics ---

void ForceUpdateWithAllDescendants(CEntity* entity)
{
    // A transform id of -1 marks an entity without a transform, and the manager is not called for
    // it.
    entity = LiveEntity(entity);
    if (entity && entity->m_transformId != -1)
        GTransformManager->ForceUpdateWithAllDescendants(entity->m_transformId);
}

void UpdateTransformation(CEntity* entity)
{
    entity = LiveEntity(entity);
    if (entity && entity->m_transformId != -1)
        GTransformManager->UpdateResursive(entity->m_transformId);
}

// Entities without dynamic static-mesh physics report zero velocity, so a zero result does not
// tell a body at rest from a missing one. SetVelocity does report that difference, through its
// result.
Vec3 GetVelocity(CEntity* entity)
{
    const CPhysicsObjectDynamic* physics = StaticDynamicPhysics(entity);
    return Vec3(physics ? physics->GetVelocity() : Zero);
}

bool SetVelocity(CEntity* entity, float x, float y, float z)
{
    CPhysicsObjectDynamic* physics = StaticDynamicPhysics(entity);
    if (!physics)
        return false;
    physics->SetVelocity(x, y, z);
    return true;
}

bool GetIsPinned(CEntity* entity)
{
    const CPhysicsObjectDynamic* physics = StaticDynamicPhysics(entity);
    return physics && physics->GetPinned();
}

void EnableSurfaceVelocity(CEntity* entity, bool enable)
{
    if (CPhysicsObject* physics = StaticPhysics(entity))
        physics->EnableSurfaceVelocity(enable);
}

CScriptObject GetPhysicName(CEntity* entity)
{
    const CPhysicsObjectDynamic* physics = StaticDynamicPhysics(entity);
    return Text(physics ? physics->GetName() : String());
}

// Takes an entity id, not a pointer. A static mesh with physics answers first and ignores bone.
// Otherwise the ragdoll answers: a valid bone gives its own mass, a negative bone the sum over the
// ragdoll. The result is -1 when there is no ragdoll or the bone lies past its end.
float GetMass(int id, int bone)
{
    CEntity* entity = id != 0 ? GWorld->GetEntity(id) : nullptr;
    if (CPhysicsObject* physics = StaticPhysics(entity))
        return physics->GetMass();
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    if (!ragdoll)
        return -1.0f;
    const int bones = RagdollBoneCount(ragdoll);
    // With three bones of mass 2, 3 and 5, bone 1 gives 3, bone 3 gives -1, and bone -1 passes on
    // to the loop and gives 10.
    if (bone >= 0)
        return bone < bones ? ragdoll->GetBoneMass(bone) : -1.0f;
    float total = 0.0f;
    for (int i = 0; i < bones; ++i)
        total += ragdoll->GetBoneMass(i);
    return total;
}

CPhysicsObjectDynamic* GetPhysDynamic(CEntity* entity) { return StaticDynamicPhysics(entity); }

// A bone outside the ragdoll is ignored without notice. The same range check keeps the cast to
// unsigned from turning a negative index into a huge one.
void SetBoneTranslationLocked(CEntity* entity, int bone, bool locked)
{
    if (CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone))
        ragdoll->SetBoneTranslationLocked(static_cast<unsigned>(bone), locked);
}

// A result of -1 has two meanings: the bone lies outside the ragdoll, or the ragdoll itself
// reports no parent, which GetMainBonePosition takes as the mark of a root.
int GetParentBone(CEntity* entity, int bone)
{
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    return ragdoll ? ragdoll->GetParentBone(bone) : -1;
}

// Follows the mesh's mapping source, an entity id where 0 means none. The entity found under that
// id is cast only after HasKind has confirmed a skinned mesh; any other kind gives null.
CEntitySkinnedMesh* GetMappedEntity(CEntity* entity)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    CEntity* mapped = mesh && mesh->GetMappingSource() != 0 ? GWorld->GetEntity(mesh->GetMappingSource()) : nullptr;
    return HasKind(mapped, MaskSkinnedMesh) ? static_cast<CEntitySkinnedMesh*>(mapped) : nullptr;
}

// --- Ragdoll parts and masks ---

int GetRagdollIdByBoneId(CEntity* entity, int bone)
{
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    return ragdoll ? ragdoll->GetSubRagdollIdForBone(bone) : CPhysicsRagdoll::NO_SUB_RAGDOLL;
}

// The script receives the mask as a signed int, so a set top bit shows up as a negative number. A
// result of 0 stands both for an empty mask and for a mesh without a part.
int GetAttachmentBonesMask(CEntity* entity)
{
    const CPhysicsSubRagdoll* part = OwnPart(LiveSkinned(entity));
    return part ? static_cast<int>(part->GetAttachmentMask()) : 0;
}

int GetPhantomBonesMask(CEntity* entity)
{
    const CPhysicsSubRagdoll* part = OwnPart(LiveSkinned(entity));
    return part ? static_cast<int>(part->GetPhantomBonesMask()) : 0;
}

// The bones of the part's instance minus those of its attachments. With instance bones 0 to 4
// (binary 11111) and attachment bones 3 and 4 (11000), the result is 00111, which is bones 0 to 2.
int GetRagdollBonesMask(CEntity* entity)
{
    const CPhysicsSubRagdoll* part = OwnPart(LiveSkinned(entity));
    if (!part)
        return 0;
    return static_cast<int>(CPhysicsRagdoll::GetBonesMask(part->GetRagdollInstance()) & ~part->GetAttachmentMask());
}

CScriptObject SerializeRagdollState(CEntity* entity)
{
    CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    return mesh ? mesh->SerializeRagdollState() : CScriptObject();
}

// The result is false for a missing mesh as well as for a state that the mesh turned down.
bool UnserializeRagdollState(CEntity* entity, CScriptObject state)
{
    CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    return mesh && mesh->DeserializeRagdollState(state);
}

// Addresses only the part that the mesh shows, not the whole ragdoll.
void SetRagdollMassMultiplier(CEntity* entity, float multiplier)
{
    if (CPhysicsSubRagdoll* part = OwnPart(LiveSkinned(entity)))
        part->SetMassMultiplier(multiplier);
}

// --- Bone indices and names ---

int GetRagdollBoneForAnimBone(CEntity* entity, int animBone)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CAnimAnimatedSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    // The index belongs to the animation skeleton, so it is checked against that skeleton's bone
    // count and not against the ragdoll's, which can differ.
    if (!skeleton || !ragdoll || animBone < 0 || animBone >= skeleton->GetBoneCount())
        return -1;
    return ragdoll->GetRagdollBoneForAnimBone(animBone);
}

int GetRootBone(CEntity* entity, int bone)
{
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    return ragdoll ? ragdoll->GetRootBone(bone) : -1;
}

// Searches the animation skeleton, while GetBoneByName searches the ragdoll. The two indices are
// not interchangeable; GetRagdollBoneForAnimBone converts the first into the second.
int GetAnimBoneByName(CEntity* entity, const char* name)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CAnimAnimatedSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    return skeleton ? skeleton->GetBoneIndex(name ? name : "") : -1;
}

int GetBoneByName(CEntity* entity, const char* name)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    return ragdoll ? ragdoll->GetBoneByName(String(name ? name : "")) : -1;
}

CScriptObject GetBoneNameById(CEntity* entity, int bone)
{
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    return Text(ragdoll ? ragdoll->GetBoneName(bone) : String());
}

int GetSkeletonNumBones(CEntity* entity)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CAnimAnimatedSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    return skeleton ? skeleton->GetBoneCount() : 0;
}

// Counts the bones of the whole ragdoll, which is the range that RagdollWithBone accepts.
// GetSkeletonNumBones counts the animation skeleton instead.
int GetRagdollNumBones(CEntity* entity)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    return RagdollBoneCount(mesh ? mesh->GetRagdoll() : nullptr);
}

// Bone 35 reads bit 35 % 32 = 3. The test for bone >= 0 has to stand before the shift, since a
// negative remainder is no valid shift count.
bool IsBoneDisabled(CEntity* entity, int bone)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    // The mask holds 32 bones; a higher bone reads the bit of bone % 32, a
    // negative one names no bone.
    return ragdoll && bone >= 0 && ((ragdoll->GetDisabledBones() >> (bone % CPhysicsRagdoll::MASK_BONES)) & 1u) != 0;
}

// Gives -1 when the mesh has no attachment of that name; a null name is looked up as an empty one.
int GetAttachmentBoneIndex(CEntity* entity, const char* name)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CAnimAttachment* attachment = mesh ? mesh->GetAttachment(String(name ? name : "")) : nullptr;
    return attachment ? attachment->GetBoneIndex() : -1;
}

// --- Driving the ragdoll ---

void ApplyRagdollImpulseAtPoint(CEntity* entity, CForceInfo* force)
{
    CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    if (mesh && force)
        mesh->ApplyRagdollImpulseAtPoint(force->GetBoneHit(), force->GetHitPos(), force->GetForce());
}

// Only the first character counts, and case matters: "x" and "xyz" both give AXIS_X, while "X", an
// empty string and null give AXIS_ANY.
int RollAxis(const char* axis)
{
    switch (axis ? axis[0] : '\0')
    {
        case 'z': return CPhysicsContactEvents::AXIS_Z;
        case 'y': return CPhysicsContactEvents::AXIS_Y;
        case 'x': return CPhysicsContactEvents::AXIS_X;
        default: return CPhysicsContactEvents::AXIS_ANY;
    }
}

// Registers the bone's body with the world's contact listener for rolling events. Without a body
// or a listener nothing happens, and the script is not told.
void EnableRollEvents(CEntity* entity, int bone, float minDistance, float secondThreshold, float minAngularSpeed,
                      const char* axis)
{
    hkpRigidBody* body = BoneBody(LiveSkinned(entity), bone);
    if (!body || !GPhysicsWorld->m_contactListener)
        return;
    GPhysicsWorld->m_contactListener->AddToListener(body, minDistance, secondThreshold,
                                                    CPhysicsContactEvents::EVENT_ROLLING, minAngularSpeed,
                                                    static_cast<CPhysicsContactEvents::AXIS>(RollAxis(axis)));
}

// The body alone identifies the registration, so bone has to lead to the same body that
// EnableRollEvents registered.
void DisableRollEvents(CEntity* entity, int bone)
{
    hkpRigidBody* body = BoneBody(LiveSkinned(entity), bone);
    if (body && GPhysicsWorld->m_contactListener)
        GPhysicsWorld->m_contactListener->RemoveFromListener(body);
}

// Pins or releases the bone first and then sets its velocity, in both cases. If the part refuses
// the pin, the velocity stays untouched and the result is false; otherwise the result is that of
// SetBoneVelocity.
bool PinBone(CEntity* entity, bool pin, int bone, float x, float y, float z)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    CPhysicsSubRagdoll* part = RagdollWithBone(mesh, bone) ? OwnPart(mesh) : nullptr;
    if (!part || !part->PinBone(bone, pin))
        return false;
    return part->SetBoneVelocity(bone, Vec3(x, y, z), Zero);
}

// The bone belongs to the ragdoll of entity, while other can be any live entity. Both ends must
// exist before the ragdoll is asked, and any non-zero answer counts as success.
bool CreateConstrain(CEntity* entity, int bone, CEntity* other, float axisX, float axisY, float axisZ, float pivotX,
                     float pivotY, float pivotZ, float value)
{
    CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    other = LiveEntity(other);
    if (!ragdoll || !other)
        return false;
    Vec3 pivot(pivotX, pivotY, pivotZ);
    Vec3 axis(axisX, axisY, axisZ);
    // The ragdoll logs its refusals; the script hears them as false.
    return ragdoll->CreateConstrain(bone, other, pivot, axis, value) != 0;
}

// --- Bone transforms ---

Quaternion GetRotation4Bone(CEntity* entity, int bone)
{
    // entity is replaced by its checked form up front because the fallback needs it too: without a
    // matching ragdoll bone the entity's own rotation is returned, and without a live entity the
    // identity.
    entity = LiveEntity(entity);
    const CPhysicsRagdoll* ragdoll = RagdollWithBone(LiveSkinned(entity), bone);
    if (ragdoll)
        return Quaternion(ragdoll->GetRotationOfBone(bone));
    return Quaternion(entity ? entity->GetWorldRotation() : Quaternion::Identity());
}

// Reads the origin of the rigid body, which need not coincide with the centre of mass that
// GetCenterOfMass4Bone reads. Without a body the entity's position is returned, and without a live
// entity zero.
Vec3 GetPosition4Bone(CEntity* entity, int bone)
{
    entity = LiveEntity(entity);
    if (const hkpRigidBody* body = BoneBody(LiveSkinned(entity), bone))
        return Vec3(HavokVectorToVec3(body->getPosition()));
    return Vec3(entity ? entity->GetWorldPosition() : Zero);
}

// Looks for the body in the part that the mesh shows, unlike GetPosition4Bone, which asks the
// whole ragdoll. A bone with no body there falls back to the entity's own centre of mass.
Vec3 GetCenterOfMass4Bone(CEntity* entity, int bone)
{
    entity = LiveEntity(entity);
    if (const hkpRigidBody* body = OwnPartBoneBody(LiveSkinned(entity), bone))
        return Vec3(HavokVectorToVec3(body->getCenterOfMassInWorld()));
    return Vec3(entity ? entity->GetCenterOfMass() : Zero);
}

// The script passes w first. The four numbers are not normalised here, so the caller has to supply
// a unit quaternion. A bone without a body is ignored.
void SetOrientation4Bone(CEntity* entity, int bone, float w, float x, float y, float z)
{
    if (hkpRigidBody* body = BoneBody(LiveSkinned(entity), bone))
    {
        hkQuaternionf rotation;
        QuaternionToHavokQuaternion(Quaternion(w, x, y, z), rotation);
        body->setRotation(rotation);
    }
}

// Places this one body; the call itself moves no other bone of the ragdoll.
void SetPosition4Bone(CEntity* entity, int bone, float x, float y, float z)
{
    if (hkpRigidBody* body = BoneBody(LiveSkinned(entity), bone))
    {
        hkVector4f position;
        Vec3ToHavokVector(Vec3(x, y, z), position);
        body->setPosition(position);
    }
}

// Reads the animated pose through the transform manager, while GetRotation4Bone reads the physical
// ragdoll. A bone that drives no animation bone falls back to the entity's rotation.
Quaternion GetAnimOrientation4RagdollBone(CEntity* entity, int bone)
{
    entity = LiveEntity(entity);
    const int transform = AnimTransformOfRagdollBone(LiveSkinned(entity), bone);
    if (transform != -1)
        return Quaternion(GTransformManager->GetWorldRotation(transform));
    return Quaternion(entity ? entity->GetWorldRotation() : Quaternion::Identity());
}

Vec3 GetAnimPosition4RagdollBone(CEntity* entity, int bone)
{
    entity = LiveEntity(entity);
    const int transform = AnimTransformOfRagdollBone(LiveSkinned(entity), bone);
    if (transform != -1)
    {
        Vec3 position;
        Quaternion rotation;
        // Position and rotation are delivered together; the rotation is only there to receive the
        // output.
        GTransformManager->GetWorldTransform(transform, position, rotation);
        return Vec3(position);
    }
    return Vec3(entity ? entity->GetWorldPosition() : Zero);
}

// Scans upwards from bone 0 and stops at the first one without a parent, so among several roots
// the lowest index wins. It returns that bone's centre of mass, or zero when there is no ragdoll
// or no root.
Vec3 GetMainBonePosition(CEntity* entity)
{
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    const int bones = RagdollBoneCount(ragdoll);
    for (int bone = 0; bone < bones; ++bone)
        if (ragdoll->GetParentBone(bone) == -1)
            return Vec3(ragdoll->GetCenterOfMass(bone));
    return Vec3(Zero);
}

// Finds the body of the mesh's own part that lies closest in angle to the given direction, seen
// from the point, and returns its position. Distance does not count: from the origin along (1, 0,
// 0), a body at (3, 4, 0) scores 3 / 5 = 0.6, and one at (8, 6, 0) scores 8 / 10 = 0.8 and wins.
// Equal scores keep the earlier body.
Vec3 GetBonePositionWithMinDeviation(CEntity* entity, float x, float y, float z, float dirX, float dirY, float dirZ)
{
    const CPhysicsSubRagdoll* part = OwnPart(LiveSkinned(entity));
    const hkaRagdollInstance* instance = part ? part->GetRagdollInstance() : nullptr;
    if (!instance || instance->getRigidBodyArray().isEmpty())
        return Vec3(Zero);
    const Vec3 point(x, y, z);
    const Vec3 direction(dirX, dirY, dirZ);
    Vec3 best = Zero;
    float bestScore = 0.0f;
    bool found = false;
    for (const hkpRigidBody* body : instance->getRigidBodyArray())
    {
        const Vec3 position = HavokVectorToVec3(body->getPosition());
        const Vec3 toBody = position - point;
        const float lengthSq = Dot(toBody, toBody);
        // Dividing by the length leaves the cosine of the angle times the length of direction,
        // which scales the scores alike and so does not change their order. A body almost on the
        // point has no usable direction; it scores 0, like one at a right angle, and a division by
        // zero is avoided.
        const float score = lengthSq > 1e-5f ? Dot(direction, toBody / std::sqrt(lengthSq)) : 0.0f;
        // found admits the first body whatever its score. Without it, a set of bodies that all lie
        // behind the point, with negative scores, would lose to the initial 0 and the result would
        // be the zero vector.
        if (!found || score > bestScore)
        {
            found = true;
            bestScore = score;
            best = position;
        }
    }
    return Vec3(best);
}

// --- Debug drawing ---

TDynArray<TPair<Vec3, Vec3>> SkeletonLines(CEntity* entity)
{
    TDynArray<TPair<Vec3, Vec3>> lines;
    const CEntitySkinnedMesh* mesh = LiveSkinned(entity);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    if (!ragdoll)
        return lines;
    // The array is shared by all calls and keeps its contents, so the entry of a disabled bone may
    // hold a position from an earlier call. The tests in the second loop keep such entries out of
    // the lines. Two calls must not run at the same time.
    static Vec3 positions[MaxSkeletonBones];
    // The clamp keeps both loops inside the array; bones past MaxSkeletonBones get no line.
    const int bones = std::min(RagdollBoneCount(ragdoll), static_cast<int>(MaxSkeletonBones));
    // The comparison with MASK_BONES has to come first: bones from there on have no bit in the
    // mask and count as enabled, and shifting 1u by 32 or more would be undefined.
    const auto enabled = [ragdoll](int bone)
    { return bone >= CPhysicsRagdoll::MASK_BONES || (ragdoll->GetDisabledBones() & (1u << bone)) == 0; };
    // Positions are stored in a pass of their own, so that the second loop can read a parent
    // whatever its index is.
    for (int bone = 0; bone < bones; ++bone)
        if (enabled(bone))
            positions[bone] = ragdoll->GetCenterOfMass(bone);
    for (int bone = 0; bone < bones; ++bone)
    {
        // A root reports a negative parent and adds no line, so a chain of four enabled bones
        // gives three lines.
        const int parent = ragdoll->GetParentBone(bone);
        // A parent past the drawn bones, or disabled, has no stored position.
        if (enabled(bone) && parent >= 0 && parent < bones && enabled(parent))
            lines.PushBack(TPair<Vec3, Vec3>{positions[bone], positions[parent]});
    }
    return lines;
}

void DrawSkeleton(CEntity* entity, float)
{
    const TDynArray<TPair<Vec3, Vec3>> lines = SkeletonLines(entity);
    if (lines.Count() != 0)
        GLineRender.DrawLines(0xFFFFFFFFu, lines, SG_Overlay2);
}

} // namespace CEntitiesManager
} // namespace SquirrelBind

// The animated skeleton's stand-in: a kit pose over the resource's skeleton
// and attachment transforms in the world's transform manager. An
// attachment's transform is a child of the transform the skeleton is
// attached to, its local values the attachment's place in model space.
#include "engine/animation/AnimationStandIn.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "squirrel/host/ScriptObject.h"

// CreateOfSameResource starts from this constructor and fills the members itself, so a copy needs
// no second lookup by path.
CAnimAnimatedSkeleton::CAnimAnimatedSkeleton() = default;

// Builds the pose and attachments on the resource's first skeleton. When there is none, the object
// still exists without a pose, and GetBoneCount answers 0, which keeps AddAttachment from adding
// anything.
CAnimAnimatedSkeleton::CAnimAnimatedSkeleton(const String& skeletonPath)
{
    // The destructor gives this reference back, also when no skeleton is found below. m_skeleton
    // points into the resource and must not outlive it.
    m_resource = GHavokRes.GetRes(skeletonPath, 0);
    m_skeleton = m_resource ? m_resource->GetHavokSkeleton(0) : nullptr;
    if (!m_skeleton)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Animated skeleton: no skeleton in '%s'\n", skeletonPath.c_str());
        return;
    }
    m_pose = new hkaPose(m_skeleton);
    for (int i = 0; i < m_resource->GetHavokAttachmentsNum(); ++i)
    {
        const hkaBoneAttachment* attachment = m_resource->GetHavokAttachment(i);
        // A file may hold attachments of other skeletons.
        const hkStringPtr& owner = attachment->m_originalSkeletonName;
        // An attachment without an owner name counts as this skeleton's: for a skeleton named "A",
        // the owners "" and "A" pass and "B" is skipped.
        if (owner.getLength() > 0 && !(owner == m_skeleton->m_name))
            continue;
        hkQsTransformf frame;
        frame.set4x4ColumnMajor(&attachment->m_boneFromAttachment.m_col0.m_quad[0]);
        // An attachment whose bone index lies outside the skeleton is dropped here without a
        // message, since AddAttachment answers null for it.
        AddAttachment(String(attachment->m_name.cString()), attachment->m_boneIndex, frame);
    }
}

// Carries over resource, skeleton, attachments and agent id, but not the clock, the current pose
// or the pose source. Attachments are made anew rather than shared, because each skeleton deletes
// its own.
CAnimAnimatedSkeleton* CAnimAnimatedSkeleton::CreateOfSameResource() const
{
    auto* copy = new CAnimAnimatedSkeleton();
    copy->m_resource = m_resource;
    // Every skeleton object drops one reference in its destructor, so the copy needs one of its
    // own.
    if (m_resource)
        m_resource->AddRef(false, 0);
    // The skeleton must be set before the attachments are added: AddAttachment checks bone indices
    // against it and would refuse them all while it is null.
    copy->m_skeleton = m_skeleton;
    if (m_skeleton)
        copy->m_pose = new hkaPose(m_skeleton);
    for (const CAnimAttachment* attachment : m_attachments)
        copy->AddAttachment(attachment->m_name, attachment->m_boneIndex, attachment->m_boneFromAttachment);
    copy->m_agentId = m_agentId;
    return copy;
}

CAnimAnimatedSkeleton::~CAnimAnimatedSkeleton()
{
    for (CAnimAttachment* attachment : m_attachments)
        delete attachment;
    // The pose was built on the resource's skeleton, so it goes before the reference that holds
    // the resource.
    delete m_pose;
    if (m_resource)
        m_resource->RemoveRef(0);
}

// Other methods rely on the 0 without a skeleton: SerializeState, for one, then runs its bone loop
// no times and never reaches the null pose.
int CAnimAnimatedSkeleton::GetBoneCount() const { return m_skeleton ? m_skeleton->m_bones.getSize() : 0; }

int CAnimAnimatedSkeleton::GetBoneIndex(const String& name) const
{
    return m_skeleton ? hkaSkeletonUtils::findBoneWithName(*m_skeleton, name.c_str()) : -1;
}

void CAnimAnimatedSkeleton::SetPoseToReference()
{
    if (m_pose)
        m_pose->setToReferencePose();
}

// False without a pose or when Havok refuses the array. Sample and DeserializeState both pass one
// transform per bone.
bool CAnimAnimatedSkeleton::SetPoseLocalSpace(const hkArray<hkQsTransformf>& pose)
{
    return m_pose && m_pose->setPoseLocalSpace(pose) == HK_SUCCESS;
}

// Moves just the clock; the bones change when Sample next hands the new time to the pose source.
void CAnimAnimatedSkeleton::Tick(float seconds)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::Tick");
    m_time += seconds;
}

// Evaluates the pose source at the current clock. Attachment transforms are not refreshed here, so
// UpdateAttachments, or a getter that updates, has to run before they are read.
void CAnimAnimatedSkeleton::Sample(CEntity*, bool)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::Sample");
    if (!m_poseSource || !m_pose)
        return;
    hkArray<hkQsTransformf> pose;
    pose.setSize(GetBoneCount());
    // Starting from the reference pose gives a defined transform to bones that the source leaves
    // alone.
    for (int i = 0; i < pose.getSize(); ++i)
        pose[i] = m_skeleton->m_referencePose[i];
    m_poseSource(m_time, pose, m_poseSourceContext);
    SetPoseLocalSpace(pose);
}

// The record: the clock, the bone count, then per bone translation,
// rotation (x, y, z, w) and scale.
void CAnimAnimatedSkeleton::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    buffer.Put(m_time);
    const int bones = GetBoneCount();
    buffer.Put(int32_t(bones));
    TDynArray<float> values;
    // Each bone adds 3 + 4 + 3 = 10 floats, the stride DeserializeState counts on; 2 bones make
    // 20.
    for (int bone = 0; bone < bones; ++bone)
    {
        const hkQsTransformf& local = m_pose->getSyncedPoseLocalSpace()[bone];
        for (int i = 0; i < 3; ++i)
            values.PushBack(local.m_translation(i));
        for (int i = 0; i < 4; ++i)
            values.PushBack(local.m_rotation.m_vec(i));
        for (int i = 0; i < 3; ++i)
            values.PushBack(local.m_scale(i));
    }
    buffer.PutArray(values);
}

// Reads the fields in the order SerializeState wrote them, into locals first, so a record that is
// too short or has another bone count changes neither clock nor pose.
void CAnimAnimatedSkeleton::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    float time = 0.0f;
    int32_t bones = 0;
    TDynArray<float> values;
    // The bone count is compared before it is used: GetBoneCount is never negative, so a negative
    // count from the buffer ends here and does not reach the multiplication or the cast.
    if (!buffer.Get(time) || !buffer.Get(bones) || bones != GetBoneCount() || !buffer.GetArray(values) ||
        values.Count() != uint32_t(10 * bones))
        return;
    m_time = time;
    if (!m_pose)
        return;
    hkArray<hkQsTransformf> pose;
    pose.setSize(bones);
    for (int bone = 0; bone < bones; ++bone)
    {
        // Bone 1, for example, starts at value 10: translation 10 to 12, rotation 13 to 16, scale
        // 17 to 19.
        const float* v = &values[uint32_t(10 * bone)];
        pose[bone].m_translation.set(v[0], v[1], v[2]);
        pose[bone].m_rotation.m_vec.set(v[3], v[4], v[5], v[6]);
        pose[bone].m_scale.set(v[7], v[8], v[9]);
    }
    SetPoseLocalSpace(pose);
}

void CAnimAnimatedSkeleton::ApplyConstraints() { GStandInCalls.Record("CAnimAnimatedSkeleton::ApplyConstraints"); }

// Brings the attachment transforms up to the current pose, which setting a pose does not do by
// itself. UpdateAttachment passes over attachments that have no transform id.
void CAnimAnimatedSkeleton::UpdateAttachments()
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::UpdateAttachments");
    for (CAnimAttachment* attachment : m_attachments)
        UpdateAttachment(attachment);
}

// Writes at most one matrix per bone: with 30 bones, a count of 40 writes 30 and a count of 10
// writes 10. Entries beyond that keep their content, as does the whole array without a pose.
void CAnimAnimatedSkeleton::GetMatricesModelSpace(Matrix* out, int count) const
{
    if (!m_pose)
        return;
    HavokPoseToMatricesModelSpace(out, count < GetBoneCount() ? count : GetBoneCount(), m_pose);
}

void CAnimAnimatedSkeleton::Attach(CWorld* world, int parentTransformId)
{
    if (!GTransformManager || parentTransformId < 0)
        return;
    // Attaching again first gives back the old transform ids and leaves the old world's camera,
    // which is why Detach gets m_world before it is overwritten.
    if (IsAttached())
        Detach(m_world);
    m_world = world;
    m_parentTransformId = parentTransformId;
    for (CAnimAttachment* attachment : m_attachments)
    {
        // Each attachment owns one transform id from here until Detach frees it. The parent is set
        // before UpdateAttachment, which recomputes the transform and needs the parent for that.
        attachment->m_transformId = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(attachment->m_transformId, parentTransformId);
        UpdateAttachment(attachment);
    }
    if (m_fovCorrection && world && world->GetCamera())
        world->GetCamera()->RegisterFovCorrectionSkeleton(this);
}

// Undoes Attach. The camera comes from the argument, not from m_world, so callers pass the world
// they attached to.
void CAnimAnimatedSkeleton::Detach(CWorld* world)
{
    if (!IsAttached())
        return;
    for (CAnimAttachment* attachment : m_attachments)
    {
        const int id = attachment->m_transformId;
        if (id < 0)
            continue;
        // The link to the parent is cut while the id is still held; once freed, the id may no
        // longer be used, and -1 makes UpdateAttachment ignore the attachment.
        GTransformManager->Break(id, GTransformManager->GetParent(id));
        GTransformManager->FreeTransformId(id);
        attachment->m_transformId = -1;
    }
    // m_fovCorrection is not tested, so switching it off after Attach does not leave the skeleton
    // registered with the camera.
    if (world && world->GetCamera())
        world->GetCamera()->UnregisterFovCorrectionSkeleton(this);
    m_world = nullptr;
    m_parentTransformId = -1;
}

CAnimAttachment* CAnimAnimatedSkeleton::AddAttachment(const String& name, int bone,
                                                      const hkQsTransformf& boneFromAttachment)
{
    // This check is what lets ModelFromAttachment use the pose and bone index unchecked: an
    // attachment in the list has a valid bone, and so a skeleton and a pose.
    if (bone < 0 || bone >= GetBoneCount())
        return nullptr;
    auto* attachment = new CAnimAttachment();
    attachment->m_name = name;
    attachment->m_boneIndex = bone;
    attachment->m_boneFromAttachment = boneFromAttachment;
    m_attachments.PushBack(attachment);
    // An attachment added after Attach gets its transform at once, by the same steps Attach takes
    // for the earlier ones.
    if (IsAttached())
    {
        attachment->m_transformId = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(attachment->m_transformId, m_parentTransformId);
        UpdateAttachment(attachment);
    }
    return attachment;
}

// Names are not checked for duplicates when added; with two of the same name the first one added
// is found.
CAnimAttachment* CAnimAnimatedSkeleton::GetAttachment(const String& name)
{
    for (CAnimAttachment* attachment : m_attachments)
    {
        if (attachment->m_name == name)
            return attachment;
    }
    return nullptr;
}

// Writes the attachment's model-space place as the local values of its transform and answers the
// id, or -1 for null or while it has no transform. The scale is not passed on.
int CAnimAnimatedSkeleton::UpdateAttachment(CAnimAttachment* attachment)
{
    if (!attachment || attachment->m_transformId < 0)
        return -1;
    const int id = attachment->m_transformId;
    const hkQsTransformf model = ModelFromAttachment(*attachment);
    GTransformManager->SetLocalPosition(id, HavokVectorToVec3(model.m_translation));
    GTransformManager->SetLocalRotation(id, HavokQuaternionToQuaternion(model.m_rotation));
    // Whatever hangs on the attachment follows with the next update; the
    // attachment itself is current at once.
    GTransformManager->InvalidateRecursiveMT(id);
    GTransformManager->UpdateResursive(id);
    return id;
}

// An unknown name becomes null in GetAttachment and so ends as -1.
int CAnimAnimatedSkeleton::UpdateAttachment(const String& name) { return UpdateAttachment(GetAttachment(name)); }

// Refreshes the transform before answering, so the id can be read at once.
int CAnimAnimatedSkeleton::GetAttachmentTransformId(int index)
{
    if (index < 0 || index >= GetAttachmentCount())
        return -1;
    return UpdateAttachment(m_attachments[static_cast<uint32_t>(index)]);
}

// Unlike the overload by index, this one is const and updates nothing: the transform may still
// show an earlier pose.
int CAnimAnimatedSkeleton::GetAttachmentTransformId(const String& name) const
{
    for (const CAnimAttachment* attachment : m_attachments)
    {
        if (attachment->m_name == name)
            return attachment->m_transformId;
    }
    return -1;
}

// An unknown name gives the origin, which a caller cannot tell from an attachment that really is
// there.
Vec3 CAnimAnimatedSkeleton::GetAttachmentGlobalPosition(const String& name)
{
    CAnimAttachment* attachment = GetAttachment(name);
    if (!attachment)
        return Vec3(0.0f, 0.0f, 0.0f);
    // Updating first makes the world matrix follow the current pose. Without a transform there is
    // no world place, and the answer below is in model space.
    const int id = UpdateAttachment(attachment);
    if (id >= 0)
        return GTransformManager->GetWorldMatrix(id).GetTranslation();
    return HavokVectorToVec3(ModelFromAttachment(*attachment).m_translation);
}

// Takes the same path as GetAttachmentGlobalPosition: identity for an unknown name, model space
// while there is no transform.
Quaternion CAnimAnimatedSkeleton::GetAttachmentGlobalOrientation(const String& name)
{
    CAnimAttachment* attachment = GetAttachment(name);
    if (!attachment)
        return Quaternion::Identity();
    const int id = UpdateAttachment(attachment);
    if (id >= 0)
        return GTransformManager->GetWorldRotation(id);
    return HavokQuaternionToQuaternion(ModelFromAttachment(*attachment).m_rotation);
}

hkQsTransformf CAnimAnimatedSkeleton::ModelFromAttachment(const CAnimAttachment& attachment) const
{
    hkQsTransformf model;
    // Bone first, then the offset within it: an unrotated, unscaled bone at (0, 1, 0) and an
    // offset of (0.1, 0, 0) give (0.1, 1, 0). Swapped, the offset would not turn with the bone.
    model.setMul(m_pose->calculateBoneModelSpace(attachment.m_boneIndex), attachment.m_boneFromAttachment);
    // Rounding in the product can pull the quaternion off unit length, and it is used as a pure
    // rotation afterwards.
    model.m_rotation.normalize();
    return model;
}

// The procedural transform and IK calls record their name and drop their arguments; the pose is
// not changed by them.
void CAnimAnimatedSkeleton::ProceduralTransformCreateRotation(int, const Vec3&, float, float)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformCreateRotation");
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateLookAt(int, int, const String&, const Vec3&, float, float, float)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformCreateLookAt");
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateOverride(int)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformCreateOverride");
}

void CAnimAnimatedSkeleton::ProceduralTransformCreateLocalSpace(int)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformCreateLocalSpace");
}

void CAnimAnimatedSkeleton::ProceduralTransformSetFloat(int, const String&, float)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformSetFloat");
}

void CAnimAnimatedSkeleton::ProceduralTransformSetVec4(int, const String&, const Vec4&)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformSetVec4");
}

void CAnimAnimatedSkeleton::ProceduralTransformClear(int)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::ProceduralTransformClear");
}

void CAnimAnimatedSkeleton::IKSetFilterParams(float, float)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::IKSetFilterParams");
}

void CAnimAnimatedSkeleton::IKCreateFootPlacementSolver(const CScriptObject&)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::IKCreateFootPlacementSolver");
}

void CAnimAnimatedSkeleton::IKCreateThreeJointsSolver(const CScriptObject&)
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::IKCreateThreeJointsSolver");
}

// --- Blend trees ---

int CBlendTreeController::Find(const String& name) const
{
    // PlayAnimation adds a name only when this search misses it, so the first match is enough.
    for (uint32_t i = 0; i < m_running.Count(); ++i)
        if (m_running[i].m_name == name)
            return int(i);
    return -1;
}

// Playing a running animation again keeps its entry and speed: set to 2.0 and played again it
// stays at 2.0, while a stop and a new play bring back 1.0.
bool CBlendTreeController::PlayAnimation(const String& name)
{
    if (Find(name) < 0)
        m_running.PushBack(SRunning{name, 1.0f});
    return true;
}

// Custom animations are one flag, not an entry in m_running, so StopAnimation cannot end one by
// its name.
bool CBlendTreeController::PlayCustomAnimationFile(const String&, float, bool, bool)
{
    m_customAnimationRunning = true;
    return true;
}

void CBlendTreeController::StopAnimation(const String& name)
{
    const int found = Find(name);
    if (found >= 0)
        m_running.RemoveAt(uint32_t(found));
}

// A speed is stored only for a running animation; set before the play, it is refused and not
// remembered.
bool CBlendTreeController::SetAnimationSpeed(const String& name, float speed)
{
    const int found = Find(name);
    if (found < 0)
        return false;
    m_running[uint32_t(found)].m_speed = speed;
    return true;
}

// 0 stands for "not running" but is also what a running animation set to 0 answers.
float CBlendTreeController::GetAnimationSpeed(const String& name) const
{
    const int found = Find(name);
    return found < 0 ? 0.0f : m_running[uint32_t(found)].m_speed;
}

// No length or progress is known here: false, with the output argument left unwritten.
bool CBlendTreeController::GetAnimationLength(const String&, float&) const { return false; }

bool CBlendTreeController::GetAnimationProgress(const String&, float&) const { return false; }

// Called when animations start or stop, not each frame, so m_physicsSystemController has to be set
// before the first play; without it the call does nothing.
void CAnimatedSystemBlendTreeController::Enable(bool on) const
{
    if (m_physicsSystemController && GAnimatedSystemAnimation)
        GAnimatedSystemAnimation->EnableAnimation(*m_physicsSystemController, on);
}

bool CAnimatedSystemBlendTreeController::PlayAnimation(const String& name)
{
    // Read before the base call, because afterwards the list holds at least this animation.
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::PlayAnimation(name);
    if (wasEmpty)
        Enable(true);
    return true;
}

bool CAnimatedSystemBlendTreeController::PlayCustomAnimationFile(const String& name, float blend, bool loop, bool last)
{
    // Both kinds of animation count: if either already runs, the system was enabled by that
    // earlier play.
    const bool wasIdle = m_running.Empty() && !m_customAnimationRunning;
    CBlendTreeController::PlayCustomAnimationFile(name, blend, loop, last);
    if (wasIdle)
        Enable(true);
    return true;
}

void CAnimatedSystemBlendTreeController::StopAnimation(const String& name)
{
    const bool wasEmpty = m_running.Empty();
    CBlendTreeController::StopAnimation(name);
    // Disables only when this call removed the last entry and no custom animation runs. With just
    // "open" in the list, stopping "open" disables; stopping an unknown name does not.
    if (!wasEmpty && m_running.Empty() && !m_customAnimationRunning)
        Enable(false);
}

void CAnimatedSystemBlendTreeController::StopCustomAnimation()
{
    const bool wasRunning = m_customAnimationRunning;
    CBlendTreeController::StopCustomAnimation();
    // Named animations still in the list keep the system enabled; the last StopAnimation then
    // disables it.
    if (wasRunning && m_running.Empty())
        Enable(false);
}

// Picks the controller from the definition's "Class" and leaves the new object to the caller. A
// definition that is no table or lacks the key counts as class 0, which gives the error and null,
// as does a null skeleton with any class.
CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent*, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& definition)
{
    const int treeClass = definition.IsTable() && definition.Exist("Class") ? definition.GetInt("Class") : 0;
    if (skeleton && treeClass == int(EBlendTreeClasses::ANIMATED_SYSTEM))
        return new CAnimatedSystemBlendTreeController();
    // A bit test, not a comparison: 16, 32 and 48 pass, and so does 17, as 17 & 48 is 16. The
    // exact match above comes first and wins should its value share one of these bits.
    if (skeleton && (treeClass & (16 | 32)) != 0)
        return new CBlendTreeController();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CBlendTreeFactory::CreateBlendTree: no blend tree of class %d\n", treeClass);
    return nullptr;
}

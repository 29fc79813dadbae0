// The animated skeleton's stand-in: a kit pose over the resource's skeleton
// and attachment transforms in the world's transform manager. An
// attachment's transform is a child of the transform the skeleton is
// attached to, its local values the attachment's place in model space.
#include "engine/animation/AnimationStandIn.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"

CAnimAnimatedSkeleton::CAnimAnimatedSkeleton() = default;

CAnimAnimatedSkeleton::CAnimAnimatedSkeleton(const String& skeletonPath)
{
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
        if (owner.getLength() > 0 && !(owner == m_skeleton->m_name))
            continue;
        hkQsTransformf frame;
        frame.set4x4ColumnMajor(&attachment->m_boneFromAttachment.m_col0.m_quad[0]);
        AddAttachment(String(attachment->m_name.cString()), attachment->m_boneIndex, frame);
    }
}

CAnimAnimatedSkeleton* CAnimAnimatedSkeleton::CreateOfSameResource() const
{
    auto* copy = new CAnimAnimatedSkeleton();
    copy->m_resource = m_resource;
    if (m_resource)
        m_resource->AddRef(false, 0);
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
    delete m_pose;
    if (m_resource)
        m_resource->RemoveRef(0);
}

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

bool CAnimAnimatedSkeleton::SetPoseLocalSpace(const hkArray<hkQsTransformf>& pose)
{
    return m_pose && m_pose->setPoseLocalSpace(pose) == HK_SUCCESS;
}

void CAnimAnimatedSkeleton::Tick(float) { GStandInCalls.Record("CAnimAnimatedSkeleton::Tick"); }

void CAnimAnimatedSkeleton::Sample(CEntity*, bool) { GStandInCalls.Record("CAnimAnimatedSkeleton::Sample"); }

void CAnimAnimatedSkeleton::ApplyConstraints() { GStandInCalls.Record("CAnimAnimatedSkeleton::ApplyConstraints"); }

void CAnimAnimatedSkeleton::UpdateAttachments()
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::UpdateAttachments");
    for (CAnimAttachment* attachment : m_attachments)
        UpdateAttachment(attachment);
}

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
    if (IsAttached())
        Detach(m_world);
    m_world = world;
    m_parentTransformId = parentTransformId;
    for (CAnimAttachment* attachment : m_attachments)
    {
        attachment->m_transformId = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(attachment->m_transformId, parentTransformId);
        UpdateAttachment(attachment);
    }
    if (m_fovCorrection && world && world->GetCamera())
        world->GetCamera()->RegisterFovCorrectionSkeleton(this);
}

void CAnimAnimatedSkeleton::Detach(CWorld* world)
{
    if (!IsAttached())
        return;
    for (CAnimAttachment* attachment : m_attachments)
    {
        const int id = attachment->m_transformId;
        if (id < 0)
            continue;
        GTransformManager->Break(id, GTransformManager->GetParent(id));
        GTransformManager->FreeTransformId(id);
        attachment->m_transformId = -1;
    }
    if (world && world->GetCamera())
        world->GetCamera()->UnregisterFovCorrectionSkeleton(this);
    m_world = nullptr;
    m_parentTransformId = -1;
}

CAnimAttachment* CAnimAnimatedSkeleton::AddAttachment(const String& name, int bone,
                                                      const hkQsTransformf& boneFromAttachment)
{
    if (bone < 0 || bone >= GetBoneCount())
        return nullptr;
    auto* attachment = new CAnimAttachment();
    attachment->m_name = name;
    attachment->m_boneIndex = bone;
    attachment->m_boneFromAttachment = boneFromAttachment;
    m_attachments.PushBack(attachment);
    if (IsAttached())
    {
        attachment->m_transformId = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(attachment->m_transformId, m_parentTransformId);
        UpdateAttachment(attachment);
    }
    return attachment;
}

CAnimAttachment* CAnimAnimatedSkeleton::GetAttachment(const String& name)
{
    for (CAnimAttachment* attachment : m_attachments)
    {
        if (attachment->m_name == name)
            return attachment;
    }
    return nullptr;
}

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

int CAnimAnimatedSkeleton::UpdateAttachment(const String& name) { return UpdateAttachment(GetAttachment(name)); }

int CAnimAnimatedSkeleton::GetAttachmentTransformId(int index)
{
    if (index < 0 || index >= GetAttachmentCount())
        return -1;
    return UpdateAttachment(m_attachments[static_cast<uint32_t>(index)]);
}

int CAnimAnimatedSkeleton::GetAttachmentTransformId(const String& name) const
{
    for (const CAnimAttachment* attachment : m_attachments)
    {
        if (attachment->m_name == name)
            return attachment->m_transformId;
    }
    return -1;
}

Vec3 CAnimAnimatedSkeleton::GetAttachmentGlobalPosition(const String& name)
{
    CAnimAttachment* attachment = GetAttachment(name);
    if (!attachment)
        return Vec3(0.0f, 0.0f, 0.0f);
    const int id = UpdateAttachment(attachment);
    if (id >= 0)
        return GTransformManager->GetWorldMatrix(id).GetTranslation();
    return HavokVectorToVec3(ModelFromAttachment(*attachment).m_translation);
}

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
    model.setMul(m_pose->calculateBoneModelSpace(attachment.m_boneIndex), attachment.m_boneFromAttachment);
    model.m_rotation.normalize();
    return model;
}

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

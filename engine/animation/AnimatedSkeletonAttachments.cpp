// The animated skeleton's attachments in the world's transform manager: an
// attachment's transform is a child of the transform the skeleton is
// attached to, its local values the attachment's place in model space.
// Compiled with the world, which owns the transform manager and the camera.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"

void CAnimAnimatedSkeleton::UpdateAttachments()
{
    GStandInCalls.Record("CAnimAnimatedSkeleton::UpdateAttachments");
    // An attachment that holds no transform is passed over: UpdateAttachment answers -1 for it and
    // writes nothing, so on a detached skeleton this changes nothing.
    for (CAnimAttachment* attachment : m_attachments)
        UpdateAttachment(attachment);
}

void CAnimAnimatedSkeleton::Attach(CWorld* world, int parentTransformId)
{
    // Without the transform manager or a parent the call changes nothing; a skeleton that was
    // attached before keeps its old parent and transforms.
    if (!GTransformManager || parentTransformId < 0)
        return;
    // The old transforms go back first, through the world they were made for. Otherwise the loop
    // below would overwrite their ids and they could no longer be freed.
    if (IsAttached())
        Detach(m_world);
    m_world = world;
    m_parentTransformId = parentTransformId;
    for (CAnimAttachment* attachment : m_attachments)
    {
        attachment->m_transformId = GTransformManager->GetTransformId(nullptr);
        // The parent has to be set before the update, because the local values written there are
        // relative to it.
        GTransformManager->SetParent(attachment->m_transformId, parentTransformId);
        UpdateAttachment(attachment);
    }
    if (m_fovCorrection && world && world->GetCamera())
        world->GetCamera()->RegisterFovCorrectionSkeleton(this);
}

// The world must be the one given to Attach: the camera is looked up through the argument, and
// m_world is not consulted. A second call returns at once.
void CAnimAnimatedSkeleton::Detach(CWorld* world)
{
    if (!IsAttached())
        return;
    for (CAnimAttachment* attachment : m_attachments)
    {
        const int id = attachment->m_transformId;
        if (id < 0)
            continue;
        // The link to the parent is cut while the id is still held, so that the parent is not left
        // with a child that has been given back.
        GTransformManager->Break(id, GTransformManager->GetParent(id));
        GTransformManager->FreeTransformId(id);
        // From here on UpdateAttachment answers -1 and the global getters fall back to model
        // space.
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
    CAnimAttachment* attachment = PushAttachment(name, bone, boneFromAttachment);
    // An attachment added late gets its transform here, by the same steps as in Attach; otherwise
    // it would have none until the next Attach. PushAttachment may answer null, which goes back to
    // the caller.
    if (attachment && IsAttached())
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
    // Only translation and rotation are handed over; a scale in the model transform does not reach
    // the attachment's transform.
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
    // The range is tested while the index is still signed, since -1 cast to unsigned would become
    // a huge index.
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
    // Without a transform the answer is in model space, not world space. With the parent unrotated
    // at (10, 0, 0) and the attachment at (0, 0, 1.5), an attached skeleton answers (10, 0, 1.5),
    // a detached one (0, 0, 1.5).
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
    // The order matters: the offset is in the bone's space, so the bone's transform goes on the
    // left. An unrotated bone at (0, 0, 1) with an offset of (0, 0, 0.2) gives (0, 0, 1.2). The
    // pose must exist.
    model.setMul(m_pose->calculateBoneModelSpace(attachment.m_boneIndex), attachment.m_boneFromAttachment);
    // Multiplying rotations lets rounding pull the quaternion off unit length, which a rotation
    // must have.
    model.m_rotation.normalize();
    return model;
}

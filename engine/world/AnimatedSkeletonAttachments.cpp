// The animated skeleton's attachments in the world's transform manager: an
// attachment's transform is a child of the owning entity's transform, its
// local values the attachment's place in model space, written when
// something hangs below it or when it is asked for. Compiled with the
// world, which owns the transform manager and the camera.
#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"

namespace
{
constexpr int None = CTransformManager::InvalidId;

// The None test comes first, so an attachment that has no transform yet never reaches the manager.
bool HasChild(int id) { return id != None && GTransformManager->GetFirstChild(id) != None; }
} // namespace

// Evaluates the bone from the current pose on every call and keeps nothing, so the result is only
// as recent as m_pose.
Matrix CAnimAnimatedSkeleton::AttachmentModelMatrix(const CAnimAttachment& attachment) const
{
    Matrix bone;
    HavokTransformToMatrix(&bone, m_pose->calculateBoneModelSpace(int(attachment.m_bone)));
    return AnimAttachmentMath::AttachmentMatrix(attachment.m_offset, bone);
}

// Stores m as local values under the owning entity's transform, so m must be in model space. World
// matrices are not refreshed here: each caller invalidates the transform afterwards, and would
// otherwise go on reading the old placement.
void CAnimAnimatedSkeleton::WriteAttachment(const CAnimAttachment& attachment, const Matrix& m) const
{
    Vec3 position;
    Quaternion rotation;
    AnimAttachmentMath::Decompose(m, position, rotation);
    GTransformManager->SetLocalPosition(attachment.m_transformId, position);
    GTransformManager->SetLocalRotation(attachment.m_transformId, rotation);
}

// Takes and returns a matrix in the parent's space. The parent's world matrix and its inverse are
// both handed over because the camera matrices work in world space while WriteAttachment needs
// local values. Without a world, a camera or a parent, m comes back unchanged.
Matrix CAnimAnimatedSkeleton::FovCorrect(const Matrix& m, int parentTransformId) const
{
    const CEntityCamera* camera = m_world ? m_world->GetCamera() : nullptr;
    if (!camera || parentTransformId == None)
        return m;
    return AnimAttachmentMath::FovCorrected(
        m, GTransformManager->GetWorldMatrix(parentTransformId),
        camera->GetMatrix(CAMERA_MODE_WEAPON, CEntityCamera::MATRIX_VIEW_PROJ, CEntityCamera::VARIANT_CENTRE),
        camera->GetMatrix(CAMERA_MODE_WORLD, CEntityCamera::MATRIX_INV_VIEW_PROJ, CEntityCamera::VARIANT_CENTRE),
        GTransformManager->GetInverseWorldMatrix(parentTransformId));
}

// Refreshes only attachments that have something hanging below them; the rest wait until
// UpdateAttachment is asked for them. Without field of view correction the transforms are just
// marked for a later update, with it they are recomputed on the spot.
void CAnimAnimatedSkeleton::UpdateAttachments()
{
    if (!IsAttached())
        return;
    if (!m_fovCorrection)
    {
        for (const CAnimAttachment& attachment : m_attachments)
        {
            if (!HasChild(attachment.m_transformId))
                continue;
            WriteAttachment(attachment, AttachmentModelMatrix(attachment));
            GTransformManager->InvalidateRecursiveMT(attachment.m_transformId);
        }
        return;
    }
    // The camera runs this after the transform pass has begun: the corrected
    // attachments and what hangs on them are brought up to date at once.
    const int parent = m_attachments.Count() != 0 ? GTransformManager->GetParent(m_attachments[0].m_transformId) : None;
    // The first attachment's parent stands for all of them, since Attach gives every attachment
    // the same one.
    if (parent == None)
        return;
    for (const CAnimAttachment& attachment : m_attachments)
    {
        if (!HasChild(attachment.m_transformId))
            continue;
        const Matrix m = AttachmentModelMatrix(attachment);
        // Attachments excluded by SetUseFovCorrection take the plain model matrix but still go
        // through the immediate update below.
        WriteAttachment(attachment, attachment.m_fov ? FovCorrect(m, parent) : m);
        GTransformManager->InvalidateRecursiveMT(attachment.m_transformId);
        // Must follow the write and the invalidation, as it recomputes the attachment and its
        // descendants from the values just stored.
        GTransformManager->ForceUpdateWithAllDescendants(attachment.m_transformId);
    }
}

// The on-demand path: computes, writes and updates one attachment whether or not it has children,
// then returns its transform id, ready for a world matrix read. None means a null attachment or
// one that is not attached.
int CAnimAnimatedSkeleton::UpdateAttachment(const CAnimAttachment* attachment) const
{
    if (!attachment || attachment->m_transformId == None)
        return None;
    const int id = attachment->m_transformId;
    Matrix m = AttachmentModelMatrix(*attachment);
    // Same correction as in UpdateAttachments, so an attachment lands in the same place whichever
    // path wrote it last.
    if (m_fovCorrection && attachment->m_fov)
        m = FovCorrect(m, GTransformManager->GetParent(id));
    WriteAttachment(*attachment, m);
    GTransformManager->InvalidateRecursiveMT(id);
    GTransformManager->UpdateResursive(id);
    return id;
}

int CAnimAnimatedSkeleton::UpdateAttachment(const String& name) const { return UpdateAttachment(GetAttachment(name)); }

// Gives every attachment a transform of its own under parentTransformId. An invalid parent returns
// before anything changes, so an existing attachment to another parent stays as it was.
void CAnimAnimatedSkeleton::Attach(CWorld* world, int parentTransformId)
{
    if (parentTransformId == None)
        return;
    // Attaching again must not leave the first transforms behind.
    if (IsAttached())
        Detach(m_world);
    m_world = world;
    m_parentTransformId = parentTransformId;
    for (CAnimAttachment& attachment : m_attachments)
    {
        // The id is owned by the attachment from here until Detach frees it.
        attachment.m_transformId = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(attachment.m_transformId, parentTransformId);
    }
    if (m_fovCorrection && world && world->GetCamera())
        world->GetCamera()->RegisterFovCorrectionSkeleton(this);
}

// Undoes Attach: leaves the camera's list, detaches the entities hanging on the attachments, then
// frees the transforms. With a null world the camera and the hanging entities are not told.
// Calling it on a skeleton that is not attached does nothing.
void CAnimAnimatedSkeleton::Detach(CWorld* world)
{
    if (!IsAttached())
        return;
    // The camera holds a pointer to this skeleton, so it is taken off the list before the
    // transforms it would update are freed.
    if (m_fovCorrection && world && world->GetCamera())
        world->GetCamera()->UnregisterFovCorrectionSkeleton(this);
    for (CAnimAttachment& attachment : m_attachments)
    {
        const int id = attachment.m_transformId;
        if (id == None)
            continue;
        // An entity's Detach unlinks it: the next sibling is read first.
        for (int child = GTransformManager->GetFirstChild(id); child != None;)
        {
            const int next = GTransformManager->GetNextSibling(child);
            CEntity* owner = GTransformManager->GetOwner(child);
            if (owner && world)
                owner->Detach(world);
            child = next;
        }
        // Unlinked from the parent before the id is given back, so the parent's child list does
        // not keep a freed id.
        GTransformManager->SetParent(id, None);
        GTransformManager->FreeTransformId(id);
        // Resetting the id makes later UpdateAttachment calls answer None instead of touching a
        // freed transform.
        attachment.m_transformId = None;
    }
    m_world = nullptr;
    m_parentTransformId = None;
}

// Turns correction on for the skeleton and off for the attachments named in a comma-separated
// list: "a,b" clears m_fov on a and b. The flag is only ever cleared here, so a second call with
// another list adds to the exclusions. A null list excludes nothing by intent of the fallback.
void CAnimAnimatedSkeleton::SetUseFovCorrection(const char* excluded)
{
    m_fovCorrection = true;
    TDynArray<String> names;
    String(excluded ? excluded : "").Split(String(","), names);
    for (CAnimAttachment& attachment : m_attachments)
        for (const String& name : names)
            if (attachment.m_name == name)
                attachment.m_fov = false;
    // Only an attached skeleton is listed: Detach is what takes it off the
    // camera's list again.
    if (IsAttached() && m_world && m_world->GetCamera())
        m_world->GetCamera()->RegisterFovCorrectionSkeleton(this);
}

// The first match wins when names repeat. The pointer refers into m_attachments and is good only
// while that array is not changed.
const CAnimAttachment* CAnimAnimatedSkeleton::GetAttachment(const String& name) const
{
    for (const CAnimAttachment& attachment : m_attachments)
        if (attachment.m_name == name)
            return &attachment;
    return nullptr;
}

// An unknown name gives 0, the same answer as an attachment on bone 0; use GetAttachment where the
// two must be told apart.
uint32_t CAnimAnimatedSkeleton::GetAttachmentBoneIndex(const String& name) const
{
    const CAnimAttachment* attachment = GetAttachment(name);
    return attachment ? attachment->m_bone : 0u;
}

int CAnimAnimatedSkeleton::GetAttachmentTransformId(const String& name) const
{
    // Unlike UpdateAttachment by name, this passes over a match without a transform and goes on to
    // a later one of the same name.
    for (const CAnimAttachment& attachment : m_attachments)
        if (attachment.m_name == name && attachment.m_transformId != None)
            return UpdateAttachment(&attachment);
    return None;
}

int CAnimAnimatedSkeleton::GetAttachmentTransformId(unsigned index) const
{
    // The range test guards the indexing; an index equal to the count already gives None.
    return index < m_attachments.Count() ? UpdateAttachment(&m_attachments[index]) : None;
}

Vec3 CAnimAnimatedSkeleton::GetAttachmentGlobalPosition(const char* name)
{
    // Updating first makes the world matrix read below reflect the current pose. None also covers
    // an attachment that exists on a skeleton that is not attached, so the warning appears then
    // too.
    const int id = UpdateAttachment(GetAttachment(String(name ? name : "")));
    if (id == None)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Attachment %s not found\n", name ? name : "");
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    return GTransformManager->GetWorldMatrix(id).GetTranslation();
}

// Works as GetAttachmentGlobalPosition does, with the identity rotation as the answer on failure.
Quaternion CAnimAnimatedSkeleton::GetAttachmentGlobalOrientation(const char* name)
{
    const int id = UpdateAttachment(GetAttachment(String(name ? name : "")));
    if (id == None)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Attachment %s not found\n", name ? name : "");
        return Quaternion::Identity();
    }
    return GTransformManager->GetWorldRotation(id);
}

// Appends copies to out without clearing it. A copy's m_transformId is the one held at the time of
// the call and is not updated by a later Attach or Detach.
void CAnimAnimatedSkeleton::GetAttachmentsForBone(unsigned bone, TDynArray<CAnimAttachment>& out) const
{
    for (const CAnimAttachment& attachment : m_attachments)
        if (attachment.m_bone == bone)
            out.PushBack(attachment);
}

// The skinned mesh's ragdoll state record: a script table that saves this
// entity's sub-ragdoll id, world transform, local pose and pinned bone and,
// recursively, the splits made on it, and restores them by splitting again.
// Saves are outside input: a record is checked whole before anything
// changes (ids inside the slot mask, bones of the ragdoll, exactly 7 finite
// floats per transform), and a record that fails is refused.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/ScriptStrings.h"

#include <cmath>
#include <vector>

namespace
{
// Sub-ragdoll ids live in a 32-bit slot mask.
constexpr int MaxSubRagdollId = 32;

// Writes seven floats from index first on: translation x, y, z, then the quaternion's x, y, z, w.
// Bone 2 of a pose starts at 14 and fills 14 to 20. ReadTransform depends on this order, and the
// scale is not saved.
void WriteTransform(CScriptObject& array, int first, const hkQsTransformf& t)
{
    for (int i = 0; i < 3; ++i)
        array.Set(first + i, t.m_translation(i));
    for (int i = 0; i < 4; ++i)
        array.Set(first + 3 + i, t.m_rotation.m_vec(i));
}

// The inverse of WriteTransform. It tests neither size nor type, so the array must have passed
// IsFloatArray first.
hkQsTransformf ReadTransform(const CScriptObject& array, int first)
{
    hkQsTransformf t;
    // The seven floats hold no scale; the identity supplies a scale of 1.
    t.setIdentity();
    t.m_translation.set(array.GetFloat(first), array.GetFloat(first + 1), array.GetFloat(first + 2));
    t.m_rotation.set(array.GetFloat(first + 3), array.GetFloat(first + 4), array.GetFloat(first + 5),
                     array.GetFloat(first + 6));
    return t;
}

// An array of exactly count finite numbers.
bool IsFloatArray(const CScriptObject& array, int count)
{
    if (!array.IsArray() || array.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const CScriptObject value = array.GetSubElement(i);
        const CScriptObject::eType type = value.GetType();
        // Whole numbers may come as integers, so both number types pass and everything else is
        // refused.
        if (type != CScriptObject::eType::TYPE_FLOAT && type != CScriptObject::eType::TYPE_INTEGER)
            return false;
        // One NaN or infinity would spread through every transform computed from it.
        if (!std::isfinite(value.GetFloat()))
            return false;
    }
    return true;
}

bool IsInteger(const CScriptObject& value) { return value.GetType() == CScriptObject::eType::TYPE_INTEGER; }

// The record and the part records below it hold ids, bones and transforms
// this ragdoll can take.
bool IsSoundRecord(const CScriptObject& record, int boneCount, int depth)
{
    // The top record has depth 0 and each nested part adds 1, so depth 32 still passes and 33
    // fails. This also ends the recursion on a table that contains itself.
    if (!record.IsTable() || depth > MaxSubRagdollId)
        return false;
    // With noneAllowed, -1 passes as "no bone". Only the pinned bone may be none; the bones of a
    // split must exist.
    const auto isBone = [boneCount](const CScriptObject& value, bool noneAllowed)
    {
        if (!IsInteger(value))
            return false;
        const int bone = value.GetInt();
        return (bone >= 0 && bone < boneCount) || (noneAllowed && bone == -1);
    };
    // The record's own keys are optional: an absent one passes here and is skipped by the restore.
    // The range 0 to 31 also lets RestoreRagdollState narrow the id to 8 bits without loss.
    if (record.Exist(GSQStr_RagdollPartId))
    {
        const CScriptObject id = record.GetSubElement(GSQStr_RagdollPartId);
        if (!IsInteger(id) || id.GetInt() < 0 || id.GetInt() >= MaxSubRagdollId)
            return false;
    }
    if (record.Exist(GSQStr_Transform) && !IsFloatArray(record.GetSubElement(GSQStr_Transform), 7))
        return false;
    // Seven floats for each bone of the skeleton: 20 bones need exactly 140. The restore reads
    // them by index without another check.
    if (record.Exist(GSQStr_BoneTransforms) &&
        !IsFloatArray(record.GetSubElement(GSQStr_BoneTransforms), 7 * boneCount))
        return false;
    if (record.Exist(GSQStr_PinnedBone) && !isBone(record.GetSubElement(GSQStr_PinnedBone), true))
        return false;
    if (!record.Exist(GSQStr_Parts))
        return true;
    const CScriptObject parts = record.GetSubElement(GSQStr_Parts);
    if (!parts.IsArray())
        return false;
    for (int i = 0; i < parts.GetSize(); ++i)
    {
        const CScriptObject part = parts.GetSubElement(i);
        // Unlike the record's own keys, a part's type and bone are required, since no split can be
        // repeated without them.
        if (!part.IsTable() || !IsInteger(part.GetSubElement(GSQStr_Type)) ||
            !isBone(part.GetSubElement(GSQStr_Bone), false))
            return false;
        // The low byte of the type picks the kind of split, 0 for one at a bone and anything else
        // for one in the middle. RestoreRagdollState applies the same mask, so the second bone is
        // checked exactly when it will be used.
        const bool middle = (part.GetInt(GSQStr_Type) & 0xFF) != 0;
        if (middle && !isBone(part.GetSubElement(GSQStr_ReattachedBone), false))
            return false;
        // The nested record is held to the same bone count, because the pieces share the ragdoll's
        // skeleton.
        if (part.Exist(GSQStr_Part) && !IsSoundRecord(part.GetSubElement(GSQStr_Part), boneCount, depth + 1))
            return false;
    }
    return true;
}
} // namespace

// Without a sub-ragdoll or a skeleton the result is an empty table, which IsSoundRecord accepts.
// Each part's entity writes its own record through this same method, so the tables nest as the
// splits do.
CScriptObject CEntitySkinnedMesh::SerializeRagdollState()
{
    CScriptObject table = CScriptObject::CreateTable();
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    const hkaSkeleton* skeleton = m_ragdoll ? m_ragdoll->GetRagdollSkeleton() : nullptr;
    if (!sub || !skeleton)
        return table;
    table.Set(GSQStr_RagdollPartId, int(m_subRagdollId));
    CScriptObject transform = CScriptObject::CreateArray(7);
    WriteTransform(transform, 0, sub->GetWorldTransform());
    table.SetValue(GSQStr_Transform, transform);
    if (m_parts.Count() != 0)
    {
        CScriptObject parts = CScriptObject::CreateArray(int(m_parts.Count()));
        for (uint32_t i = 0; i < m_parts.Count(); ++i)
        {
            const CPart& part = m_parts[i];
            CScriptObject record = CScriptObject::CreateTable();
            record.Set(GSQStr_Type, int(part.m_type));
            record.Set(GSQStr_Bone, int(part.m_bone));
            record.Set(GSQStr_Attached, part.m_attached != 0);
            // The second value depends on the type: for a middle split it is the reattached bone,
            // for a split at a bone its low byte is the attachment flag.
            if (part.m_type)
                record.Set(GSQStr_ReattachedBone, int(part.m_secondValue));
            else
                record.Set(GSQStr_Attachment, (part.m_secondValue & 0xFFu) != 0);
            if (part.m_entity)
                record.SetValue(GSQStr_Part, part.m_entity->SerializeRagdollState());
            parts.SetValue(int(i), record);
        }
        table.SetValue(GSQStr_Parts, parts);
    }
    const int bones = skeleton->m_bones.getSize();
    // GetPoseLocalSpace gets only a pointer, so the buffer must have room for every bone of the
    // skeleton, not just for those of this piece.
    std::vector<hkQsTransformf> pose(static_cast<size_t>(bones));
    sub->GetPoseLocalSpace(pose.data());
    // A stump is a body of no bone of the piece's instance: its place comes
    // from the world-space pose, else the restore would put it at the
    // piece's origin.
    if (const uint32_t stumps = sub->GetAttachmentMask())
    {
        std::vector<hkQsTransformf> world(static_cast<size_t>(bones));
        sub->GetPoseWorldSpace(world.data());
        hkQsTransformf modelFromWorld;
        // Takes a world-space bone into the piece's space. With the piece at (10, 0, 0) and
        // unrotated, a stump at (12, 0, 0) is saved as (2, 0, 0).
        modelFromWorld.setInverse(sub->GetWorldTransform());
        for (int bone = 0; bone < bones; ++bone)
            if (stumps & CPhysicsRagdoll::BoneBit(bone))
                pose[size_t(bone)].setMul(modelFromWorld, world[size_t(bone)]);
    }
    CScriptObject boneTransforms = CScriptObject::CreateArray(7 * bones);
    for (int bone = 0; bone < bones; ++bone)
        WriteTransform(boneTransforms, 7 * bone, pose[size_t(bone)]);
    table.SetValue(GSQStr_BoneTransforms, boneTransforms);
    table.Set(GSQStr_PinnedBone, sub->GetPinnedBone());
    return table;
}

// The whole tree of records is checked once, here. A false result means that nothing was changed;
// nested parts then go straight to RestoreRagdollState.
bool CEntitySkinnedMesh::DeserializeRagdollState(const CScriptObject& table)
{
    const hkaSkeleton* skeleton = m_ragdoll ? m_ragdoll->GetRagdollSkeleton() : nullptr;
    if (!skeleton || !IsSoundRecord(table, skeleton->m_bones.getSize(), 0))
        return false;
    RestoreRagdollState(table);
    return true;
}

// Needs a ragdoll with a skeleton and a record that passed IsSoundRecord. The order is id, place,
// splits, pose and pin, as the later steps work on what the earlier ones set up.
void CEntitySkinnedMesh::RestoreRagdollState(const CScriptObject& table)
{
    const hkaSkeleton* skeleton = m_ragdoll->GetRagdollSkeleton();
    if (table.Exist(GSQStr_RagdollPartId))
    {
        const uint8_t id = static_cast<uint8_t>(table.GetInt(GSQStr_RagdollPartId));
        if (id != m_subRagdollId)
        {
            // The ragdoll's slot and the entity's id change together; otherwise the entity would
            // refer to a slot that is no longer its own.
            m_ragdoll->SetSubRagdollId(m_subRagdollId, id);
            m_subRagdollId = id;
        }
    }
    hkQsTransformf transform;
    transform.setIdentity();
    if (table.Exist(GSQStr_Transform))
        transform = ReadTransform(table.GetSubElement(GSQStr_Transform), 0);
    // Only a piece with a nonzero id moves its entity to the saved place. For id 0 the transform
    // is still passed to SetPose below.
    if (m_subRagdollId != 0)
        SetLocalTransformContinuous(HavokVectorToVec3(transform.m_translation),
                                    HavokQuaternionToQuaternion(transform.m_rotation));
    if (table.Exist(GSQStr_Parts))
    {
        const CScriptObject parts = table.GetSubElement(GSQStr_Parts);
        for (int i = 0; i < parts.GetSize(); ++i)
        {
            const CScriptObject record = parts.GetSubElement(i);
            const int bone = record.GetInt(GSQStr_Bone);
            const bool middle = (record.GetInt(GSQStr_Type) & 0xFF) != 0;
            const uint8_t id = middle ? SplitRagdollAtMiddle(bone, record.GetInt(GSQStr_ReattachedBone))
                                      : SplitRagdollAtBone(bone, record.GetBool(GSQStr_Attachment) ? 1u : 0u);
            // A split that gives no piece has added no part, so its record is skipped with
            // everything nested in it, and the next one is tried.
            if (id == NoSubRagdoll)
                continue;
            // A successful split appends its part, so the last element belongs to this record.
            CPart& part = m_parts[m_parts.Count() - 1];
            if (record.Exist(GSQStr_Part))
                part.m_entity->RestoreRagdollState(record.GetSubElement(GSQStr_Part));
            // The nested record is restored before this point, while the piece is still in the
            // world. Only then is a piece that was saved as detached taken out.
            if (record.Exist(GSQStr_Attached) && !record.GetBool(GSQStr_Attached) && part.m_entity->IsAttached())
            {
                part.m_entity->Detach(GWorld);
                part.m_attached = 0;
            }
        }
    }
    if (!table.Exist(GSQStr_BoneTransforms))
        return;
    const int bones = skeleton->m_bones.getSize();
    const CScriptObject values = table.GetSubElement(GSQStr_BoneTransforms);
    // The pose as GetPoseLocalSpace wrote it, which is the form SetPose takes.
    hkArray<hkQsTransformf> pose;
    pose.setSize(bones);
    for (int bone = 0; bone < bones; ++bone)
        pose[bone] = ReadTransform(values, 7 * bone);
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (!sub)
        return;
    // The pose follows the splits, so it is laid on the bones that this piece has kept.
    sub->SetPose(pose, transform, false);
    if (m_skeleton && m_skeleton->GetPose())
        sub->MapPose(m_skeleton->GetPose(), m_subRagdollId != 0);
    // Pinning comes last, once SetPose has placed the bone. The value -1 is a saved "no pinned
    // bone".
    if (table.Exist(GSQStr_PinnedBone) && table.GetInt(GSQStr_PinnedBone) != -1)
        sub->PinBone(table.GetInt(GSQStr_PinnedBone), true);
}

// The skinned mesh's decals and vertex frames: a decal is queued as a spawn
// job that gets a copy of the mesh's packed skinning matrices and the bones
// around the hit; a vertex record is skinned on the CPU with the same
// matrices the vertex shader uses.
#include "core/log/Log.h"
#include "core/math/HalfFloat.h"
#include "core/math/Random.h"
#include "engine/effects/DecalManager.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/VertexFormats.h"
#include "engine/world/EntitySkinnedMesh.h"

#include <cstring>

namespace
{
// A draw of the engine generator in [-1, 1).
float SignedUnitRandom()
{
    // Shifting out the low bit leaves 31 bits, scaled in double because a float cannot hold them
    // all: 0 gives -1 and 1073741824 gives 0.
    return static_cast<float>(static_cast<double>(GRand.BRandom() >> 1) * (2.0 / 2147483648.0) - 1.0);
}

// A 10-bit direction component.
float UnpackComponent(uint32_t word, int shift) { return (float((word >> shift) & 0x3FFu) - 511.0f) / 512.0f; }

// Three components from bit 0 up, ten bits each: 511 gives 0, 1023 gives 1 and 0 gives about
// -0.998. The top two bits are ignored here; GetSkinnedTBN reads them from the tangent.
Vec3 UnpackDirection(uint32_t word)
{
    return Vec3(UnpackComponent(word, 0), UnpackComponent(word, 10), UnpackComponent(word, 20));
}

// A packed 3x4 skinning record applied to (v, w): row c holds column c of S.
Vec3 ApplyPacked(const float* record, const Vec3& v, float w)
{
    Vec3 out;
    // Writing x, y and z through one pointer needs them to lie next to each other as floats in
    // Vec3.
    float* o = &out.x;
    for (int c = 0; c < 3; ++c)
    {
        const float* row = record + 4 * c;
        // row[3] is the translation: w = 1 adds it for a position, w = 0 leaves it out for a
        // direction.
        o[c] = row[0] * v.x + row[1] * v.y + row[2] * v.z + row[3] * w;
    }
    return out;
}

} // namespace

// Returns -1 when nothing is queued, else what the decal manager's scheduling returns. Every
// refusal comes before the two allocations, so an early return has nothing to free.
int CEntitySkinnedMesh::SpawnDecal(const CDecalInfo& info, const Vec3& position, const Vec3& direction, int ragdollBone)
{
    if (!GDecalManager.CanSpawnDecal())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Cannot spawn decal: max deacls reached and last decal still not processed\n");
        return -1;
    }
    if (!m_resource || (m_resource->GetLoadFlags() & CGeometryBaseRes::LOAD_FLAG_NODECALS) ||
        m_visibleChunks.Count() == 0 || !m_ragdoll)
        return -1;
    const uint32_t chunkCount = m_resource->GetChunks().Count();
    const ChunkMaterialArray& materials = m_resource->GetChunkMaterials();
    bool accepted = false;
    for (uint16_t chunk : m_visibleChunks)
    {
        // Materials lie set after set: with 10 chunks, chunk 3 of set 2 is entry 23. One visible
        // chunk that allows decals is enough.
        const uint32_t index = chunk + chunkCount * m_materialSet;
        if (index < materials.Count() && materials[index].m_decalsAllowed)
            accepted = true;
    }
    if (!accepted)
        return -1;

    CPhysicsRagdoll::TBoneList neighbours;
    m_ragdoll->GetNeighboringRagdollBones(ragdollBone, neighbours);
    CPhysicsRagdoll::TBoneList bones;
    m_ragdoll->GetAnimBonesForRagdollBone(ragdollBone, bones);
    for (int neighbour : neighbours)
        m_ragdoll->GetAnimBonesForRagdollBone(neighbour, bones);
    if (bones.Count() == 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CEntitySkinnedMesh::AddDecal no anim bones\n");
        return -1;
    }

    auto* decal = new CSkinnedDecal();
    auto* job = new CJobSpawnSkinnedDecal();
    // Decal and job point at each other, so either one leads to the other.
    decal->m_job = job;
    job->m_decal = decal;
    job->m_sizeX = info.m_sizeX;
    job->m_sizeY = info.m_sizeY;
    job->m_centerX = info.m_centerX;
    job->m_centerY = info.m_centerY;
    job->m_position = position;
    job->m_direction = direction;
    if (info.m_randomizeRotation)
    {
        // Named locals fix the order of the first two draws; as plain arguments the compiler could
        // evaluate all three in any order.
        const float x = SignedUnitRandom();
        const float y = SignedUnitRandom();
        job->m_up = Vec3(x, y, SignedUnitRandom());
    }
    else
        job->m_up = Vec3(info.m_upX, info.m_upY, info.m_upZ);
    job->m_randomHorizontalFlip = info.m_randomHorizontalFlip;
    job->m_useAngleFadeOut = info.m_useAngleFadeOut;
    for (int bone : bones)
        job->m_bones.PushBack(bone);
    job->m_visibleChunks.Reserve(chunkCount);
    // Only chunks inside the range just reserved are marked.
    for (uint16_t chunk : m_visibleChunks)
        if (chunk < chunkCount)
            job->m_visibleChunks.SetIndex(chunk);
    // The job holds a counted reference of its own, since it uses the resource after this call has
    // returned.
    m_resource->AddRef(false, 0);
    job->m_resource = m_resource;
    job->m_boneCount = m_boneCount;
    if (m_skinningMatrices)
    {
        job->m_skinningMatrices.Resize(m_boneCount * PackedMatrixBytes);
        // A copy, because the mesh goes on animating while the job waits.
        std::memcpy(job->m_skinningMatrices.Data(), m_skinningMatrices, size_t(m_boneCount) * PackedMatrixBytes);
    }
    // All fields must be filled before PushJob, as a worker may start on the job at once.
    decal->m_common.Setup(info, direction);
    GJobSystem.PushJob(job, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
    return GDecalManager.ScheduleDecalSpawn(this, decal);
}

// Sums the vertex over its four bones. The results are not normalized, tangent and bitangent stay
// untouched when only position and normal are asked for, and without matrices the outputs are
// zero.
void CEntitySkinnedMesh::GetSkinnedTBN(const SkinnedVertex& vertex, Vec3& position, Vec3& tangent, Vec3& bitangent,
                                       Vec3& normal, bool positionAndNormalOnly) const
{
    const Vec3 p(Half4::HalfToFloat(vertex.m_position[0]), Half4::HalfToFloat(vertex.m_position[1]),
                 Half4::HalfToFloat(vertex.m_position[2]));
    const Vec3 n = UnpackDirection(vertex.m_normal);
    const Vec3 t = UnpackDirection(vertex.m_tangent);
    // The top two bits hold the sign plus one: 0 gives -1 and 2 gives 1.
    const float handedness = float(vertex.m_tangent >> 30) - 1.0f;
    const Vec3 b = Cross(n, t) * handedness;
    const float* packed = reinterpret_cast<const float*>(m_skinningMatrices);
    position = Vec3(0.0f, 0.0f, 0.0f);
    normal = Vec3(0.0f, 0.0f, 0.0f);
    if (!positionAndNormalOnly)
    {
        tangent = Vec3(0.0f, 0.0f, 0.0f);
        bitangent = Vec3(0.0f, 0.0f, 0.0f);
    }
    if (!packed)
        return;
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t bone = vertex.m_bones[k];
        // A bone out of range drops out with its weight; the other weights are not scaled up to
        // make good for it.
        if (bone >= m_boneCount)
            continue;
        // Weights are bytes: 255 counts as 1 and 51 as 0.2.
        const float weight = float(vertex.m_weights[k]) / 255.0f;
        // Twelve floats make one 3x4 record.
        const float* record = packed + size_t(bone) * 12;
        position = position + ApplyPacked(record, p, 1.0f) * weight;
        normal = normal + ApplyPacked(record, n, 0.0f) * weight;
        if (positionAndNormalOnly)
            continue;
        tangent = tangent + ApplyPacked(record, t, 0.0f) * weight;
        bitangent = bitangent + ApplyPacked(record, b, 0.0f) * weight;
    }
}

/*
 * Simulates a flame jet as a chain of nodes and passes its shape to a mesh, an emitter and a
 * physics trace. Initialize lays the nodes out straight. Each Update pulls them toward their rest
 * places under the current mesh transform, rebuilds a chain of fixed-length segments from the
 * result, and writes that chain as bone overrides and as a new spawn curve. Trace reads the world
 * positions the last Update left, so it sees the jet as of that tick. An empty node array is the
 * inactive state, in which Update and Trace return early.
 */
#include "engine/effects/particles/Flamethrower.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/WorldHost.h"

#include <algorithm>
#include <cmath>

namespace
{
const String Translation("Translation");
const String Rotation("Rotation");
// Samples of the emitter's spawn path.
constexpr int SpawnPathSamples = 32;

// Unit length when not degenerate, else as it is.
Vec3 Unit(const Vec3& v)
{
    const float length = v.Length();
    // A near-zero vector comes back unscaled to avoid dividing by almost nothing, so callers can't
    // count on a length of 1.
    return length > kDegenerateLength ? v / length : v;
}
} // namespace

CFlamethrower* CFlamethrower::GetInstance()
{
    static CFlamethrower instance;
    return &instance;
}

const Matrix& CFlamethrower::MeshWorld() const
{
    if (m_mesh->m_transformId < 0)
        return Matrix::s_identityMat;
    return GTransformManager->GetWorldMatrix(m_mesh->m_transformId);
}

const Matrix& CFlamethrower::MeshInverseWorld() const
{
    if (m_mesh->m_transformId < 0)
        return Matrix::s_identityMat;
    return GTransformManager->GetInverseWorldMatrix(m_mesh->m_transformId);
}

void CFlamethrower::Initialize(CEntitySkinnedMesh* mesh, CEntityParticleEmitter* emitter, int nodeCount, float length,
                               float lagScale, float lagExponent)
{
    if (!mesh || nodeCount < MIN_NODES)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Flamethrower needs a mesh and at least %d nodes (got %d)\n", MIN_NODES,
                          nodeCount);
        // A refused call also drops a chain that was already running.
        Shutdown();
        return;
    }
    m_mesh = mesh;
    m_emitter = emitter;
    m_length = length;
    m_lagScale = lagScale;
    m_lagExponent = lagExponent;
    const uint32_t n = uint32_t(nodeCount);
    m_nodes.Resize(n);
    const Matrix& world = MeshWorld();
    for (uint32_t i = 0; i < n; ++i)
    {
        SNode& node = m_nodes[i];
        // Nodes are spread evenly along the mesh's y axis: 5 nodes over a length of 8 sit at 0, 2,
        // 4, 6 and 8. MIN_NODES keeps the divisor n - 1 at 2 or more.
        node.m_restOffset = Vec3(0.0f, float(i) * length / float(n - 1), 0.0f);
        // All positions start at the rest place, so the first Update has no gap to close.
        node.m_position = node.m_smoothedPosition = node.m_globalPosition = world.TransformPoint(node.m_restOffset);
        node.m_velocity = Vec3(0.0f, 0.0f, 0.0f);
    }
    m_bones.Resize(n);
    for (uint32_t i = 0; i < n; ++i)
        m_bones[i] = SBone{Vec3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.0f)};
    // Bone 0 gets no override; Update writes node i to bone i + 1.
    for (uint32_t b = 1; b < mesh->GetBoneCount(); ++b)
        mesh->ProceduralTransformCreateOverride(int(b));
}

Quaternion CFlamethrower::RowsToQuaternion(const float m[3][3])
{
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // With a positive trace, w is large enough to divide by. Identity has trace 3, so r is 2, w is
    // 1 and the other parts are 0.
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        const float e = 0.5f / r;
        return Quaternion(0.5f * r, (m[2][1] - m[1][2]) * e, (m[0][2] - m[2][0]) * e, (m[1][0] - m[0][1]) * e);
    }
    // Otherwise the largest diagonal element is solved first, which keeps the root and its divisor
    // away from zero. For a half turn about z, with diagonal (-1, -1, 1), i is 2, r is 2, z is 1
    // and w is 0.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const float r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    const float e = 0.5f / r;
    float xyz[3];
    xyz[i] = 0.5f * r;
    xyz[j] = (m[j][i] + m[i][j]) * e;
    xyz[k] = (m[k][i] + m[i][k]) * e;
    return Quaternion((m[k][j] - m[j][k]) * e, xyz[0], xyz[1], xyz[2]);
}

void CFlamethrower::Update()
{
    const uint32_t n = m_nodes.Count();
    if (!m_mesh || n < 2)
        return;
    const float dt = WorldHost().GetClocks().m_gameDelta;
    const Matrix& world = MeshWorld();
    const Matrix& inverse = MeshInverseWorld();

    // Follow the muzzle: node 0 sits on it, nodes further out lag.
    for (uint32_t i = 0; i < n; ++i)
    {
        SNode& node = m_nodes[i];
        const Vec3 target = world.TransformPoint(node.m_restOffset);
        const Vec3 toTarget = target - node.m_position;
        // s falls from 1 at node 0 toward the tip, and k is s raised to m_lagExponent. With 10
        // nodes, a lag scale of 1 and an exponent of 2, node 5 has s = 0.5 and k = 0.25. A higher
        // k means a tighter follow.
        const float s = std::clamp(1.0f - float(i) / (float(n) * m_lagScale), 0.0f, 1.0f);
        const float k = std::exp(m_lagExponent * std::log(s));
        node.m_velocity = toTarget * k + node.m_velocity * (1.0f - k);
        node.m_position += node.m_velocity * (k * 5.0f * dt);
        // At node 0 k is 1, so the smoothed position is exactly the target whatever the simulated
        // position is; this pins the jet to the muzzle.
        node.m_smoothedPosition = node.m_position * (1.0f - k) + target * k;
    }

    // The chain of fixed segments along the smoothed nodes.
    const float segment = m_length / float(n - 1);
    // The chain grows outward from node 0. Each step takes only its direction from the smoothed
    // nodes, so lag can bend the jet but not stretch it.
    m_nodes[0].m_globalPosition = m_nodes[0].m_smoothedPosition;
    for (uint32_t i = 1; i < n; ++i)
        m_nodes[i].m_globalPosition = m_nodes[i - 1].m_globalPosition +
                                      Unit(m_nodes[i].m_smoothedPosition - m_nodes[i - 1].m_smoothedPosition) * segment;

    // The bones in the mesh's space, each turned toward the next.
    m_bones[0].m_position = Vec3(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 1; i < n; ++i)
    {
        m_bones[i].m_position = inverse.TransformPoint(m_nodes[i].m_globalPosition);
        const Vec3 forward = Unit(m_bones[i].m_position - m_bones[i - 1].m_position);
        const Vec3 side = Unit(Cross(forward, Vec3(0.0f, 0.0f, 1.0f)));
        const Vec3 up = Unit(Cross(side, forward));
        const float rows[3][3] = {{forward.x, forward.y, forward.z}, {up.x, up.y, up.z}, {side.x, side.y, side.z}};
        // The rotation goes to the previous bone, since it needs the position of the one after it.
        // The last bone has no successor and gets identity below.
        m_bones[i - 1].m_rotation = RowsToQuaternion(rows);
    }
    m_bones[n - 1].m_rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f);

    const uint32_t bones = m_mesh->GetBoneCount();
    // Stops at whichever runs out first. With 10 nodes and a mesh of 6 bones, nodes 0 to 4 drive
    // bones 1 to 5 and the rest move no bone.
    for (uint32_t i = 0; i < n && i + 1 < bones; ++i)
    {
        const SBone& bone = m_bones[i];
        m_mesh->ProceduralTransformSetVec4(int(i + 1), Translation, bone.m_position.x, bone.m_position.y,
                                           bone.m_position.z, 0.0f);
        m_mesh->ProceduralTransformSetVec4(int(i + 1), Rotation, bone.m_rotation.x, bone.m_rotation.y,
                                           bone.m_rotation.z, bone.m_rotation.w);
    }
    if (CAnimAnimatedSkeleton* skeleton = m_mesh->GetSkeleton())
        skeleton->Sample(m_mesh, false);

    // The emitter's spawn path along the bones, made anew each tick.
    if (!m_emitter)
        return;
    // The old curve is deleted first, or each tick would add another one to the manager. This also
    // deletes a path the emitter already had before the jet took it over.
    if (m_emitter->m_spawnPathId >= 0)
        GCurvesManager.DeleteCurve(m_emitter->m_spawnPathId);
    const int curve = GCurvesManager.CreateCurve3D(SpawnPathSamples);
    // The path's points are in the mesh's space, not the world's.
    for (const SBone& bone : m_bones)
        GCurvesManager.AddNode3D(curve, bone.m_position, false, -1.0f);
    GCurvesManager.MakeCurve3DSmooth(curve, 0.5f, false);
    // This also resets the emitter's visibility distance from the extent of the new path.
    m_emitter->SetSpawnPathId(curve);
}

void CFlamethrower::Trace(Vec3& position, Vec3& direction, CPhysicsContactInfo& contact) const
{
    // Cleared first so that the early returns below report no hit.
    contact.m_hit = false;
    const uint32_t n = m_nodes.Count();
    if (n < 2)
        return;
    // Without a hit, the result describes the segment before the last one.
    uint32_t k = n - 2;
    for (uint32_t i = 1; i < n; ++i)
    {
        const Vec3& from = m_nodes[i - 1].m_globalPosition;
        const Vec3& to = m_nodes[i].m_globalPosition;
        if (GPhysicsWorld->m_world && GPhysicsWorld->Trace(Vec4(from.x, from.y, from.z, 0.0f),
                                                           Vec4(to.x, to.y, to.z, 0.0f), TRACE_MASK, contact, false))
        {
            // The results give the start and direction of the segment that was hit, not the hit
            // point. With 5 nodes, a hit on segment 2 gives node 1 and the direction to node 2; a
            // hit on the last segment, 4, is capped to k = 3 and gives node 2.
            k = std::min(i, n - 2);
            break;
        }
    }
    // A chain of at least 3 nodes has k >= 1.
    if (k == 0)
        return;
    position = m_nodes[k - 1].m_globalPosition;
    direction = Unit(m_nodes[k].m_globalPosition - m_nodes[k - 1].m_globalPosition);
}

void CFlamethrower::Shutdown()
{
    // The mesh and the emitter are borrowed, so the pointers are dropped and nothing is released.
    m_mesh = nullptr;
    m_emitter = nullptr;
    m_nodes.Resize(0);
    m_bones.Resize(0);
}

void CFlamethrower::InitializeS(CEntitySkinnedMesh* mesh, CEntityParticleEmitter* emitter, int nodeCount, float length,
                                float lagScale, float lagExponent)
{
    GetInstance()->Initialize(mesh, emitter, nodeCount, length, lagScale, lagExponent);
}

CPhysicsContactInfo CFlamethrower::TraceS(Vec3& position, Vec3& direction)
{
    CPhysicsContactInfo contact;
    GetInstance()->Trace(position, direction, contact);
    return contact;
}

Vec3 CFlamethrower::GetPositionGlobal(int index)
{
    const TDynArray<SNode>& nodes = GetInstance()->m_nodes;
    return index >= 0 && uint32_t(index) < nodes.Count() ? nodes[uint32_t(index)].m_globalPosition
                                                         : Vec3(0.0f, 0.0f, 0.0f);
}

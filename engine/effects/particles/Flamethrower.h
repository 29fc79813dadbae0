#pragma once
// CFlamethrower: the flame jet of the flamethrower, one for the game. Each
// tick it bends the bone chain of a skinned mesh into a lagging jet that
// trails the muzzle (node 0 sits on it, nodes further out follow more
// slowly, every segment keeps its length), turns the bones along the chain
// and lays the emitter's spawn path along it. Trace casts the jet against the
// level and its creatures. Scripts drive it through the static functions.
//
// A chain needs at least 3 nodes: fewer are refused with a warning and leave
// it inactive. Only bones the mesh's skeleton has are given transforms.
//
// Threads: main thread only (the world tick and the scripts).

#include "core/base/DynArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

class CEntityParticleEmitter;
class CEntitySkinnedMesh;
class CPhysicsContactInfo;
struct Matrix;

class CFlamethrower
{
public:
    static constexpr unsigned TRACE_MASK = 0x44052A1E; // the level geometry and the creatures
    static constexpr int MIN_NODES = 3;

    struct SNode
    {
        Vec3 m_restOffset;
        Vec3 m_position;
        Vec3 m_smoothedPosition;
        Vec3 m_globalPosition;
        Vec3 m_velocity;
    };
    struct SBone
    {
        Vec3 m_position;
        Quaternion m_rotation;
    };

    static CFlamethrower* GetInstance();

    void Initialize(CEntitySkinnedMesh* mesh, CEntityParticleEmitter* emitter, int nodeCount, float length,
                    float lagScale, float lagExponent);
    void Update();
    void Trace(Vec3& position, Vec3& direction, CPhysicsContactInfo& contact) const;
    void Shutdown();

    // The rotation of the matrix whose rows are the three axes.
    static Quaternion RowsToQuaternion(const float m[3][3]);

    static void InitializeS(CEntitySkinnedMesh* mesh, CEntityParticleEmitter* emitter, int nodeCount, float length,
                            float lagScale, float lagExponent);
    static void ShutdownS() { GetInstance()->Shutdown(); }
    static CPhysicsContactInfo TraceS(Vec3& position, Vec3& direction);
    static Vec3 StartPosS() { return GetPositionGlobal(0); }
    static int GetSize() { return int(GetInstance()->m_nodes.Count()); }
    // (0, 0, 0) for an index outside the chain.
    static Vec3 GetPositionGlobal(int index);

    CEntitySkinnedMesh* m_mesh = nullptr;
    CEntityParticleEmitter* m_emitter = nullptr;
    TDynArray<SNode> m_nodes;
    TDynArray<SBone> m_bones;
    float m_length = 0.0f;
    float m_lagScale = 0.0f;
    float m_lagExponent = 0.0f;

private:
    const Matrix& MeshWorld() const;
    const Matrix& MeshInverseWorld() const;
};

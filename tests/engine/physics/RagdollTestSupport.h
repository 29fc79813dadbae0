#pragma once
// What the ragdoll tests share: sample ragdolls as physics resources, a
// ragdoll host over a stand-in mesh (a
// pointer the ragdoll never reads) with the time delta, world matrix and
// animation pose the test sets, a fixture with a physics world of its own,
// and small helpers over bodies and joints.
//
// Threads: the test's thread.

#include "core/base/StaticArray.h"
#include "core/files/FileSystem.h"
#include "core/math/Matrix.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/platform/havok/KitJointAngles.h"
#include "tests/support/GlobalStateTest.h"
#include "tools/kitwriter/KitWriter.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// What a test changes in a fixture's objects before it is saved.
using KitFixtureEdit = std::function<void(hkRootLevelContainer&)>;

// The kit writer's fixture (changed by edit, when given) as an in-memory
// kit file of path (its name is appended to files, for the caller to
// remove) loaded as the physics resource of path, with one reference for
// the caller; null when it does not load.
inline CHavokRes* LoadKitFixtureResource(const std::string& path, const char* fixture, std::vector<std::string>& files,
                                         const KitFixtureEdit& edit = {})
{
    hkResource* made = KitWriter::MakeFixture(fixture);
    if (!made)
        return nullptr;
    if (edit)
        edit(*made->getContents<hkRootLevelContainer>());
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
    made->removeReference();
    const std::string file = path + CHavokRes::HAVOK_EXT;
    GFileSystem.SetVirtualFile(String(file.c_str()), reinterpret_cast<const char*>(bytes.data()),
                               uint32_t(bytes.size()));
    files.push_back(file);
    CPath name;
    name.Set(path.c_str());
    return GHavokRes.GetRes(name, 0);
}

class CRagdollTestHost final : public IPhysicsRagdollHost
{
public:
    CEntitySkinnedMesh* Mesh() { return reinterpret_cast<CEntitySkinnedMesh*>(&m_meshTag); }
    CEntity* Entity() { return reinterpret_cast<CEntity*>(&m_entityTag); }

    CEntity* GetEntity(CEntitySkinnedMesh* mesh) const override
    {
        return mesh == const_cast<CRagdollTestHost*>(this)->Mesh() ? const_cast<CRagdollTestHost*>(this)->Entity()
                                                                   : nullptr;
    }
    float GetTimeDelta(const CEntitySkinnedMesh*) const override { return m_timeDelta; }
    Matrix GetUpdatedWorldMatrix(CEntitySkinnedMesh*) override
    {
        ++m_worldUpdates;
        return m_world;
    }
    const hkaPose* GetAnimationPose(CEntitySkinnedMesh*) const override { return m_pose; }
    // StaticMesh() stands for a static mesh entity with m_staticBody.
    CEntity* StaticMesh() { return reinterpret_cast<CEntity*>(&m_staticTag); }
    hkpRigidBody* GetStaticMeshBody(CEntity* entity) override
    {
        return entity == StaticMesh() ? m_staticBody : nullptr;
    }

    float m_timeDelta = 1.0f / 60.0f;
    Matrix m_world = Matrix::Identity();
    const hkaPose* m_pose = nullptr;
    int m_worldUpdates = 0;
    hkpRigidBody* m_staticBody = nullptr;

private:
    int m_meshTag = 0;
    int m_entityTag = 0;
    int m_staticTag = 0;
};

// A test with a physics world of its own installed as the global one and
// the test host installed; the fixtures it loads are released and their
// files removed when it ends. Tests that keep ragdolls free them in their
// own TearDown before calling this one's.
class CRagdollWorldTest : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<CRecordingLogTest>::SetUp();
        m_previousWorld = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
        GPhysicsRagdollHost.Install(m_host);
    }

    void TearDown() override
    {
        for (CHavokRes* resource : m_loaded)
            resource->RemoveRef(0);
        GHavokRes.Shutdown();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        GPhysicsRagdollHost.Reset();
        m_world.Shutdown();
        GPhysicsWorld = m_previousWorld;
        TGlobalStateTest<CRecordingLogTest>::TearDown();
    }

    // The fixture (changed by edit, when given) as the resource of path,
    // released at the end.
    CHavokRes* LoadFixture(const std::string& path, const char* fixture, const KitFixtureEdit& edit = {})
    {
        CHavokRes* resource = LoadKitFixtureResource(path, fixture, m_files, edit);
        if (resource)
            m_loaded.push_back(resource);
        return resource;
    }

    CPhysicsWorld m_world;
    CPhysicsWorld* m_previousWorld = nullptr;
    CRagdollTestHost m_host;
    std::vector<CHavokRes*> m_loaded;
    std::vector<std::string> m_files;
};

// The resource's skeleton of that name; null when it holds none.
inline const hkaSkeleton* FindKitSkeleton(const CHavokRes* resource, const char* name)
{
    const hkRootLevelContainer* container = resource ? resource->GetRootLevelContainer() : nullptr;
    const void* found = nullptr;
    while (container && (found = container->findObjectByType(hkaSkeleton::staticClass().getName(), found)))
    {
        if (static_cast<const hkaSkeleton*>(found)->m_name == hkStringPtr(name))
            return static_cast<const hkaSkeleton*>(found);
    }
    return nullptr;
}

// Body a's rotation seen in body b's space.
inline hkQuaternionf RelativeRotation(const hkpRigidBody* a, const hkpRigidBody* b)
{
    hkQuaternionf inverse;
    inverse.setInverse(b->getRotation());
    hkQuaternionf relative;
    relative.setMul(inverse, a->getRotation());
    return relative;
}

template <uint32_t N>
std::vector<int> Ints(const TStaticArray<int, N>& list)
{
    std::vector<int> values;
    for (uint32_t i = 0; i < list.Count(); ++i)
        values.push_back(list[i]);
    return values;
}

// v rotated by q.
inline hkVector4f Rotated(const hkQuaternionf& q, const hkVector4f& v)
{
    hkVector4f out;
    out.setRotatedDir(q, v);
    return out;
}

// How far the joint stands outside its limits (radians, 0 inside): a
// limited hinge's angle, a ragdoll joint's cone, plane and twist angles.
inline float JointLimitExcess(const hkpConstraintInstance* joint)
{
    const hkpConstraintData* data = joint->getData();
    const auto* a = static_cast<const hkpRigidBody*>(joint->getEntityA());
    const auto* b = static_cast<const hkpRigidBody*>(joint->getEntityB());
    if (!a || !b)
        return 0.0f;
    auto outside = [](float angle, float low, float high)
    { return std::fmax(0.0f, std::fmax(low - angle, angle - high)); };
    if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE)
    {
        const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(data);
        return outside(hinge->getAngleOfBodies(RelativeRotation(a, b)), hinge->getMinAngularLimit(),
                       hinge->getMaxAngularLimit());
    }
    if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
    {
        const auto* ragdoll = static_cast<const hkpRagdollConstraintData*>(data);
        const SKitRagdollAngles angles = KitMeasure(a, b, *ragdoll);
        return std::fmax(
            outside(angles.cone, 0.0f, ragdoll->getConeAngularLimit()),
            std::fmax(outside(angles.plane, ragdoll->getPlaneMinAngularLimit(), ragdoll->getPlaneMaxAngularLimit()),
                      outside(angles.twist, ragdoll->getTwistMinAngularLimit(), ragdoll->getTwistMaxAngularLimit())));
    }
    return 0.0f;
}

// How far apart the joint's pivots stand on its two bodies (0 for a joint
// of another kind).
inline float JointPivotGap(const hkpConstraintInstance* joint)
{
    const auto* a = static_cast<const hkpRigidBody*>(joint->getEntityA());
    const auto* b = static_cast<const hkpRigidBody*>(joint->getEntityB());
    return a && b ? KitPivotGap(a, b, *joint->getData()) : 0.0f;
}

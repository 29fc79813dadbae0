#pragma once
// What the tests of skinned meshes with ragdolls share: a kit writer
// fixture as one kit file that serves a mesh as its skeleton resource and
// its physics resource (an animation container over the fixture's animation
// skeleton is added when it has none, and the fixture's objects may be
// changed first), the sample humanoid's ragdoll bones, and a fixture whose
// world steps by whole ticks of 1/60 s and destroys the meshes made through
// it.
//
// Threads: the test's thread.

#include "engine/effects/DecalManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/WorldHost.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/support/TestWorld.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SkinnedMeshTest
{
// The humanoid's ragdoll bones.
inline constexpr int Pelvis = 0, Spine = 1, Head = 2, LUpperArm = 3, LForearm = 4, LHand = 5, RUpperArm = 6,
                     RForearm = 7, RHand = 8, LThigh = 9, LCalf = 10, LFoot = 11, RThigh = 12, RCalf = 13, RFoot = 14;

// The path of the humanoid's kit file, which the tests add.
inline constexpr const char* HumanoidPath = "data\\tests\\humanoid";

inline float Distance(const hkVector4f& a, const hkVector4f& b)
{
    hkVector4f d;
    d.setSub(a, b);
    return std::sqrt(d.lengthSquared3());
}

// The fixture's bytes as a kit file; edit changes the fixture's objects
// before they are written. Empty when the fixture is unknown.
inline std::string RagdollKitFile(const char* fixture, const char* animationSkeleton,
                                  const std::function<void(hkRootLevelContainer&)>& edit = {})
{
    hkResource* made = KitWriter::MakeFixture(fixture);
    if (!made)
        return std::string();
    hkRootLevelContainer root = *made->getContents<hkRootLevelContainer>();
    if (edit)
        edit(root);
    hkaAnimationContainer* container = nullptr;
    if (!root.findObjectByType(hkaAnimationContainer::staticClass().getName()))
    {
        auto* skeleton = static_cast<hkaSkeleton*>(root.findObjectByName(animationSkeleton));
        container = new hkaAnimationContainer();
        if (skeleton)
            container->addSkeleton(skeleton);
        root.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("Animation Container", container, hkaAnimationContainer::staticClass()));
    }
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(root);
    if (container)
        container->removeReference();
    made->removeReference();
    return std::string(bytes.begin(), bytes.end());
}

// A world of its own stepped by whole ticks of 1/60 s; the meshes made here
// are destroyed through it at the end.
class CSkinnedRagdollTest : public CResourceTest
{
protected:
    static constexpr float Step = 1.0f / 60.0f;

    void SetUp() override
    {
        CResourceTest::SetUp();
        m_clock.m_delta = Step;
        GWorldHost.Install(m_clock);
    }
    void TearDown() override
    {
        DestroyWorld();
        GWorldHost.Reset();
        // Nothing draws the meshes' buffer commands here.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        GRender.GetCurrentRenderList().m_postDrawPipe.Reset();
        GDecalManager.Shutdown();
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // The meshes made here go through the world, then the world goes.
    void DestroyWorld()
    {
        if (!m_world)
            return;
        for (CSkinnedProbe* mesh : m_meshes)
        {
            if (mesh->IsAttached())
                mesh->Detach(World());
            World()->DestroyEntity(mesh);
        }
        m_meshes.clear();
        m_world.reset();
    }

    // The fixture as the kit file at path + ".hkt".
    void AddKitFile(const std::string& path, const char* fixture, const char* animationSkeleton,
                    const std::function<void(hkRootLevelContainer&)>& edit = {})
    {
        const std::string bytes = RagdollKitFile(fixture, animationSkeleton, edit);
        ASSERT_FALSE(bytes.empty()) << fixture;
        AddFile(path + ".hkt", bytes);
    }

    // A mesh with the skeleton (and the ragdoll, when asked) of the kit file
    // at path, attached at the place given.
    CSkinnedProbe* Make(const char* path, const Vec3& position = Vec3(0.0f, 0.0f, 0.0f),
                        const Quaternion& rotation = Quaternion::Identity(), bool withRagdoll = true)
    {
        auto* mesh = new CSkinnedProbe();
        m_meshes.push_back(mesh);
        EXPECT_TRUE(mesh->Create(String(path), String(), String(withRagdoll ? path : ""), String()));
        mesh->Attach(World());
        mesh->SetLocalTransform(position, rotation);
        return mesh;
    }

    void Tick(int frames)
    {
        for (int i = 0; i < frames; ++i)
            World()->Tick(Step);
    }

    CWorld* World() const { return m_world->Get(); }

    CWorldStepClock m_clock;
    std::vector<CSkinnedProbe*> m_meshes;
    std::unique_ptr<CTestWorld> m_world = std::make_unique<CTestWorld>();
};
} // namespace SkinnedMeshTest

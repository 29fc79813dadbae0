#pragma once
// The sample map standing solid with one creature agent on it whose body is
// the sample humanoid and whose blend tree is one of the sample data's: the
// humanoid's mesh and clips as the data build writes them, a step clock as
// the world's and the animation's clock, and whole frames (the world's tick,
// then the body's skeleton ticked and sampled). The test makes the agent
// (m_agent) and gives it the body and tree with GiveHumanoid.
//
// Threads: main thread only.

#include "tests/engine/world/SampleMapScene.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/CustomAnimationCache.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/world/WorldStepClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class CSampleHumanoidScene : public CSampleMapScene
{
protected:
    // The animation's clock: the world step clock's.
    class CStepAnimationHost final : public IAnimationHost
    {
    public:
        explicit CStepAnimationHost(const CWorldStepClock& clock)
            : m_clock(clock)
        {
        }
        float GetGameTime() const override { return m_clock.m_gameTime; }
        float GetGameTimeStep() const override { return m_clock.m_delta; }

    private:
        const CWorldStepClock& m_clock;
    };

    static constexpr float FrameLength = 1.0f / 60.0f;

    void SetUp() override
    {
        CSampleMapScene::SetUp();
        if (HasFatalFailure())
            return;
        GWorldHost.Install(m_clock);
        GAnimationHost.Install(m_animationHost);
        m_clock.m_delta = FrameLength;
        std::filesystem::create_directories("data/meshes");
        std::filesystem::create_directories("data/animations/humanoid");
        WriteFile("data/meshes/humanoid.hkt", AnimationTest::FixtureFile("humanoid"));
        for (const char* clip : {"idle", "walk", "run", "turn", "turnright"})
            WriteFile(std::string("data/animations/humanoid/") + clip + ".hkt",
                      AnimationTest::FixtureFile((std::string("humanoid_") + clip).c_str()));
    }

    void TearDown() override
    {
        if (m_treeOwner)
            m_treeOwner->SetBlendTree(nullptr);
        CBlendTreeFactory::Shutdown();
        if (m_agent)
        {
            m_agent->ControlEntity(nullptr);
            m_agent->Detach(&World());
        }
        m_agent.reset();
        m_body.reset();
        GAnimationCache.ClearCacheInternal(true);
        GHavokRes.Shutdown(); // the humanoid's clips
        GAnimationHost.Uninstall(m_animationHost);
        GWorldHost.Uninstall(m_clock);
        GSquirrel.m_world.SetNull();
        CSampleMapScene::TearDown();
    }

    // The humanoid's skinned mesh as the agent's body, and the tree of the
    // sample data's blend-tree script (under scripts/blendtrees) by its
    // table's name on it, through the virtual call scripts make.
    void GiveHumanoid(CCreatureMoveBehavior& behavior, const char* treeScript, const char* treeTable)
    {
        const std::string script =
            ReadSampleMapFile(std::string(IRONVALE_SOURCE_DATA) + "/scripts/blendtrees/" + treeScript);
        ASSERT_FALSE(script.empty()) << treeScript;
        ASSERT_TRUE(GSquirrel.RunCode(script.c_str()));
        m_body = std::make_unique<CEntitySkinnedMesh>();
        m_body->Create(String("data\\meshes\\humanoid"), StringEmpty, StringEmpty, StringEmpty);
        ASSERT_NE(m_body->GetSkeleton(), nullptr);
        m_agent->ControlEntity(m_body.get());
        m_treeOwner = &behavior;
        CMovementBehavior& base = behavior;
        ASSERT_TRUE(base.SpawnBlendTreeController(GSquirrel.m_rootTable.GetSubElement(treeTable)));
        ASSERT_NE(behavior.GetBlendTreeController(), nullptr);
    }

    // One whole frame: the world's tick, then the body's skeleton.
    void Frame()
    {
        World().Tick(FrameLength);
        if (m_body)
        {
            CAnimAnimatedSkeleton& skeleton = *m_body->GetSkeleton();
            skeleton.Tick(FrameLength);
            skeleton.Sample(nullptr, false);
        }
        m_clock.m_gameTime += FrameLength;
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }

    CWorldStepClock m_clock;
    CStepAnimationHost m_animationHost{m_clock};
    std::unique_ptr<CEntitySkinnedMesh> m_body;
    std::unique_ptr<CMoveAgent> m_agent;

private:
    CBlendTreeOwner* m_treeOwner = nullptr;
};

// Particle hits on the water fired from a worker thread while the main
// thread runs world frames: every hit fired before a frame starts reaches
// the volume's agent by that frame's water update, each once and in order
// (also under ThreadSanitizer).
#include "engine/physics/PhysicsWater.h"

#include "engine/physics/PhysicsWorldHost.h"
#include "tests/engine/physics/PhysicsObjectScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Keeps the source agents of the particle hits it is given (main thread).
class CParticleHitHost final : public CNullPhysicsWorldHost
{
public:
    void AgentScriptEvent(int agent, unsigned event, const CAgentEventArgs& args) override
    {
        if (agent == 7 && event == 19u && args.Count() == 5)
            m_sources.push_back(int(args[1].m_unsigned));
    }
    std::vector<int> m_sources;
};

class PhysicsWaterThreads : public CPhysicsObjectScene
{
protected:
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        GPhysicsWorldHost.Install(m_host);
    }
    void TearDown() override
    {
        CPhysicsObjectScene::TearDown();
        GPhysicsWorldHost.Reset();
    }

    CParticleHitHost m_host;
};

TEST_F(PhysicsWaterThreads, HitsFiredByAWorkerDuringATickArriveByTheNextUpdate)
{
    constexpr int Hits = 40;
    std::atomic<int> started{0}; // frames the main thread has begun
    std::atomic<int> fired{0};   // hits whose FireParticleEvent returned
    std::thread worker(
        [&]
        {
            // One hit as each frame begins, while that frame ticks.
            for (int i = 0; i < Hits; ++i)
            {
                while (started.load() <= i)
                    std::this_thread::yield();
                m_world.m_water.FireParticleEvent({7, i, Vec3(float(i), 0.0f, 0.0f)});
                fired.store(i + 1);
            }
        });
    for (int frame = 0; frame < Hits; ++frame)
    {
        const int before = fired.load();
        started.store(frame + 1);
        Frames(1);
        EXPECT_GE(int(m_host.m_sources.size()), before) << "frame " << frame;
    }
    worker.join();
    Frames(1);
    std::vector<int> expected(Hits);
    for (int i = 0; i < Hits; ++i)
        expected[i] = i;
    EXPECT_EQ(m_host.m_sources, expected);
}
} // namespace

// The sound layers of characters in a test world: sound-set renaming, the
// rules of the five layers (one sound on layers 0 and 3, exclusive events,
// probability), voice-over priorities and the voice lock, and the dummy
// entities the sounds follow.
#include "engine/animation/AnimationEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/Entity.h"
#include "engine/world/SoundAnimationEventLayers.h"
#include "engine/world/SoundEngineWorld.h"
#include "tests/engine/sound/SoundInstanceFixture.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <memory>

namespace
{
// Fields not set here keep the defaults of SoundAnimationEvent. The actor binding is switched off
// for all events made here, so only the voice-over test covers a sound that follows an entity.
SoundAnimationEvent Event(const char* sound, int layer, float probability = 1.0f, bool exclusive = false)
{
    SoundAnimationEvent event;
    event.m_soundName = String(sound);
    event.m_layer = layer;
    event.m_probability = probability;
    event.m_dontPlayIfSoundsOnLayer = exclusive;
    event.m_bindToActor = false;
    return event;
}
} // namespace

// Google Test builds a new fixture for each test, so the sound set, the voice lock and the layers'
// contents never carry over from one test to the next.
class SoundLayersTest : public SoundInstanceTest
{
protected:
    void SetUp() override
    {
        SoundInstanceTest::SetUp();
        m_testWorld = std::make_unique<CTestWorld>();
        GSoundEngineWorld.Install(WorldSoundEngineWorld());
        m_entity = CEntity::CreateDummyEntity();
        m_entity->Attach(m_testWorld->Get());
        // The entity stands away from the (1, 2, 3) that Play and PlayVO pass as the position, so
        // the two places can't be confused.
        m_entity->SetLocalTransform(Vec3(3.0f, 4.0f, 5.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        GTransformManager->Update();
    }
    void TearDown() override
    {
        // Layer -1 means all layers. This runs first because stopping sounds needs the engine,
        // which is deleted next.
        m_layers.StopSoundsOnLayer(-1);
        // The instances go before the world whose entities they hold.
        DeleteSoundEngine();
        m_testWorld.reset();
        SoundInstanceTest::TearDown();
    }

    // The event is taken by value, so the layers get a pointer to a copy that lives only for this
    // call. The tick afterwards lets the engine act on the request before a test counts or looks
    // up sounds.
    void Play(SoundAnimationEvent event, int agentId = -1)
    {
        Vec3 position(1.0f, 2.0f, 3.0f);
        m_layers.PlaySoundFromAnimationEvent(&event, m_entity, agentId, position);
        Tick();
    }
    // Returns the id of the started line, or 0 when the line was refused. Mind the order of the
    // arguments: this helper takes lock, priority, bind, while the layers take bind, lock,
    // priority.
    unsigned PlayVO(const char* name, bool lock, int priority, bool bind = false)
    {
        Vec3 position(1.0f, 2.0f, 3.0f);
        const unsigned id = m_layers.PlayVO(name, m_entity, -1, position, bind, lock, priority, -1.0f);
        Tick();
        return id;
    }
    int Playing(int layer) const { return m_layers.GetNumOfPlayingSoundsOnLayer(layer); }

    std::unique_ptr<CTestWorld> m_testWorld;
    CEntity* m_entity = nullptr;
    CSoundAnimationEventLayers m_layers;
};

TEST_F(SoundLayersTest, TheSoundSetReplacesTheFirstGroup)
{
    // The part between the first and second slash is replaced: with set b, lines/hero/line1
    // becomes lines/b/line1. A name stays as it is when it has fewer than two slashes, begins with
    // a slash or has VO as its first part, or when the set is empty. VO as the second part is
    // replaced like any other.
    const struct
    {
        const char* soundSet;
        const char* name;
        const char* expected;
    } cases[] = {
        {"grunt_b", "chars/grunt/voice/hit", "chars/grunt_b/voice/hit"},
        {"grunt_b", "hit", "hit"},
        {"grunt_b", "chars/hit", "chars/hit"},
        {"grunt_b", "/chars/grunt/hit", "/chars/grunt/hit"},
        {"b", "VO/hero/line1", "VO/hero/line1"},
        {"b", "lines/hero/line1", "lines/b/line1"},
        {"b", "lines/VO/line1", "lines/b/line1"},
        {"", "lines/hero/line1", "lines/hero/line1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_layers.SetSoundSet(c.soundSet);
        EXPECT_STREQ(m_layers.GetVOSoundName(String(c.name)).c_str(), c.expected);
    }
    // Animation sounds take the set on layers 0 and 2 only.
    m_layers.SetSoundSet("a");
    // Layer 1 has to be tried before layer 2. The lookup goes by name and not by layer, so once
    // layer 2 plays global/a/music the negative check could no longer hold.
    Play(Event("global/generic/music", 1));
    EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("global/a/music", false));
    Play(Event("global/generic/music", 2));
    EXPECT_TRUE(GSoundEngine->IsPlayingSoundByName("global/a/music", false));
}

TEST_F(SoundLayersTest, LayersKeepOneSoundOrManyAndExclusiveEventsWait)
{
    // The steps build on each other, so their order matters: layer 1 goes 0, 1, 2, while layer 3
    // stays at 1 because its second sound replaces the first. The unknown event expects 1 on layer
    // 4 because the sound of the step before is still there.
    const struct
    {
        const char* name;
        SoundAnimationEvent event;
        int layer;
        int playing; // on the layer afterwards
    } steps[] = {
        {"probability 0 does not play", Event("global/a/music", 1, 0.0f), 1, 0},
        {"probability 1 plays", Event("global/a/music", 1, 1.0f), 1, 1},
        {"layer 1 plays alongside", Event("global/a/gui", 1), 1, 2},
        {"layer 3 plays", Event("global/a/music", 3), 3, 1},
        {"layer 3 stops its previous sound", Event("global/a/gui", 3), 3, 1},
        {"layer 2 plays", Event("global/a/music", 2), 2, 1},
        {"an exclusive layer-2 event waits", Event("global/a/gui", 2, 1.0f, true), 2, 1},
        {"an exclusive event on a silent layer plays", Event("global/a/gui", 4, 1.0f, true), 4, 1},
        {"an unknown event plays nothing", Event("global/a/none", 4), 4, 1},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        Play(step.event);
        EXPECT_EQ(Playing(step.layer), step.playing);
    }
    // Probability 0 is below every draw but 0, over many draws.
    for (int i = 0; i < 200; ++i)
        Play(Event("global/a/busy", 4, 0.0f));
    // No earlier step uses this name, so a match could only come from the loop above.
    EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("global/a/busy", false));
    // Dying stops every layer.
    m_layers.StopSoundsOnLayer(-1);
    Tick();
    for (int layer = 0; layer < CSoundAnimationEventLayers::LayerCount; ++layer)
        EXPECT_EQ(Playing(layer), 0);
}

TEST_F(SoundLayersTest, ALockedLineSurvivesPriorityOneButNotTwo)
{
    // The id is kept because the checks below must tell this very line from others on the same
    // layer.
    const unsigned locked = PlayVO("global/a/music", true, 1);
    ASSERT_NE(locked, 0u);
    EXPECT_TRUE(m_layers.IsVOLocked());
    const struct
    {
        const char* name;
        int priority; // -1: an animation voice sound on layer 0
        bool plays;
    } attempts[] = {{"priority 1", 1, false}, {"priority 0", 0, false}, {"an animation voice sound", -1, false}};
    for (const auto& attempt : attempts)
    {
        SCOPED_TRACE(attempt.name);
        if (attempt.priority >= 0)
            EXPECT_EQ(PlayVO("global/a/gui", false, attempt.priority), 0u);
        else
            Play(Event("global/a/gui", 0));
        // A refused attempt must do two things: leave the locked line running and start nothing
        // itself.
        EXPECT_TRUE(GSoundEngine->IsPlayingById(locked));
        EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("global/a/gui", false));
    }
    // Priority 2 breaks the lock and, being locked too, takes it over for itself.
    const unsigned urgent = PlayVO("global/a/gui", true, 2);
    ASSERT_NE(urgent, 0u);
    EXPECT_FALSE(GSoundEngine->IsPlayingById(locked));
    // Once the locked line has ended, priority 1 plays again.
    GSoundEngine->StopSoundByName("global/a/gui", true);
    // The stop needs a tick to take effect before the next line asks whether the voice is free.
    Tick();
    EXPECT_NE(PlayVO("global/a/music", false, 1), 0u);
    // The new line was started without a lock, so the lock of the ended one must not linger.
    EXPECT_FALSE(m_layers.IsVOLocked());
    // An animation sound on layer 0 stops a line that is not locked; a
    // priority-0 line never interrupts.
    EXPECT_EQ(PlayVO("global/a/gui", false, 0), 0u);
    Play(Event("global/a/gui", 0));
    EXPECT_FALSE(GSoundEngine->IsPlayingSoundByName("global/a/music", false));
    // The one sound left is the animation sound, which took the place of the voice line on layer
    // 0.
    EXPECT_EQ(Playing(0), 1);
}

TEST_F(SoundLayersTest, VoiceOverWithoutAHeadFollowsTheEntitysOrigin)
{
    // Opened before the line plays, so that a warning about the missing head would be caught and
    // fail the last check.
    CWarningLog log(LOG_WARNING | LOG_ERROR);
    const unsigned id = PlayVO("global/a/tone3d", false, 1, true);
    ASSERT_NE(id, 0u);
    // The newest instance is expected at the end of the list; the id check below confirms it.
    const CSoundInstance* sound = GSoundEngine->GetInstances()[GSoundEngine->GetInstanceCount() - 1];
    ASSERT_EQ(sound->GetId(), id);
    ASSERT_NE(sound->GetEntityId(), 0u);
    CEntity* carrier = m_testWorld->Get()->GetEntity(static_cast<int>(sound->GetEntityId()));
    ASSERT_NE(carrier, nullptr);
    // The sound follows a separate carrier entity parented to the character, so moving the
    // character moves the carrier with it.
    EXPECT_EQ(GTransformManager->GetParent(carrier->m_transformId), m_entity->m_transformId);
    m_entity->SetLocalTransform(Vec3(-6.0f, 7.0f, 1.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // Transforms are updated before the sound tick, so that the tick reads the carrier's new
    // place.
    GTransformManager->Update();
    Tick();
    // The target differs from both the start (3, 4, 5) and the passed position (1, 2, 3), so a
    // sound that stayed put fails here.
    EXPECT_NEAR(sound->GetPosition().x, -6.0f, 1e-5f);
    EXPECT_NEAR(sound->GetPosition().y, 7.0f, 1e-5f);
    EXPECT_NEAR(sound->GetPosition().z, 1.0f, 1e-5f);
    EXPECT_TRUE(log.m_lines.empty());
}

TEST_F(SoundLayersTest, AnAgentsSoundsTakeItsOcclusion)
{
    CMoveAgent agent;
    agent.m_id = 9;
    agent.SetSoundOcclusion(0.5f);
    // Play hands over only the id 9; attaching the agent to the world lets that id lead back to
    // it.
    m_testWorld->Get()->AttachAgent(&agent);
    Play(Event("global/a/tone3d", 1), 9);
    const CSoundInstance* sound = GSoundEngine->GetInstances()[GSoundEngine->GetInstanceCount() - 1];
    EXPECT_EQ(sound->GetOcclusionAgent(), 9);
    // 0.5 is exact in binary floating point, so plain equality works.
    EXPECT_EQ(sound->GetOcclusionFactor(), 0.5f);
    // An agent without a factor leaves its sounds alone.
    agent.SetSoundOcclusion(0.0f);
    // A factor of 0 counts as none: the sound records agent -1 although 9 was passed.
    Play(Event("global/a/weapon3d", 1), 9);
    const CSoundInstance* plain = GSoundEngine->GetInstances()[GSoundEngine->GetInstanceCount() - 1];
    EXPECT_EQ(plain->GetOcclusionAgent(), -1);
    // The agent lives on this test's stack, so the world must let go of it before the test
    // returns. The checks above are EXPECTs, which don't leave the function, so this line is
    // reached even when one fails.
    m_testWorld->Get()->DetachAgent(&agent);
}

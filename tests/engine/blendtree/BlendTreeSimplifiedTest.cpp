// The simplified tree's reading over in-memory kit files: the generated PLAY
// transitions between every pair of states and the ones an entry declares
// itself, override levels and where the custom slot goes, the failures it
// logs; the cutscene tree driving the main camera's fade and field of view
// from its skeleton's float tracks and posing a new custom animation at once.
#include "engine/blendtree/BlendTreeSimplified.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeCutscene.h"
#include "engine/blendtree/BlendTreeFactory.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/WorldVars.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using CTransition = CBlendTreeFSMState::CTransition;

// Each test here reads a script table into a fresh definition and then inspects the machines,
// transitions and nodes built from it, without a controller or a world. Read replaces the
// definition, and Machine and Play look things up in whatever was read last.
class BlendTreeSimplified : public CBlendTreeDefinitionTest
{
protected:
    // The base fixture's setup comes first because the clips are added on top of it. The paths
    // have backslashes here while the script tables write them with forward slashes, and both
    // spellings have to reach the same file.
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        AddAnimationFile("data\\animations\\idle", Clips({2.0f}));
        AddAnimationFile("data\\animations\\walk", Clips({1.5f}));
    }
    void TearDown() override
    {
        m_definition.reset(); // holds script values
        CBlendTreeDefinitionTest::TearDown();
    }
    // The old definition is destroyed on every call, so pointers obtained from Machine or GetFSMs
    // do not survive the next Read. After a false return m_definition is still set, to the
    // definition that failed to read.
    bool Read(const std::string& table)
    {
        m_definition = std::make_unique<CSimplifiedBlendTreeControllerDefinition>();
        return m_definition->ReadDefinition(ScriptValue(table), String("data\\rig"));
    }
    // An unknown name gives a negative id, which becomes null here and is never passed to GetFSM.
    // Tests compare or assert the result before relying on it.
    CBlendTreeFSMDefinition* Machine(const char* name) const
    {
        const int id = m_definition->GetFSMId(String(name));
        return id < 0 ? nullptr : m_definition->GetFSM(id);
    }
    // The transition of the machine's state on PLAY of a name; null if none.
    static const CTransition* Play(CBlendTreeFSMDefinition* fsm, const char* from, const char* name)
    {
        // The id of the from state goes straight into GetState, so from has to name a state the
        // machine has. Only the PLAY name may be unknown, which gives null.
        return fsm->GetState(fsm->GetStateId(String(from)))
            .FindTransition(CBlendTreeEvent(CBlendTreeEvent::PLAY, String(name)));
    }

    std::unique_ptr<CSimplifiedBlendTreeControllerDefinition> m_definition;
};
} // namespace

TEST_F(BlendTreeSimplified, PlayOfAnotherStateBlendsAndOfTheCurrentOneRestarts)
{
    struct SCase
    {
        const char* blend; // the table's "Blend", "" for none
        float expected;
    };
    // The first case leaves the field out and expects the default of 0.25. The last sets it to 0,
    // which has to stay 0 and not be taken for a missing value.
    const SCase cases[] = {{"", 0.25f}, {"Blend = 0.5,", 0.5f}, {"Blend = 0,", 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.blend);
        // The blend text brings its own comma, so the empty one still leaves a well-formed table:
        // "Blend = 0.5," gives { Blend = 0.5, Animations = ... }.
        ASSERT_TRUE(Read(std::string("{ ") + c.blend +
                         R"( Animations = { A = "data/animations/idle", B = "data/animations/walk" } })"));
        CBlendTreeFSMDefinition* base = Machine("Base");
        ASSERT_NE(base, nullptr);
        for (const char* from : {"A", "B"})
            for (const char* to : {"A", "B"})
            {
                SCOPED_TRACE(std::string(from) + " -> " + to);
                const CTransition* transition = Play(base, from, to);
                ASSERT_NE(transition, nullptr);
                EXPECT_EQ(transition->m_target, base->GetStateId(String(to)));
                EXPECT_FLOAT_EQ(transition->m_blendTime, c.expected);
                const bool self = std::string(from) == to;
                // Signals are compared by address. A -> A and B -> B must carry the restart
                // signal, while A -> B and B -> A carry none; the blend time is the same for both
                // kinds.
                EXPECT_EQ(transition->m_signal, self ? &CBlendTreeFSMState::s_cStateRestartSignal : nullptr);
            }
        // The custom slot's states are added after the connection: not on PLAY.
        EXPECT_EQ(Play(base, "A", "CustomNode0"), nullptr);
        EXPECT_EQ(m_definition->GetCustomSlotFSM(), base);
    }
}

TEST_F(BlendTreeSimplified, AnEntrysOwnTransitionKeepsItsBlendAndSignal)
{
    // Event and EventData must match the PLAY event that Play looks up, so the entry's transition
    // competes with the one generated for A -> B. Were the generated one found first, the checks
    // would see a blend of 0.25 and no signal.
    ASSERT_TRUE(Read(R"({ Animations = {
        A = { Animation = "data/animations/idle",
              Transitions = [ { Event = 1, EventData = "B", Target = "B", Blend = 0.7, FreezeAnimation = true } ] },
        B = "data/animations/walk" } })"));
    CBlendTreeFSMDefinition* base = Machine("Base");
    const CTransition* own = Play(base, "A", "B");
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->m_blendTime, 0.7f);
    EXPECT_EQ(own->m_signal, &CBlendTreeFSMState::s_cFreezeAnimationSignal);
    // The way back is still generated.
    const CTransition* back = Play(base, "B", "A");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->m_blendTime, 0.25f);
    EXPECT_EQ(back->m_signal, nullptr);
}

TEST_F(BlendTreeSimplified, OverridesStackTheirLevelsAndTheSlotStaysOnASingleLevelsBase)
{
    struct SCase
    {
        const char* overrides;
        std::vector<const char*> machines; // Base first, then the layers from the bottom
        const char* slotMachine;           // null: no custom slot
    };
    // Override may be a single table or an array of them. One table gives two machines and leaves
    // the custom slot on Base; two tables give three machines and no slot at all.
    const SCase cases[] = {
        {R"(Override = { OverrideBone = "spine", Animations = { W = "data/animations/walk" } })",
         {"Base", "Level1"},
         "Base"},
        {R"(Override = [ { OverrideBone = "spine", Animations = { W = "data/animations/walk" } },
                         { OverrideBone = "root", Animations = { V = "data/animations/walk" } } ])",
         {"Base", "Level1", "Level2"},
         nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.overrides);
        ASSERT_TRUE(Read(std::string(R"({ Animations = { A = "data/animations/idle" }, )") + c.overrides + " }"));
        EXPECT_EQ(m_definition->GetFSMs().Count(), c.machines.size());
        // Walk down from the root: each override's layer is the next machine
        // from the top, its input what lies below.
        CAnimNodeDefinition* node = m_definition->GetRootNodeDefinition();
        // For three machines, i runs 2, 1: the root must be Level2's override, its input Level1's,
        // and the input of that is left in node for the check after the loop. Base, at index 0,
        // has no override node of its own.
        for (size_t i = c.machines.size() - 1; i > 0; --i)
        {
            SCOPED_TRACE(c.machines[i]);
            auto* over = dynamic_cast<CAnimNodeOverrideDefinition*>(node);
            ASSERT_NE(over, nullptr);
            CBlendTreeFSMDefinition* layer = Machine(c.machines[i]);
            ASSERT_NE(layer, nullptr);
            EXPECT_TRUE(layer->IsActiveAtStart());
            EXPECT_EQ(over->GetOverride(), layer->GetSelectNodeDefinition());
            // The layer's bone selection: "spine" alone, or "root" alone.
            const int bone = i == 1 ? 1 : 0;
            // The mask holds one weight per bone of the rig, root at 0 and spine at 1. Level1
            // names "spine", so its mask is {0, 1}; Level2 names "root", so its mask is {1, 0}.
            ASSERT_EQ(over->GetMask().Count(), 2u);
            EXPECT_FLOAT_EQ(over->GetMask()[uint32_t(bone)], 1.0f);
            EXPECT_FLOAT_EQ(over->GetMask()[uint32_t(1 - bone)], 0.0f);
            node = over->GetInput();
        }
        // What remains below the lowest override must be Base's select node itself, with nothing
        // in between.
        EXPECT_EQ(node, Machine("Base")->GetSelectNodeDefinition());
        EXPECT_EQ(m_definition->GetCustomSlotFSM(), c.slotMachine ? Machine(c.slotMachine) : nullptr);
    }
}

TEST_F(BlendTreeSimplified, ProblemsAreLoggedAndOnlyABadTopLevelFails)
{
    struct SCase
    {
        const char* table;
        bool read;
        const char* message;
        eLogSystemPriority priority;
    };
    // Only the missing Animations field makes the read fail. A bad Override is dropped with an
    // error, and an unknown DefaultState gives a warning and falls back to state 0.
    const SCase cases[] = {
        {R"({ Blend = 1 })", false, "Simplified blend tree problem! No 'Animations' field defined.\n", LOG_ERROR},
        {R"({ Animations = { A = "data/animations/idle" }, Override = { Blend = 1 } })", true,
         "Simplified blend tree problem! Problem defining 'Override' animations.\n", LOG_ERROR},
        {R"({ Animations = { A = "data/animations/idle" }, DefaultState = "Nope" })", true,
         "Problem while determining blend tree default state Nope!\n", LOG_WARNING},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        CScopedRecordingLog log;
        EXPECT_EQ(Read(c.table), c.read);
        // Only texts of the expected priority are searched, so the right message at the wrong
        // priority fails. Other messages beside it are allowed.
        const std::vector<std::string> texts = log.Texts(c.priority);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
        // These checks dereference Base, which can be relied on only after a successful read. A
        // single machine whose select node is the root shows that the bad Override left no layer
        // behind.
        if (c.read)
        {
            EXPECT_EQ(m_definition->GetFSMs().Count(), 1u);
            EXPECT_EQ(Machine("Base")->GetDefaultState(), 0);
            EXPECT_EQ(m_definition->GetRootNodeDefinition(), Machine("Base")->GetSelectNodeDefinition());
        }
    }
}

TEST_F(BlendTreeSimplified, DefaultStateNamesTheStateToStartIn)
{
    ASSERT_TRUE(Read(R"({ Animations = { A = "data/animations/idle", B = "data/animations/walk" },
                          DefaultState = "B" })"));
    CBlendTreeFSMDefinition* base = Machine("Base");
    // The id is looked up by name, since a Squirrel table does not keep its entries in the order
    // they were written and B need not be state 1.
    EXPECT_EQ(base->GetDefaultState(), base->GetStateId(String("B")));
}

namespace
{
// The tracks and r_fov are in degrees, the camera's fields in radians: 30 degrees is about 0.5236.
constexpr float DegreesToRadians = 0.017453292f;

// A cutscene over the skeleton "data\\crig" (float slots "Fade" and "FOV")
// whose states hold constant tracks, switched at once, with the world's
// camera spawned.
class CutsceneBlendTree : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        // The float slots are named here, and the definition finds its tracks by them. Their
        // order, Fade then FOV, is also the order in which AddTracks writes its values.
        AddFile("data\\crig.hkt",
                AnimationTest::SkeletonFile(SkeletonName, {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}},
                                            {"Fade", "FOV"}));
        AddTracks("clear", 0.0f, 0.0f);
        AddTracks("black", 99.5f, 30.0f);
        AddTracks("half", 50.0f, 0.0f);
        m_world->SpawnCamera();
        // The pointer is valid only from SpawnCamera to the DespawnCamera in TearDown.
        m_camera = m_world->GetCamera();
    }
    void TearDown() override
    {
        // The controller goes first because it was made on the definition and initialized with a
        // raw pointer to the skeleton. The base teardown comes last, after everything built from
        // its files has gone.
        m_controller.reset();
        m_skeleton.reset();
        m_definition.reset();
        m_world->DespawnCamera();
        CBlendTreeDefinitionTest::TearDown();
    }
    // "data\\animations\\<name>": fade and field-of-view tracks held constant.
    void AddTracks(const std::string& name, float fade, float fov)
    {
        AnimationTest::SClip clip;
        clip.floatTracks = 2;
        // Four values for two tracks make two keys, stored key by key as fade, fov. Equal keys
        // hold the tracks constant, so the moment of sampling does not matter.
        clip.floats = {fade, fov, fade, fov};
        AddAnimationFile("data\\animations\\" + name, {clip});
    }
    void Make(const char* skeleton)
    {
        m_definition = std::make_unique<CCutsceneBlendTreeControllerDefinition>();
        // With Blend = 0 a PLAY switches fully at once. With a blend, the sample 0.01 s later in
        // Show would still mix in the previous state's tracks.
        ASSERT_TRUE(m_definition->ReadDefinition(ScriptValue(R"({ Blend = 0, DefaultState = "Clear", Animations = {
            Clear = { Animation = "data/animations/clear", UseFloatTracks = true, Loop = true },
            Black = { Animation = "data/animations/black", UseFloatTracks = true, Loop = true },
            Half = { Animation = "data/animations/half", UseFloatTracks = true, Loop = true } } })"),
                                                 String(skeleton)));
        // The definition and the live skeleton are given the same path, so the track indices found
        // by the one fit the other.
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String(skeleton));
        m_controller = std::make_unique<CCutsceneBlendTreeController>(m_agent, *m_definition);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 5));
    }
    // Plays the state, samples and runs the controller's update.
    void Show(const char* state)
    {
        // The order matters: PLAY selects the state, Tick and Sample bring its float tracks into
        // the skeleton, and Update passes them on to the camera. An Update before the Sample would
        // read the previous state's values.
        ASSERT_TRUE(m_controller->PlayAnimation(String(state)));
        m_skeleton->Tick(0.01f);
        m_skeleton->Sample(nullptr, false);
        m_controller->Update();
    }

    CTestWorld m_world;
    CEntityCamera* m_camera = nullptr;
    std::unique_ptr<CCutsceneBlendTreeControllerDefinition> m_definition;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    // Declared before the controller that is constructed on it, so that it is also destroyed after
    // it.
    CMoveAgent m_agent;
    std::unique_ptr<CCutsceneBlendTreeController> m_controller;
};
} // namespace

TEST_F(CutsceneBlendTree, TheFadeTrackInPercentIsTheCamerasFirstFade)
{
    Make("data\\crig");
    EXPECT_TRUE(m_controller->IsUpdateable());
    struct SCase
    {
        const char* state;
        float fade;
    };
    // 99.5 percent is drawn fully black.
    const SCase cases[] = {{"Black", 1.0f}, {"Half", 0.5f}, {"Clear", 0.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        // None of the cases expects 0.3, so a fade left unwritten shows up, also for Clear, where
        // the result is 0.
        m_camera->m_fades[0] = 0.3f;
        Show(c.state);
        EXPECT_FLOAT_EQ(m_camera->m_fades[0], c.fade);
        // The track drives fade 0 alone; the fade at FADE_SOURCE_CUTSCENE has to stay untouched.
        EXPECT_FLOAT_EQ(m_camera->m_fades[FADE_SOURCE_CUTSCENE], 0.0f);
    }
    EXPECT_EQ(CEntityCamera::FadeAlphaByte(1.0f), 255);
}

TEST_F(CutsceneBlendTree, TheFieldOfViewFollowsItsTrackOnlyWhileAnimated)
{
    Make("data\\crig");
    struct SCase
    {
        bool animated; // what the script's EnableAnimatedFOV passes on
        const char* state;
        float degrees; // the world's base field of view after the update; 0: unchanged
    };
    // Black's 30 degrees give a base of about 0.5236, and the multiplier of 2 makes the field of
    // view about 1.0472. Half's track is 0, so 65 degrees apply: about 1.1345 and 2.2689. Without
    // animation the preset 0.5 and 0.75 stay.
    const SCase cases[] = {
        {false, "Black", 0.0f}, {true, "Black", 30.0f}, {true, "Half", 65.0f}, // a track of 0 falls back to r_fov
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state + std::string(c.animated ? " animated" : ""));
        m_camera->SetAnimatedFOV(c.animated);
        m_camera->m_fovMultiplier = 2.0f;
        m_camera->m_baseFov[CAMERA_MODE_WORLD] = 0.5f;
        m_camera->m_fov[CAMERA_MODE_WORLD] = 0.75f;
        Show(c.state);
        // Black and Half both have a fade above 0, so this shows that the update ran even in the
        // case where the field of view must not change.
        EXPECT_GT(m_camera->m_fades[0], 0.0f);
        const float base = c.degrees > 0.0f ? c.degrees * DegreesToRadians : 0.5f;
        EXPECT_FLOAT_EQ(m_camera->m_baseFov[CAMERA_MODE_WORLD], base);
        EXPECT_FLOAT_EQ(m_camera->m_fov[CAMERA_MODE_WORLD], c.degrees > 0.0f ? base * 2.0f : 0.75f);
    }
    // The 65 degrees expected for Half hold only while r_fov has this value.
    EXPECT_FLOAT_EQ(VFov.GetFloat(), 65.0f);
}

TEST_F(CutsceneBlendTree, ASkeletonWithoutTracksReadsThemAsZero)
{
    // This rig gives neither track, so both indices are -1. Black's clip still holds 99.5 and 30,
    // but the controller has to read 0 for both: no fade, and the field of view from r_fov.
    Make("data\\rig");
    EXPECT_EQ(m_definition->GetFadeTrack(), -1);
    EXPECT_EQ(m_definition->GetFOVTrack(), -1);
    // Without this the field of view would not be written at all and the base would keep its 0.5.
    m_camera->SetAnimatedFOV(true);
    m_camera->m_fades[0] = 0.3f;
    m_camera->m_baseFov[CAMERA_MODE_WORLD] = 0.5f;
    Show("Black");
    EXPECT_FLOAT_EQ(m_camera->m_fades[0], 0.0f);
    EXPECT_FLOAT_EQ(m_camera->m_baseFov[CAMERA_MODE_WORLD], VFov.GetFloat() * DegreesToRadians);
}

TEST_F(CutsceneBlendTree, ANewCustomAnimationShowsItsFirstFrameAtOnce)
{
    Make("data\\crig");
    Show("Clear");
    const int fade = m_definition->GetFadeTrack();
    ASSERT_GE(fade, 0);
    EXPECT_FLOAT_EQ(m_skeleton->GetFloatTrack(fade), 0.0f);
    // No Tick, Sample or Update follows before the checks, so the 50 can come only from the call
    // itself. The blend of 0.5 asked for is not used either: the custom blend time reads 0.
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("data/animations/half"), 0.5f, false, false));
    EXPECT_FLOAT_EQ(m_controller->GetCustomBlendTime(), 0.0f);
    EXPECT_FLOAT_EQ(m_skeleton->GetFloatTrack(fade), 50.0f);
    // A file that does not load poses nothing.
    EXPECT_FALSE(m_controller->PlayCustomAnimationFile(String("data/animations/none"), 0.5f, false, false));
    EXPECT_FLOAT_EQ(m_skeleton->GetFloatTrack(fade), 50.0f);
}

TEST_F(CutsceneBlendTree, PlayOfTheCurrentStatesNameRestartsItsAnimation)
{
    Make("data\\crig");
    Show("Black");
    m_skeleton->Tick(0.4f);
    // Starting from 0 makes the next check fail if the call leaves progress unwritten.
    float progress = 0.0f;
    ASSERT_TRUE(m_controller->GetAnimationProgress(String("Black"), progress));
    EXPECT_GT(progress, 0.3f);
    // Black has played for 0.41 s by now, 0.01 in Show and 0.4 here. The restart must bring its
    // progress back to 0 with no further tick.
    ASSERT_TRUE(m_controller->PlayAnimation(String("Black")));
    ASSERT_TRUE(m_controller->GetAnimationProgress(String("Black"), progress));
    EXPECT_FLOAT_EQ(progress, 0.0f);
    EXPECT_TRUE(m_controller->PlayAnimation(String("Half")));
    EXPECT_TRUE(m_controller->IsAnimationPlaying(String("Half")));
}

TEST_F(CutsceneBlendTree, TheSampleCutsceneFadesInAndNarrowsTheView)
{
    std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/scripts/gameplay/cutscenes/intro.nut", std::ios::binary);
    const std::string script{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as an empty string, so a wrong path stops the test here
    // and not in the script run.
    ASSERT_FALSE(script.empty());
    ASSERT_TRUE(GSquirrel.RunCode(script.c_str()));
    const CScriptObject table = GSquirrel.m_rootTable.GetSubElement("IntroCutsceneBlendTree");
    ASSERT_TRUE(table.IsTable());
    EXPECT_EQ(table.GetInt("Class"), int(EBlendTreeClasses::CUTSCENE));
    // The fixtures are put at the paths used by the script and by the rig below, and have to be
    // there before the definition is read.
    AddFile("data\\meshes\\cutscene\\rig.hkt", AnimationTest::FixtureFile("cutscene_rig"));
    AddFile("data\\cutscenes\\intro\\animations\\fadein.hkt", AnimationTest::FixtureFile("cutscene_fadein"));

    m_definition = std::make_unique<CCutsceneBlendTreeControllerDefinition>();
    ASSERT_TRUE(m_definition->ReadDefinition(table, String("data\\meshes\\cutscene\\rig")));
    EXPECT_GE(m_definition->GetFadeTrack(), 0);
    EXPECT_GE(m_definition->GetFOVTrack(), 0);
    m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String("data\\meshes\\cutscene\\rig"));
    m_controller = std::make_unique<CCutsceneBlendTreeController>(m_agent, *m_definition);
    ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 5));
    m_camera->SetAnimatedFOV(true);

    struct SStep
    {
        float dt;
        float fade;
        float degrees;
    };
    // Black at the start, clear from 1 s on; 65 degrees narrowing to 45 over 3 s.
    const SStep steps[] = {{0.0f, 1.0f, 65.0f}, {1.5f, 0.0f, 55.0f}};
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.dt);
        // A tick of 0 still allows a sample, which gives the clip's first frame.
        m_skeleton->Tick(step.dt);
        m_skeleton->Sample(nullptr, false);
        m_controller->Update();
        EXPECT_FLOAT_EQ(m_camera->m_fades[0], step.fade);
        EXPECT_NEAR(m_camera->m_baseFov[CAMERA_MODE_WORLD], step.degrees * DegreesToRadians, 1e-4f);
    }
}

#pragma once
// The player tree's fixture over in-memory kit files. The rig "data\\player"
// (skeleton "Player") has the bones of PlayerBones, "Spine" before "Spine1",
// and the four float tracks "Weapon2WorldFov", "EngineMovement",
// "MouseInput" and "Head2Spine" in that order; every clip the player table
// names lies under "data\\animations\\" with those tracks at the values the
// test gives (PlayerClipTracks, default 0, 0, 1, 0). The player table is a
// list of top-level entries, so a case can replace or leave one out:
// standing legs of idle, idle_rotate_l, idle_rotate_r, walk, run and sprint,
// crouching legs, the legs' specials (the four turns on the spot among
// them, and one without an animation, which gives no state), the left hand
// with its script signals, the weapons "Rifle" (its starting state "Draw")
// and "Pistol", each with a "Default" and specials, and body animations
// with their default transitions. The clips carry transform tracks for
// every bone and the float tracks, and they are read with "UseFloatTracks"
// only where a table asks for it.
//
// The agent (id 42) is the player type, so it owns a CPlayerMoveBehavior,
// and controls a skinned entity created on the rig; it is in the test
// world. The fixture is the actor fixture (BlendTreeActorTestSupport.h):
// StartController makes and initialises any controller type over the agent
// (a template: it needs only the controller's constructor where it is
// instantiated). The game clock is the test's.
//
// Threads: one, as the controller.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreePlayerDefinition.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "tests/engine/blendtree/BlendTreeActorTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BlendTreePlayerTest
{
constexpr const char* PlayerRig = "data\\player";
constexpr const char* PlayerSkeletonName = "Player";
constexpr int PlayerAgentId = 42;

// Values of the four float tracks, in the rig's slot order.
struct PlayerClipTracks
{
    float weaponFov = 0.0f;
    float engineMovement = 0.0f;
    float mouseInput = 1.0f;
    float headToSpine = 0.0f;
};

inline const std::vector<KitWriter::SBone>& PlayerBones()
{
    static const std::vector<KitWriter::SBone> bones = {
        {"Root", -1, {0, 0, 0}},
        {"Pelvis", 0, {0, 0, 1}},
        {"LeftLeg", 1, {0.2f, 0, 0}},
        {"RightLeg", 1, {-0.2f, 0, 0}},
        {"Spine", 1, {0, 0, 0.2f}},
        {"Spine1", 4, {0, 0, 0.2f}},
        {"Neck", 5, {0, 0, 0.2f}},
        {"Head", 6, {0, 0, 0.1f}},
        {"LeftShoulder", 5, {0.2f, 0, 0.1f}},
        {"LeftArm", 8, {0.3f, 0, 0}},
        {"RightShoulder", 5, {-0.2f, 0, 0.1f}},
        {"RightArm", 10, {-0.3f, 0, 0}},
    };
    return bones;
}

inline int PlayerBoneIndex(const char* name) { return BlendTreeActorTest::ActorBoneIndex(PlayerBones(), name); }

// A clip of every bone over 3 keys with the four tracks held at the values;
// the bones keep their reference translations and turn a little about x.
inline std::string PlayerClipFile(float duration, const PlayerClipTracks& tracks)
{
    const auto& bones = PlayerBones();
    AnimationTest::SClip clip;
    clip.duration = duration;
    clip.frames = 3;
    clip.transformTracks = int(bones.size());
    clip.floatTracks = 4;
    for (int frame = 0; frame < clip.frames; ++frame)
    {
        BlendTreeActorTest::AddActorBoneKeys(clip, bones, frame);
        for (float value : {tracks.weaponFov, tracks.engineMovement, tracks.mouseInput, tracks.headToSpine})
            clip.floats.push_back(value);
    }
    return AnimationTest::AnimationFile({clip}, PlayerSkeletonName);
}

// The clips the player table names, with their lengths in seconds.
inline const std::vector<std::pair<std::string, float>>& PlayerClips()
{
    static const std::vector<std::pair<std::string, float>> clips = {
        {"idle", 2.0f},         {"idle_rotate_l", 1.0f},  {"idle_rotate_r", 1.0f},     {"walk", 1.0f},
        {"run", 0.8f},          {"sprint", 0.6f},         {"crouch_idle", 2.0f},       {"crouch_walk", 1.2f},
        {"turn_right", 0.5f},   {"turn_left", 0.5f},      {"crouch_turn_right", 0.5f}, {"crouch_turn_left", 0.5f},
        {"jump", 0.7f},         {"hand_idle", 1.0f},      {"hand_grenade", 0.9f},      {"rifle_idle", 1.0f},
        {"rifle_fire", 0.3f},   {"rifle_reload", 2.048f}, {"rifle_draw", 0.5f},        {"pistol_idle", 1.0f},
        {"pistol_fire", 0.25f}, {"pistol_reload", 1.5f},  {"body_climb", 1.5f},        {"body_death", 2.5f},
    };
    return clips;
}

// The player table's top-level entries, in order; "Path" is "data/".
inline std::vector<std::pair<std::string, std::string>> PlayerEntries()
{
    return {
        {"Class", "8"},
        {"Path", R"("data/")"},
        {"LegsAnimations", R"({
            Default = { idle = "idle", idle_rotate_l = "idle_rotate_l", idle_rotate_r = "idle_rotate_r",
                        walk = "walk", run = "run", sprint = "sprint" },
            Crouch = { idle = "crouch_idle", walk = "crouch_walk" },
            Special = {
                RotateRight = "turn_right",
                RotateLeft = "turn_left",
                CrouchRotateRight = { Animation = "crouch_turn_right" },
                CrouchRotateLeft = { Animation = "crouch_turn_left" },
                Jump = { Animation = "jump", Dynamic = true },
                Broken = { Blend = 0.1 },
            } })"},
        {"LeftHand", R"({ Default = "hand_idle", Special = { Grenade = { Animation = "hand_grenade" } },
                         SignalOnEnable = "LeftHandOn", SignalOnDisable = "LeftHandOff" })"},
        {"Weapons", R"({
            Rifle = {
                Default = { Animation = "rifle_idle", Loop = true, LoopForever = true },
                DefaultTransitions = [ { Event = 1, EventData = "Holster", Target = "Default",
                                         SynchronizeWithWeapon = "holster",
                                         SynchronizeWithSecondaryWeapon = "holster2" } ],
                Special = {
                    Fire = { Animation = "rifle_fire", DisableFire = true, SynchronizeWithWeapon = "fire" },
                    Reload = { Animation = "rifle_reload", OverrideableAnimationSpeedBy = "FireReload",
                               SynchronizeWithWeapon = "reload", SynchronizeWithSecondaryWeapon = true },
                    Draw = { Animation = "rifle_draw", IsStartingState = true },
                    Aim = "rifle_idle",
                    Skipped = 5,
                } },
            Pistol = {
                Default = { Animation = "pistol_idle", Loop = true, LoopForever = true },
                Special = {
                    Fire = { Animation = "pistol_fire", SynchronizeWithWeapon = "shoot" },
                    Reload = { Animation = "pistol_reload", OverrideableAnimationSpeedBy = "ClipReload" },
                } },
            })"},
        {"BodyAnimations", R"({
            DefaultTransitions = [ { Event = 2, EventData = "Body", Target = "Default" } ],
            Climb = { Animation = "body_climb", Dynamic = true },
            Death = { Animation = "body_death" },
            })"},
    };
}

// The table of the entries, with replaced values and without some keys.
inline std::string PlayerTable(const std::map<std::string, std::string>& replaced = {},
                               const std::set<std::string>& without = {})
{
    std::string table = "{";
    for (const auto& [key, value] : PlayerEntries())
    {
        if (without.count(key))
            continue;
        const auto found = replaced.find(key);
        table += " " + key + " = " + (found == replaced.end() ? value : found->second) + ",";
    }
    return table + " }";
}

class CBlendTreePlayerTest : public BlendTreeActorTest::CBlendTreeActorTest<CPlayerBlendTreeControllerDefinition>
{
protected:
    CBlendTreePlayerTest()
        : CBlendTreeActorTest(PlayerRig)
    {
    }

    void SetUp() override
    {
        CBlendTreeActorTest::SetUp();
        AddFile(std::string(PlayerRig) + ".hkt",
                AnimationTest::SkeletonFile(PlayerSkeletonName, PlayerBones(),
                                            {"Weapon2WorldFov", "EngineMovement", "MouseInput", "Head2Spine"}));
        for (const auto& [name, duration] : PlayerClips())
            AddPlayerClip(name, duration, PlayerClipTracks());
    }

    // "data\\animations\\<name>.hkt" anew; only definitions read later see it.
    void AddPlayerClip(const std::string& name, float duration, const PlayerClipTracks& tracks)
    {
        AddFile("data\\animations\\" + name + ".hkt", PlayerClipFile(duration, tracks));
    }

    // The definition of the table, read for the rig (null when it fails);
    // kept as the fixture's definition.
    CPlayerBlendTreeControllerDefinition* ReadPlayer(const std::string& table = PlayerTable())
    {
        return ReadActorDefinition<CPlayerBlendTreeControllerDefinition>(table);
    }
    bool ReadDefaultDefinition() override { return ReadPlayer() != nullptr; }

    // The player agent (it owns its behaviour).
    std::unique_ptr<CMoveAgent> NewAgent() override
    {
        return std::make_unique<CMoveAgent>(PlayerAgentId, CMoveAgent::BEHAVIOR_PLAYER_CREATURE);
    }
    CPlayerMoveBehavior& Behavior() { return *static_cast<CPlayerMoveBehavior*>(MakeAgent().GetBehavior()); }

    // The controller, the agent and its entity (with the skeleton).
    void DropPlayer() { DropActor(); }
};
// A weapon agent with a tree of its own: one machine "Gun" over probe
// leaves whose states play from anywhere by their names.
class CPlayerTestWeaponBehavior final : public CMovementBehavior
{
public:
    CBlendTreeController* GetBlendTreeController() override { return m_controller.get(); }
    std::unique_ptr<CBlendTreeController> m_controller;
};

struct SPlayerTestWeapon
{
    SPlayerTestWeapon(int id, std::initializer_list<const char*> states)
    {
        m_agent.m_id = id;
        m_agent.m_behavior = &m_behavior;
        CBlendTreeFSMDefinition* gun = m_tree.AddMachine("Gun", states, 0, true);
        for (int from = 0; from < gun->GetStatesCount(); ++from)
            for (int to = 0; to < gun->GetStatesCount(); ++to)
                if (from != to)
                    gun->AddTransition(from, to, BlendTreeFSMTest::Play(gun->GetState(to).GetName().c_str()), 0.0f,
                                       nullptr);
        m_behavior.m_controller = std::make_unique<CBlendTreeController>(m_agent, m_tree);
    }
    ~SPlayerTestWeapon() { m_behavior.m_controller.reset(); }

    CBlendTreeController& Controller() const { return *m_behavior.m_controller; }
    std::string State() const
    {
        const CBlendTreeFSM* gun = Controller().GetFSM(0);
        return gun->GetDefinition()->GetState(gun->GetCurrentState()).GetName().c_str();
    }

    CMoveAgent m_agent;
    CPlayerTestWeaponBehavior m_behavior;
    BlendTreeFSMTest::CProbeTreeDefinition m_tree;
    CAnimAnimatedSkeleton m_skeleton;
};
} // namespace BlendTreePlayerTest

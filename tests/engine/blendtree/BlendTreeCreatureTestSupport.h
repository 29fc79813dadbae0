#pragma once
// The creature trees' fixture over in-memory kit files. The rig
// "data\\creature" (skeleton "Creature") has the bones of CreatureBones;
// every clip of CreatureClips lies under "data\\animations\\" (the tables'
// "Path" is "data/"), keyed for every bone over 3 frames, with extracted
// motion forward (+Y) of the length CreatureClips gives (0: none).
//
// Tables: CreatureTable builds the creature table from top-level entries
// (CreatureEntries: "Class" 3, "Path", "AnimationSets" of the sets
// "Default" and "Combat", "Common"), with replaced values and without some
// keys; CreatureSets builds an "AnimationSets" value from set bodies.
//
// CCreatureTestDefinition is the smallest concrete creature definition: its
// "Movement" reader reads sided movement (speed master weight 8, the
// directions 0-7 clockwise from forward) and adds the state as the default;
// it records every call. CCreatureTestController is the base controller with
// 11 master weights.
//
// The agent (id 42) has a CNPCMoveBehavior that records AnimationControl and
// SetTurningRateMultiplier calls (or a behaviour the test gives), controls a
// skinned entity created on the rig and is in the test world. The fixture
// is the actor fixture (BlendTreeActorTestSupport.h): StartController<T>() makes and initialises any controller type over it
// and the fixture's definition (a template: it needs only the controller's
// constructor where it is instantiated). The script side logs AgentEvent
// calls and the agent's script object's SetPrivateVal into "Calls" (see
// CreatureCalls). The game clock is the test's.
//
// Threads: one, as the controller.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeCreatureDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/blendtree/BlendTreeActorTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BlendTreeCreatureTest
{
constexpr const char* CreatureRig = "data\\creature";
constexpr const char* CreatureSkeletonName = "Creature";
constexpr int CreatureAgentId = 42;

inline const std::vector<KitWriter::SBone>& CreatureBones()
{
    static const std::vector<KitWriter::SBone> bones = {
        {"Root", -1, {0, 0, 0}},           {"Pelvis", 0, {0, 0, 1}},   {"LeftLeg", 1, {0.2f, 0, 0}},
        {"RightLeg", 1, {-0.2f, 0, 0}},    {"Spine", 1, {0, 0, 0.2f}}, {"Spine1", 4, {0, 0, 0.2f}},
        {"Neck", 5, {0, 0, 0.2f}},         {"Head", 6, {0, 0, 0.1f}},  {"LeftArm", 5, {0.3f, 0, 0.1f}},
        {"RightArm", 5, {-0.3f, 0, 0.1f}},
    };
    return bones;
}

inline int CreatureBoneIndex(const char* name) { return BlendTreeActorTest::ActorBoneIndex(CreatureBones(), name); }

// A clip of every bone over 3 keys, the bones at their reference
// translations turning a little about x, and extracted motion that moves
// forward (+Y) by the distance over the clip.
inline std::string CreatureClipFile(float duration, float forward)
{
    const auto& bones = CreatureBones();
    AnimationTest::SClip clip;
    clip.duration = duration;
    clip.frames = 3;
    clip.transformTracks = int(bones.size());
    for (int frame = 0; frame < clip.frames; ++frame)
    {
        BlendTreeActorTest::AddActorBoneKeys(clip, bones, frame);
        if (forward != 0.0f)
        {
            hkQsTransformf motion;
            motion.setIdentity();
            motion.m_translation.set(0.0f, forward * float(frame) / float(clip.frames - 1), 0.0f);
            clip.motion.push_back(motion);
        }
    }
    return AnimationTest::AnimationFile({clip}, CreatureSkeletonName);
}

struct SCreatureClip
{
    const char* name;
    float duration; // seconds
    float forward;  // extracted motion over the clip
};

// The clips the tables name.
inline const std::vector<SCreatureClip>& CreatureClips()
{
    static const std::vector<SCreatureClip> clips = {
        {"idle", 2.0f, 0.0f},        {"walk", 1.0f, 1.5f},        {"run", 0.8f, 3.0f},       {"sprint", 0.6f, 4.0f},
        {"aim", 1.0f, 0.0f},         {"attack", 1.0f, 0.5f},      {"roar", 1.5f, 0.0f},      {"shoot", 0.4f, 0.0f},
        {"hit", 0.5f, -0.2f},        {"death", 2.0f, 0.0f},       {"a_to_b", 0.5f, 0.0f},    {"b_to_a", 0.6f, 0.0f},
        {"crouch_idle", 2.0f, 0.0f}, {"crouch_walk", 1.2f, 1.0f}, {"arms_idle", 1.0f, 0.0f}, {"arms_wave", 0.6f, 0.0f},
        {"jump", 0.7f, 2.0f},        {"stand_up", 0.8f, 0.0f},
    };
    return clips;
}

// "AnimationSets" from set bodies, in the order given (the script table
// keeps its own order).
inline std::string CreatureSets(const std::vector<std::pair<std::string, std::string>>& sets)
{
    std::string table = "{";
    for (const auto& [name, body] : sets)
        table += " " + name + " = " + body + ",";
    return table + " }";
}

// The two sets of the default table: "Default" walks and runs, attacks with
// the look-at held off and roars; "Combat" aims, walks and shoots from a
// fire pose.
inline std::string CreatureDefaultSets()
{
    return CreatureSets({
        {"Default", R"({
            Movement = { idle = "idle", walk = "walk", run = "run" },
            Special = { Attack = { Animation = "attack", LookAtEnabled = false }, Roar = "roar" } })"},
        {"Combat", R"({
            Movement = { idle = "aim", walk = "walk" },
            Special = { Shoot = { Animation = "shoot", IsFirePose = true } } })"},
    });
}

// The creature table's top-level entries, in order.
inline std::vector<std::pair<std::string, std::string>> CreatureEntries()
{
    return {
        {"Class", "3"},
        {"Path", R"("data/")"},
        {"AnimationSets", CreatureDefaultSets()},
        {"Common", R"({ Death = { Animation = "death" }, Hit = "hit" })"},
    };
}

// The table of the entries, with replaced or added values and without some
// keys.
inline std::string CreatureTable(const std::map<std::string, std::string>& replaced = {},
                                 const std::set<std::string>& without = {})
{
    std::string table = "{";
    std::set<std::string> written;
    for (const auto& [key, value] : CreatureEntries())
    {
        written.insert(key);
        if (without.count(key))
            continue;
        const auto found = replaced.find(key);
        table += " " + key + " = " + (found == replaced.end() ? value : found->second) + ",";
    }
    for (const auto& [key, value] : replaced)
        if (!written.count(key))
            table += " " + key + " = " + value + ",";
    return table + " }";
}

// The concrete creature definition of the tests: "Movement" is sided
// movement, added as the machine's default state.
class CCreatureTestDefinition : public CCreatureBlendTreeControllerDefinition
{
public:
    struct SMovementRead
    {
        std::string state;
        std::string machine;
        bool allowTurns;
        std::string outer; // "-" for none
        unsigned flags;    // the sided-movement flags
    };

    static const CSideMovementConfig& Config()
    {
        static const CSideMovementConfig config(8, 0, 4, 2, 6, 1, 7, 3, 5);
        return config;
    }

    std::vector<SMovementRead> m_movementReads;

protected:
    CAnimNodeDefinition* ReadMovementNode(const CScriptObject& movement, const String& stateName,
                                          CBlendTreeFSMDefinition* fsm, bool allowTurns,
                                          CBlendTreeFSMState::Handler* handler, CBlendTreeFSMDefinition* outer) override
    {
        unsigned flags = 0;
        CAnimNodeDefinition* node = ReadSidedMovement(movement, Config(), flags);
        m_movementReads.push_back(SMovementRead{stateName.c_str(), fsm->GetName().c_str(), allowTurns,
                                                outer ? outer->GetName().c_str() : "-", flags});
        if (!node)
        {
            BlendTreeFSMActions::DeleteUnlessShared(handler);
            return nullptr;
        }
        fsm->SetDefaultState(fsm->AddState(stateName, node, handler));
        return node;
    }
};

// The base controller with the NPC's 11 master weights: the definition's
// machines and handlers run without a creature controller's own update.
class CCreatureTestController final : public CBlendTreeController
{
public:
    using CBlendTreeController::CBlendTreeController;
    unsigned GetMasterWeightsCount() const override { return 11; }
};

// An NPC behaviour that records what the handlers ask of it, as "on 18",
// "off 0" and "turn 0.5".
class CCreatureTestBehavior : public CNPCMoveBehavior
{
public:
    void AnimationControl(bool on, unsigned flags) override
    {
        m_calls.push_back(std::string(on ? "on " : "off ") + std::to_string(flags));
        CNPCMoveBehavior::AnimationControl(on, flags);
    }
    void SetTurningRateMultiplier(float multiplier) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "turn %g", double(multiplier));
        m_calls.push_back(text);
        CNPCMoveBehavior::SetTurningRateMultiplier(multiplier);
    }
    std::vector<std::string> m_calls;
};

// AgentEvent and the creature's SetPrivateVal log into Calls as
// "42 18 true" and "private Aiming true"; the world object finds the
// creature (42) by id.
constexpr const char* CreatureScript = R"(
Calls <- [];
function AgentEvent(id, event, name) { ::Calls.append(id + " " + event + " " + name); }
CreatureWorld <- {
    Creature = { function SetPrivateVal(name, on) { ::Calls.append("private " + name + " " + on); } },
    function GetById(id) { return id == 42 ? Creature : null; }
};
)";

class CBlendTreeCreatureTest : public BlendTreeActorTest::CBlendTreeActorTest<CCreatureBlendTreeControllerDefinition>
{
protected:
    CBlendTreeCreatureTest()
        : CBlendTreeActorTest(CreatureRig)
    {
    }

    void SetUp() override
    {
        CBlendTreeActorTest::SetUp();
        AddFile(std::string(CreatureRig) + ".hkt", AnimationTest::SkeletonFile(CreatureSkeletonName, CreatureBones()));
        for (const SCreatureClip& clip : CreatureClips())
            AddCreatureClip(clip.name, clip.duration, clip.forward);
        ASSERT_TRUE(GSquirrel.RunCode(CreatureScript));
        GSquirrel.m_world = ScriptValue("CreatureWorld");
    }
    void TearDown() override
    {
        GSquirrel.m_world.SetNull();
        CBlendTreeActorTest::TearDown();
    }

    // "data\\animations\\<name>.hkt" anew; only definitions read later see it.
    void AddCreatureClip(const std::string& name, float duration, float forward = 0.0f)
    {
        AddFile("data\\animations\\" + name + ".hkt", CreatureClipFile(duration, forward));
    }

    // The definition of the table, read for the rig (null when it fails);
    // kept as the fixture's definition.
    template <class TDefinition = CCreatureTestDefinition>
    TDefinition* ReadCreature(const std::string& table = CreatureTable())
    {
        return ReadActorDefinition<TDefinition>(table);
    }
    bool ReadDefaultDefinition() override { return ReadCreature() != nullptr; }

    // The agent with its skinned entity on the rig, in the world; its
    // behaviour is the given one, else a recording NPC behaviour.
    CMoveAgent& MakeAgent(std::unique_ptr<CMovementBehavior> behavior = nullptr)
    {
        if (!m_agent)
            m_behavior = std::move(behavior);
        return CBlendTreeActorTest::MakeAgent();
    }
    void PrepareAgent() override
    {
        if (!m_behavior)
            m_behavior = std::make_unique<CCreatureTestBehavior>();
    }
    std::unique_ptr<CMoveAgent> NewAgent() override
    {
        auto agent = std::make_unique<CMoveAgent>();
        agent->m_id = CreatureAgentId;
        agent->m_behavior = m_behavior.get();
        return agent;
    }
    // The recording behaviour (null when the test gave another).
    CCreatureTestBehavior* Behavior() { return dynamic_cast<CCreatureTestBehavior*>(MakeAgent().GetBehavior()); }

    // The controller, the agent, its behaviour and its entity.
    void DropCreature() { DropActor(); }

    // What the script heard so far.
    static std::vector<std::string> CreatureCalls()
    {
        const CScriptObject calls = ScriptValue("Calls");
        std::vector<std::string> texts;
        for (int i = 0; i < calls.GetSize(); ++i)
            texts.push_back(calls.GetString(i));
        return texts;
    }
    static void ClearCreatureCalls() { ASSERT_TRUE(GSquirrel.RunCode("Calls.clear();")); }
};
} // namespace BlendTreeCreatureTest

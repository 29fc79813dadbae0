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
// skinned entity created on the rig and is in the test world.
// StartController<T>() makes and initialises any controller type over it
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
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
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

inline int CreatureBoneIndex(const char* name)
{
    const auto& bones = CreatureBones();
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return int(i);
    return -1;
}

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
        for (const KitWriter::SBone& bone : bones)
        {
            hkQsTransformf key;
            key.setIdentity();
            key.m_translation.set(bone.translation[0], bone.translation[1], bone.translation[2]);
            key.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), 0.05f * float(frame));
            clip.transforms.push_back(key);
        }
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

class CBlendTreeCreatureTest : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        SetAnimationHost(&m_clock);
        m_clock.m_step = 0.0f;
        AddFile(std::string(CreatureRig) + ".hkt", AnimationTest::SkeletonFile(CreatureSkeletonName, CreatureBones()));
        for (const SCreatureClip& clip : CreatureClips())
            AddCreatureClip(clip.name, clip.duration, clip.forward);
        ASSERT_TRUE(GSquirrel.RunCode(CreatureScript));
        GSquirrel.m_world = ScriptValue("CreatureWorld");
    }
    void TearDown() override
    {
        GSquirrel.m_world.SetNull();
        DropCreature();
        m_definition.reset();
        SetAnimationHost(nullptr);
        CBlendTreeDefinitionTest::TearDown();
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
        DropCreature();
        m_definition.reset();
        auto definition = std::make_unique<TDefinition>();
        if (!definition->ReadDefinition(ScriptValue(table), String(CreatureRig)))
            return nullptr;
        TDefinition* read = definition.get();
        m_definition = std::move(definition);
        return read;
    }

    // The agent with its skinned entity on the rig, in the world; its
    // behaviour is the given one, else a recording NPC behaviour.
    CMoveAgent& MakeAgent(std::unique_ptr<CMovementBehavior> behavior = nullptr)
    {
        if (m_agent)
            return *m_agent;
        m_behavior = behavior ? std::move(behavior) : std::make_unique<CCreatureTestBehavior>();
        m_entity = std::make_unique<CEntitySkinnedMesh>();
        m_entity->Create(String(CreatureRig), StringEmpty, StringEmpty, StringEmpty);
        m_agent = std::make_unique<CMoveAgent>();
        m_agent->m_id = CreatureAgentId;
        m_agent->m_behavior = m_behavior.get();
        m_agent->ControlEntity(m_entity.get());
        m_world->AttachAgent(m_agent.get());
        return *m_agent;
    }
    // The recording behaviour (null when the test gave another).
    CCreatureTestBehavior* Behavior() { return dynamic_cast<CCreatureTestBehavior*>(MakeAgent().GetBehavior()); }
    CAnimAnimatedSkeleton* Skeleton() const { return m_entity ? m_entity->GetSkeleton() : nullptr; }

    // A controller of that type over the agent and the fixture's definition
    // (read from the default table when none) as the definition type the
    // controller takes, initialised from the agent's entity; null when that
    // fails.
    template <class TController, class TDefinition = CCreatureBlendTreeControllerDefinition>
    TController* StartController()
    {
        if (!m_definition && !ReadCreature())
            return nullptr;
        MakeAgent();
        m_controller.reset();
        auto controller = std::make_unique<TController>(*m_agent, Definition<TDefinition>());
        if (!controller->Initialize())
            return nullptr;
        TController* made = controller.get();
        m_controller = std::move(controller);
        return made;
    }

    // The controller, the agent, its behaviour and its entity.
    void DropCreature()
    {
        m_controller.reset();
        if (m_agent)
            m_world->DetachAgent(m_agent.get());
        m_agent.reset();
        m_behavior.reset();
        m_entity.reset();
    }

    // The fixture's definition as the type a controller takes.
    template <class TDefinition>
    const TDefinition& Definition() const
    {
        return static_cast<const TDefinition&>(*m_definition);
    }

    // The run-time machine of that name, null when none.
    CBlendTreeFSM* Machine(const char* name) const
    {
        const int id = m_definition ? m_definition->GetFSMId(String(name)) : -1;
        return id < 0 || !m_controller ? nullptr : m_controller->GetFSM(id);
    }
    // The name of the machine's current state, "-" without one.
    std::string CurrentState(const char* name) const
    {
        const CBlendTreeFSM* fsm = Machine(name);
        if (!fsm || !fsm->GetDefinition()->IsState(fsm->GetCurrentState()))
            return "-";
        return fsm->GetDefinition()->GetState(fsm->GetCurrentState()).GetName().c_str();
    }
    const CBlendTreeFSMDefinition* MachineDefinition(const char* name) const
    {
        const int id = m_definition ? m_definition->GetFSMId(String(name)) : -1;
        return id < 0 ? nullptr : m_definition->GetFSM(id);
    }
    // The state names of the machine, in state order.
    std::vector<std::string> StateNames(const char* name) const
    {
        std::vector<std::string> names;
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(name);
        for (int i = 0; fsm && i < fsm->GetStatesCount(); ++i)
            names.push_back(fsm->GetState(i).GetName().c_str());
        return names;
    }
    // The machine's state of that name, -1 when none (or no machine).
    int StateId(const char* machine, const char* state) const
    {
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(machine);
        return fsm ? fsm->GetStateId(String(state)) : -1;
    }
    // The current weight of the state's child in the machine's select node.
    float StateWeight(const char* machine, const char* state) const
    {
        return Machine(machine)->GetSelectNode()->GetEntry(unsigned(StateId(machine, state))).m_currentWeight;
    }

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

    // One frame of the animation only: the clock's step and the skeleton's
    // tick (the controller's own update is the caller's).
    void TickAnimation(float seconds)
    {
        m_clock.m_step = seconds;
        m_clock.m_time += seconds;
        if (Skeleton())
            Skeleton()->Tick(seconds);
    }
    // The controller's update, then the animation's frame.
    void Tick(float seconds)
    {
        m_clock.m_step = seconds;
        if (m_controller)
            m_controller->Update();
        TickAnimation(seconds);
    }

    BlendTreeFSMTest::CTestClock m_clock;
    CTestWorld m_world;
    std::unique_ptr<CCreatureBlendTreeControllerDefinition> m_definition;
    std::unique_ptr<CEntitySkinnedMesh> m_entity;
    std::unique_ptr<CMovementBehavior> m_behavior;
    std::unique_ptr<CMoveAgent> m_agent;
    std::unique_ptr<CBlendTreeController> m_controller;
};
} // namespace BlendTreeCreatureTest

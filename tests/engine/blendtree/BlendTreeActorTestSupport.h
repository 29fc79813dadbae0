#pragma once
// The fixture the actor trees' tests share (player and creatures) over
// in-memory kit files: a definition read for one rig, an agent that
// controls a skinned entity created on that rig and is in the test world,
// a controller over both, and the test's game clock as the animation host.
// What differs goes to the fixture of the tree: its rig, its default
// definition (ReadDefaultDefinition) and how its agent is made (NewAgent).
// The bone keys and bone look-up of the rigs' clip writers are here too.
//
// Helpers return null, "-" or -1 where a definition, machine or state is
// missing; a failed read or initialisation leaves no definition or
// controller behind.
//
// Threads: one, as the controller.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BlendTreeActorTest
{
// The index of the bone of that name, -1 when none.
inline int ActorBoneIndex(const std::vector<KitWriter::SBone>& bones, const char* name)
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return int(i);
    return -1;
}

// The frame's key of every bone: at its reference translation, turned a
// little about x.
inline void AddActorBoneKeys(AnimationTest::SClip& clip, const std::vector<KitWriter::SBone>& bones, int frame)
{
    for (const KitWriter::SBone& bone : bones)
    {
        hkQsTransformf key;
        key.setIdentity();
        key.m_translation.set(bone.translation[0], bone.translation[1], bone.translation[2]);
        key.m_rotation.setAxisAngle(hkVector4f(1, 0, 0), 0.05f * float(frame));
        clip.transforms.push_back(key);
    }
}

// TDefinition is the type the fixture keeps its definition as.
template <class TDefinition>
class CBlendTreeActorTest : public CBlendTreeDefinitionTest
{
protected:
    explicit CBlendTreeActorTest(const char* rig)
        : m_rig(rig)
    {
    }

    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        GAnimationHost.Install(m_clock);
        m_clock.m_step = 0.0f;
    }
    void TearDown() override
    {
        DropActor();
        m_definition.reset();
        GAnimationHost.Reset();
        CBlendTreeDefinitionTest::TearDown();
    }

    // The fixture's definition from the tree's default table; false when
    // that fails.
    virtual bool ReadDefaultDefinition() = 0;
    // What the agent needs before its entity is made (the behaviour the
    // fixture owns); nothing by default.
    virtual void PrepareAgent() {}
    // A new agent of the tree's kind, not yet in the world nor controlling
    // the entity.
    virtual std::unique_ptr<CMoveAgent> NewAgent() = 0;

    // The definition of the table, read as TRead for the rig (null when it
    // fails); kept as the fixture's definition.
    template <class TRead>
    TRead* ReadActorDefinition(const std::string& table)
    {
        DropActor();
        m_definition.reset();
        auto definition = std::make_unique<TRead>();
        if (!definition->ReadDefinition(ScriptValue(table), String(m_rig)))
            return nullptr;
        TRead* read = definition.get();
        m_definition = std::move(definition);
        return read;
    }

    // The agent with its skinned entity on the rig, in the world.
    CMoveAgent& MakeAgent()
    {
        if (m_agent)
            return *m_agent;
        PrepareAgent();
        m_entity = std::make_unique<CEntitySkinnedMesh>();
        m_entity->Create(String(m_rig), StringEmpty, StringEmpty, StringEmpty);
        m_agent = NewAgent();
        m_agent->ControlEntity(m_entity.get());
        m_world->AttachAgent(m_agent.get());
        return *m_agent;
    }
    CAnimAnimatedSkeleton* Skeleton() const { return m_entity ? m_entity->GetSkeleton() : nullptr; }

    // A controller of that type over the agent and the fixture's definition
    // (read from the default table when none) as the definition type the
    // controller takes, initialised from the agent's entity; null when that
    // fails.
    template <class TController, class TAs = TDefinition>
    TController* StartController()
    {
        if (!m_definition && !ReadDefaultDefinition())
            return nullptr;
        MakeAgent();
        m_controller.reset();
        auto controller = std::make_unique<TController>(*m_agent, Definition<TAs>());
        if (!controller->Initialize())
            return nullptr;
        TController* made = controller.get();
        m_controller = std::move(controller);
        return made;
    }

    // The controller, the agent, its behaviour when the fixture owns it, and
    // its entity (with the skeleton).
    void DropActor()
    {
        m_controller.reset();
        if (m_agent)
        {
            m_world->DetachAgent(m_agent.get());
            m_agent->ControlEntity(nullptr); // the entity is the fixture's
        }
        m_agent.reset();
        m_behavior.reset();
        m_entity.reset();
    }

    // The fixture's definition as the type a controller takes.
    template <class TAs>
    const TAs& Definition() const
    {
        return static_cast<const TAs&>(*m_definition);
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

    const char* m_rig;
    BlendTreeFSMTest::CTestClock m_clock;
    CTestWorld m_world;
    std::unique_ptr<TDefinition> m_definition;
    std::unique_ptr<CEntitySkinnedMesh> m_entity;
    // The agent's behaviour when the fixture owns it (null when the agent
    // makes its own).
    std::unique_ptr<CMovementBehavior> m_behavior;
    std::unique_ptr<CMoveAgent> m_agent;
    std::unique_ptr<CBlendTreeController> m_controller;
};
} // namespace BlendTreeActorTest

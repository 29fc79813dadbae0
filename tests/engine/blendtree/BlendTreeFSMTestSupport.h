#pragma once
// The state machines' fixture: a bone-less skeleton, a game clock the test
// sets, and a blend tree built in code whose machines are select nodes over
// probe leaves (progress, speed, normalised progress); a real controller for
// an agent of id 42 spawns it into the skeleton when the test starts it.
// Handlers and signals that log what they do, into one log, and count their
// deletions; a custom handler that logs the events it is offered.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/movement/MoveAgent.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace BlendTreeFSMTest
{
class CProbeNode : public CAnimNode
{
public:
    explicit CProbeNode(CAnimAnimatedSkeleton* skeleton)
        : CAnimNode(skeleton)
    {
    }
    void SetProgress(float seconds) override { m_progress = seconds; }
    float GetProgress() const override { return m_progress; }
    void SetProgressNormalized(float fraction) override { m_normalized = fraction; }
    float GetProgressNormalized() const override { return m_normalized; }
    void SetSpeed(float speed) override { m_speed = speed; }
    float GetSpeed() const override { return m_speed; }

    float m_progress = 0.0f;
    float m_normalized = 0.0f;
    float m_speed = 0.0f;
};

class CProbeDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x51a7e000u;
    CProbeDefinition()
        : CAnimNodeDefinition(Tag)
    {
    }

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override { return new CProbeNode(context.m_skeleton); }
};

using Log = std::vector<std::string>;

class CLogHandler : public CBlendTreeFSMState::Handler
{
public:
    CLogHandler(Log& log, std::string name, int* deletions = nullptr)
        : m_log(log)
        , m_name(std::move(name))
        , m_deletions(deletions)
    {
    }
    ~CLogHandler() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    void StateInit(CBlendTreeFSM*, const CBlendTreeFSMState&) override { m_log.push_back("init " + m_name); }
    void StateExit(CBlendTreeFSM*, const CBlendTreeFSMState&) override { m_log.push_back("exit " + m_name); }

private:
    Log& m_log;
    std::string m_name;
    int* m_deletions;
};

class CLogSignal : public CBlendTreeFSMState::Signal
{
public:
    CLogSignal(Log& log, std::string name, int* deletions = nullptr)
        : m_log(log)
        , m_name(std::move(name))
        , m_deletions(deletions)
    {
    }
    ~CLogSignal() override
    {
        if (m_deletions)
            ++*m_deletions;
    }
    // Logs the name with the state the machine is in when it runs.
    void DoSignal(CBlendTreeFSM* fsm) override
    {
        m_log.push_back("signal " + m_name + " in " + std::to_string(fsm->GetCurrentState()));
    }

private:
    Log& m_log;
    std::string m_name;
    int* m_deletions;
};

// A custom handler that logs "<name> <type> <id>" for every event it is
// offered and takes none; with playNames, only the names of play events.
class CLogEventsHandlerDefinition final : public CBlendTreeCustomEventHandlerDefinition
{
public:
    CLogEventsHandlerDefinition(Log& log, const char* name, bool activeAtStart = false, bool playNames = false)
        : CBlendTreeCustomEventHandlerDefinition(String(name), activeAtStart)
        , m_log(log)
        , m_playNames(playNames)
    {
    }
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext&,
                                                CBlendTreeController* controller) const override
    {
        return new CHandler(this, controller);
    }

private:
    class CHandler final : public CBlendTreeCustomEventHandler
    {
    public:
        using CBlendTreeCustomEventHandler::CBlendTreeCustomEventHandler;
        bool OnEvent(const CBlendTreeEvent& event, bool) override
        {
            const auto* definition = static_cast<const CLogEventsHandlerDefinition*>(m_definition);
            if (!definition->m_playNames)
                definition->m_log.push_back(std::string(definition->GetName().c_str()) + " " +
                                            std::to_string(int(event.m_type)) + " " + std::to_string(event.m_id));
            else if (event.m_type == CBlendTreeEvent::PLAY)
                definition->m_log.push_back(event.m_name.c_str());
            return false;
        }
    };

    Log& m_log;
    bool m_playNames;
};

// A tree made in code: every machine a select node of probe states, all
// under one root blend.
class CProbeTreeDefinition final : public CBlendTreeControllerDefinition
{
public:
    CProbeTreeDefinition() { m_rootNode = new CAnimNodeBlendDefinition(); }

    CBlendTreeFSMDefinition* AddMachine(const char* name, std::initializer_list<const char*> states, int defaultState,
                                        bool activeAtStart)
    {
        auto* select = new CAnimNodeSelectDefinition();
        static_cast<CAnimNodeBlendDefinition*>(m_rootNode)->AddChild(select);
        CBlendTreeFSMDefinition* fsm = SpawnFSM(String(name), select, defaultState, activeAtStart);
        for (const char* state : states)
            fsm->AddState(String(state), new CProbeDefinition(), nullptr);
        return fsm;
    }
    void AddInputProperty(const CInputPropertyDef& property) { m_inputPropertyDefs.PushBack(property); }
};

// The game clock and its step, as the test sets them.
class CTestClock : public IAnimationHost
{
public:
    float GetGameTime() const override { return m_time; }
    float GetGameTimeStep() const override { return m_step; }
    float m_time = 0.0f;
    float m_step = 0.0f;
};

// One machine: its definitions (the tree's) and, once the tree is started,
// its id, run-time nodes and machine.
struct SMachine
{
    CBlendTreeFSMDefinition* m_definition = nullptr;
    CAnimNodeSelectDefinition* m_selectDefinition = nullptr;
    CAnimNodeSelect* m_select = nullptr;
    std::vector<CProbeNode*> m_leaves; // null for a state whose node is no probe
    CBlendTreeFSM* m_fsm = nullptr;
    int m_id = -1;

    CProbeNode& Leaf(int state) const { return *m_leaves[size_t(state)]; }
    float Weight(int state) const { return m_select->GetEntry(unsigned(state)).m_currentWeight; }
    float Target(int state) const { return m_select->GetEntry(unsigned(state)).m_targetWeight; }
};

// Over any test fixture; the controller's agent has id 42 and no behaviour.
// A test adds machines (and handlers, private values) to the tree, then
// starts it; NewTree drops the tree and its controller for the next case.
template <class TBase>
class TFixture : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        m_agent.m_id = 42;
        GAnimationHost.Install(m_clock);
        NewTree();
    }
    void TearDown() override
    {
        DropTree();
        GAnimationHost.Reset();
        TBase::TearDown();
    }

    // A machine of those states (no handlers, no transitions) in its
    // default state; inactive unless active at start.
    SMachine& AddMachine(const char* name, std::initializer_list<const char*> states, int defaultState = 0,
                         bool activeAtStart = false)
    {
        auto machine = std::make_unique<SMachine>();
        machine->m_definition = m_tree->AddMachine(name, states, defaultState, activeAtStart);
        machine->m_selectDefinition = machine->m_definition->GetSelectNodeDefinition();
        m_machines.push_back(std::move(machine));
        return *m_machines.back();
    }
    // The handler id.
    int AddLogEventsHandler(const char* name, bool activeAtStart = false)
    {
        m_tree->AddCustomEventHandler(new CLogEventsHandlerDefinition(m_log, name, activeAtStart));
        return m_tree->GetEventHandlerId(String(name));
    }

    // The controller made and initialised on the skeleton; the machines'
    // ids, nodes and run-time machines filled in.
    void Start()
    {
        m_controller = std::make_unique<CBlendTreeController>(m_agent, *m_tree);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 0));
        for (auto& machine : m_machines)
        {
            machine->m_id = m_tree->GetFSMId(machine->m_definition->GetName());
            machine->m_fsm = m_controller->GetFSM(machine->m_id);
            ASSERT_NE(machine->m_fsm, nullptr);
            machine->m_select = machine->m_fsm->GetSelectNode();
            ASSERT_NE(machine->m_select, nullptr);
            for (int i = 0; i < machine->m_select->GetChildrenCount(); ++i)
                machine->m_leaves.push_back(dynamic_cast<CProbeNode*>(machine->m_select->GetChildren(i)));
        }
    }
    // The controller, the skeleton with its nodes, then the definitions.
    void DropTree()
    {
        m_controller.reset();
        m_skeleton.reset();
        m_machines.clear();
        m_tree.reset();
    }
    void NewTree()
    {
        DropTree();
        m_tree = std::make_unique<CProbeTreeDefinition>();
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>();
    }

    Log m_log;
    int m_deleted = 0; // handlers and signals deleted
    CTestClock m_clock;
    CMoveAgent m_agent;
    std::unique_ptr<CProbeTreeDefinition> m_tree;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    std::vector<std::unique_ptr<SMachine>> m_machines;
    std::unique_ptr<CBlendTreeController> m_controller;
};
using BlendTreeFSM = TFixture<::testing::Test>;

inline CBlendTreeEvent Play(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::PLAY, String(name)); }
inline CBlendTreeEvent Custom(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::CUSTOM, String(name)); }
inline CBlendTreeEvent AnimSet(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, String(name)); }
} // namespace BlendTreeFSMTest

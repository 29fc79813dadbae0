#pragma once
// The state machines' fixture: a bone-less skeleton with its controller (the
// stand-in), a game clock the test sets, and machines made of a select node
// whose children are probe leaves (progress, speed, normalised progress),
// with a definition whose states have node definitions that spawn nothing.
// The controller's agent has id 42.
// Handlers and signals that log what they do, into one log, and count their
// deletions.

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeFSMEntryStandIn.h"
#include "engine/blendtree/BlendTreeStandIn.h"
#include "engine/movement/MoveAgentStandIn.h"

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
    CAnimNode* SpawnNodeInternal(CSpawnContext&) const override { return nullptr; }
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

class CTestClock : public IAnimationHost
{
public:
    float GetGameTime() const override { return m_time; }
    float m_time = 0.0f;
};

// One machine: its definitions (the machine's first, so it goes first) and
// its run-time nodes and machine.
struct SMachine
{
    std::unique_ptr<CAnimNodeSelectDefinition> m_selectDefinition;
    std::unique_ptr<CBlendTreeFSMDefinition> m_definition;
    CAnimNodeSelect* m_select = nullptr;
    std::vector<CProbeNode*> m_leaves;
    CBlendTreeFSM* m_fsm = nullptr;
    int m_id = -1;

    CProbeNode& Leaf(int state) const { return *m_leaves[size_t(state)]; }
    float Weight(int state) const { return m_select->GetEntry(unsigned(state)).m_currentWeight; }
    float Target(int state) const { return m_select->GetEntry(unsigned(state)).m_targetWeight; }
};

// Over any test fixture; the controller's agent has id 42 and no behaviour.
template <class TBase>
class TFixture : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        m_agent.m_id = 42;
        ASSERT_TRUE(m_controller.Initialize(&m_skeleton, 0));
        SetAnimationHost(&m_clock);
    }
    void TearDown() override
    {
        SetAnimationHost(nullptr);
        TBase::TearDown();
    }

    // A machine of those states (no handlers, no transitions) in its
    // default state, settled there, and its controller entry (inactive).
    SMachine& AddMachine(const char* name, std::initializer_list<const char*> states, int defaultState = 0)
    {
        auto machine = std::make_unique<SMachine>();
        machine->m_selectDefinition = std::make_unique<CAnimNodeSelectDefinition>();
        machine->m_definition = std::make_unique<CBlendTreeFSMDefinition>(
            String(name), machine->m_selectDefinition.get(), defaultState, false);
        machine->m_select = new CAnimNodeSelect(&m_skeleton);
        for (const char* state : states)
        {
            machine->m_definition->AddState(String(state), new CProbeDefinition(), nullptr);
            machine->m_leaves.push_back(new CProbeNode(&m_skeleton));
            machine->m_select->AddChild(machine->m_leaves.back());
        }
        machine->m_select->Switch(unsigned(defaultState), 0.0f);
        auto* entry = new CBlendTreeFSMEntry(machine->m_definition.get(), &m_controller, machine->m_select);
        machine->m_fsm = &entry->GetFSM();
        machine->m_id = m_controller.AddFSM(entry);
        m_machines.push_back(std::move(machine));
        return *m_machines.back();
    }

    Log m_log;
    int m_deleted = 0; // handlers and signals deleted
    CAnimAnimatedSkeleton m_skeleton;
    CTestClock m_clock;
    std::vector<std::unique_ptr<SMachine>> m_machines;
    CMoveAgent m_agent;
    CBlendTreeController m_controller{m_agent}; // goes first: its entries use the definitions
};
using BlendTreeFSM = TFixture<::testing::Test>;

inline CBlendTreeEvent Play(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::PLAY, String(name)); }
inline CBlendTreeEvent Custom(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::CUSTOM, String(name)); }
inline CBlendTreeEvent AnimSet(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, String(name)); }
} // namespace BlendTreeFSMTest

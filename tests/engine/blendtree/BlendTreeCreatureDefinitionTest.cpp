// The creature's definition read from creature tables over in-memory kit
// files: "Root" over "AnimSets" over the sets' machines, set switches with
// their automatic, explicit and transitional transitions, pose machines,
// override default nodes, common states, the default set, tables that are
// rejected, and what each of the creature's handlers does to the agent.
#include "tests/engine/blendtree/BlendTreeCreatureTestSupport.h"

#include "engine/animation/AnimNodeAnimation.h"
#include "engine/blendtree/BlendTreeFSMHandlers.h"

#include <algorithm>

using namespace BlendTreeCreatureTest;

namespace
{
using CreatureNames = std::vector<std::string>;
using CreatureDefinition = CCreatureBlendTreeControllerDefinition;

class BlendTreeCreatureDefinition : public CBlendTreeCreatureTest
{
protected:
    CCreatureTestController* Start(const std::string& table = CreatureTable())
    {
        if (!ReadCreature(table))
        {
            ADD_FAILURE() << "the table was rejected";
            return nullptr;
        }
        CCreatureTestController* controller = StartController<CCreatureTestController>();
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    CCreatureTestDefinition& TestDefinition() const { return static_cast<CCreatureTestDefinition&>(*m_definition); }
    bool IsActive(const char* machine) const { return Machine(machine)->IsActive(); }
    bool HasTransition(const char* machine, const char* from, const CBlendTreeEvent& event) const
    {
        return MachineDefinition(machine)->HasTransition(StateId(machine, from), event);
    }
    // The target state's name of the transition, "-" when there is none.
    std::string TransitionTarget(const char* machine, const char* from, const CBlendTreeEvent& event) const
    {
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(machine);
        const int state = fsm->GetStateId(String(from));
        if (!fsm->IsState(state))
            return "-";
        const CBlendTreeFSMState::CTransition* transition = fsm->GetState(state).FindTransition(event);
        return transition && fsm->IsState(transition->m_target)
                   ? fsm->GetState(transition->m_target).GetName().c_str()
                   : "-";
    }
    float BlendTime(const char* machine, const char* from, const CBlendTreeEvent& event) const
    {
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(machine);
        const CBlendTreeFSMState::CTransition* transition =
            fsm->GetState(fsm->GetStateId(String(from))).FindTransition(event);
        return transition ? transition->m_blendTime : -1.0f;
    }
};

CBlendTreeEvent CreatureSetEvent(const char* name)
{
    return CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, String(name));
}
CBlendTreeEvent CreaturePoseEvent(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::POSE, String(name)); }
CBlendTreeEvent CreaturePlayEvent(const char* name) { return CBlendTreeEvent(CBlendTreeEvent::PLAY, String(name)); }

CreatureNames CreatureSorted(CreatureNames names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The handlers combined into a state's handler, in order.
void CreatureFlattenHandlers(CBlendTreeFSMState::Handler* handler, std::vector<CBlendTreeFSMState::Handler*>& out)
{
    if (auto* multi = dynamic_cast<CBlendTreeFSMState::MultiHandler*>(handler))
    {
        CreatureFlattenHandlers(multi->GetFirst(), out);
        CreatureFlattenHandlers(multi->GetSecond(), out);
    }
    else if (handler)
        out.push_back(handler);
}

template <class THandler>
std::vector<const THandler*> CreatureHandlersOfKind(const CBlendTreeFSMDefinition& fsm, const char* state)
{
    std::vector<CBlendTreeFSMState::Handler*> handlers;
    CreatureFlattenHandlers(fsm.GetState(fsm.GetStateId(String(state))).GetHandler(), handlers);
    std::vector<const THandler*> found;
    for (CBlendTreeFSMState::Handler* handler : handlers)
        if (const auto* kind = dynamic_cast<const THandler*>(handler))
            found.push_back(kind);
    return found;
}

// Two sets "A" and "B" of the bodies; "A" is the default.
std::string CreatureTwoSets(const std::string& a, const std::string& b)
{
    return CreatureTable({{"AnimationSets", CreatureSets({{"A", a}, {"B", b}})}, {"DefaultAnimationSet", R"("A")"}});
}
constexpr const char* CreatureIdleSet = R"({ Movement = { idle = "idle", walk = "walk" } })";
} // namespace

TEST_F(BlendTreeCreatureDefinition, TheTableBuildsRootOverAnimSetsOverOneMachinePerSet)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(m_definition->GetFSMId(String("Root")), m_definition->GetRootFSMId());
    EXPECT_EQ(m_definition->GetFSMId(String("AnimSets")), m_definition->GetAnimSetsFSMId());
    EXPECT_GE(m_definition->GetRootFSMId(), 0);
    EXPECT_GE(m_definition->GetAnimSetsFSMId(), 0);
    EXPECT_EQ(m_definition->GetRootNodeDefinition(), MachineDefinition("Root")->GetSelectNodeDefinition());
    EXPECT_EQ(m_definition->GetCustomSlotFSM(), MachineDefinition("Root"));

    EXPECT_EQ(StateNames("Root").front(), "Default");
    EXPECT_EQ(CreatureSorted(StateNames("Root")),
              (CreatureNames{"CustomNode0", "CustomNode1", "Death", "Default", "Hit"}));
    EXPECT_EQ(CreatureSorted(StateNames("AnimSets")), (CreatureNames{"Combat", "Default"}));
    EXPECT_EQ(CreatureSorted(StateNames("Default")), (CreatureNames{"Attack", "Default", "Roar"}));
    EXPECT_EQ(CreatureSorted(StateNames("Combat")), (CreatureNames{"Default", "Shoot"}));
    for (const char* set : {"Default", "Combat"})
    {
        SCOPED_TRACE(set);
        const CBlendTreeFSMDefinition* fsm = MachineDefinition(set);
        EXPECT_EQ(fsm->GetDefaultState(), fsm->GetStateId(String("Default")));
        EXPECT_EQ(MachineDefinition("AnimSets")->GetChildNode(StateId("AnimSets", set)),
                  fsm->GetSelectNodeDefinition());
        EXPECT_TRUE(HasTransition(set, "Default", CreaturePlayEvent(set == std::string("Default") ? "Roar" : "Shoot")));
    }
    EXPECT_EQ(MachineDefinition("Root")->GetChildNode(StateId("Root", "Default")),
              MachineDefinition("AnimSets")->GetSelectNodeDefinition());

    // Each set's movement with turns, inside its own set.
    std::vector<std::string> reads;
    for (const auto& read : TestDefinition().m_movementReads)
        reads.push_back(read.state + " in " + read.machine + (read.allowTurns ? " turns " : " still ") + read.outer);
    EXPECT_EQ(CreatureSorted(reads),
              (CreatureNames{"Default in Combat turns Combat", "Default in Default turns Default"}));

    // Active from the start: "Root" in "Default", "AnimSets" in the default
    // set and that set's machine alone.
    EXPECT_EQ(CurrentState("Root"), "Default");
    EXPECT_EQ(CurrentState("AnimSets"), "Default");
    EXPECT_TRUE(IsActive("Root"));
    EXPECT_TRUE(IsActive("AnimSets"));
    EXPECT_TRUE(IsActive("Default"));
    EXPECT_FALSE(IsActive("Combat"));
    EXPECT_EQ(CurrentState("Default"), "Default");
}

TEST_F(BlendTreeCreatureDefinition, SetsSwitchOnTheirSetEventsOverAQuarterSecond)
{
    ASSERT_NE(Start(), nullptr);
    CAnimNodeSelect* sets = Machine("AnimSets")->GetSelectNode();
    struct SStep
    {
        const char* set;
        const char* other;
    };
    for (const SStep& step : {SStep{"Combat", "Default"}, SStep{"Default", "Combat"}})
    {
        SCOPED_TRACE(step.set);
        EXPECT_TRUE(m_controller->SetAnimationSet(String(step.set)));
        EXPECT_EQ(CurrentState("AnimSets"), step.set);
        EXPECT_TRUE(IsActive(step.set));
        EXPECT_FALSE(IsActive(step.other));
        const unsigned in = unsigned(StateId("AnimSets", step.set));
        const unsigned out = unsigned(StateId("AnimSets", step.other));
        EXPECT_FLOAT_EQ(sets->GetEntry(in).m_blendRate, 1.0f / 0.25f);
        TickAnimation(0.125f);
        EXPECT_NEAR(StateWeight("AnimSets", step.set), 0.5f, 1e-4f);
        EXPECT_NEAR(StateWeight("AnimSets", step.other), 0.5f, 1e-4f);
        TickAnimation(0.125f);
        EXPECT_EQ(sets->GetEntry(in).m_currentWeight, 1.0f);
        EXPECT_EQ(sets->GetEntry(out).m_currentWeight, 0.0f);
        EXPECT_FALSE(m_controller->SetAnimationSet(String(step.set))) << "no transition to the current set";
    }
}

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
    // Reads the table and starts a controller on it, or returns null. A function that returns a
    // value cannot use the fatal assertions, so the failure is only recorded here and the tests
    // wrap the call in ASSERT_NE to stop.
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
    // The cast is unchecked: it holds after the fixture has read a table into its test definition,
    // which records how movement was read.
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
        // An unknown state gives "-" just like a missing transition, so a test can ask about a
        // pair of states without checking the names first.
        if (!fsm->IsState(state))
            return "-";
        const CBlendTreeFSMState::CTransition* transition = fsm->GetState(state).FindTransition(event);
        return transition && fsm->IsState(transition->m_target) ? fsm->GetState(transition->m_target).GetName().c_str()
                                                                : "-";
    }
    // Gives -1 when there is no transition, which no real blend time equals. Unlike the target
    // lookup, it needs a state that exists.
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

// Takes its argument by value, so the caller's list keeps its order. The names come from keyed
// tables, whose order the tests do not rely on, so they are compared sorted.
CreatureNames CreatureSorted(CreatureNames names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The handlers combined into a state's handler, in order.
void CreatureFlattenHandlers(CBlendTreeFSMState::Handler* handler, std::vector<CBlendTreeFSMState::Handler*>& out)
{
    // Combined handlers form a tree of pairs. Walking the first branch before the second gives
    // them back in order, and an empty branch adds nothing.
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
    // The state has to exist, as its id is used unchecked. A state without a handler gives an
    // empty result, since the flattening skips null.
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
    // The values are pieces of table source, so the name of the default set has to bring its own
    // quotes inside the raw string.
    return CreatureTable({{"AnimationSets", CreatureSets({{"A", a}, {"B", b}})}, {"DefaultAnimationSet", R"("A")"}});
}
constexpr const char* CreatureIdleSet = R"({ Movement = { idle = "idle", walk = "walk" } })";
} // namespace

// The name "Default" is used on four levels here: a state of "Root", a state of "AnimSets", the
// machine of that set, and the state with the movement in that machine. Which one is meant depends
// on the machine named beside it.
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
        // Machines are nested through their select nodes: the child under a state of "AnimSets" is
        // the select node of that set's machine, and "AnimSets" hangs below "Root" in the same
        // way.
        EXPECT_EQ(MachineDefinition("AnimSets")->GetChildNode(StateId("AnimSets", set)),
                  fsm->GetSelectNodeDefinition());
        EXPECT_TRUE(HasTransition(set, "Default", CreaturePlayEvent(set == std::string("Default") ? "Roar" : "Shoot")));
    }
    EXPECT_EQ(MachineDefinition("Root")->GetChildNode(StateId("Root", "Default")),
              MachineDefinition("AnimSets")->GetSelectNodeDefinition());

    // Each set's movement with turns, inside its own set.
    std::vector<std::string> reads;
    // The test definition writes down every movement table it reads: the state and machine it is
    // for, the set around it, and whether turns are allowed.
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
    // A machine is active only while the state above it is the current one, so the other set's
    // machine waits although it is already built.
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
    // There and back again, so both automatic transitions are taken, and the second step starts
    // from a finished blend.
    for (const SStep& step : {SStep{"Combat", "Default"}, SStep{"Default", "Combat"}})
    {
        SCOPED_TRACE(step.set);
        EXPECT_TRUE(m_controller->SetAnimationSet(String(step.set)));
        EXPECT_EQ(CurrentState("AnimSets"), step.set);
        EXPECT_TRUE(IsActive(step.set));
        // The machine left behind goes inactive at once, although its branch still has weight in
        // the blend for another quarter second.
        EXPECT_FALSE(IsActive(step.other));
        const unsigned in = unsigned(StateId("AnimSets", step.set));
        const unsigned out = unsigned(StateId("AnimSets", step.other));
        // The rate is the inverse of the blend time, 4 per second, so a tick of 0.125 s moves the
        // weights by 0.5 and the second tick ends the blend exactly.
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

TEST_F(BlendTreeCreatureDefinition, NoDefaultTransitionsDropsTheAutomaticOnesButKeepsExplicitTransitions)
{
    // "B" takes no automatic transitions either way; "A" reaches it
    // explicitly, and "B" leaves explicitly for "C" by two ways.
    const std::string sets = CreatureSets({
        {"A", R"({ Movement = { idle = "idle" }, Transitions = { B = { Animation = "", Blend = 0.1 } } })"},
        {"B", R"({ Movement = { idle = "aim" }, NoDefaultTransitions = true,
                   Transitions = { C = [ "", { Event = 1, EventData = "ToC" } ] } })"},
        {"C", R"({ Movement = { idle = "roar" }, Transitions = { A = { Event = 9 } } })"},
    });
    // None of these transitions names an animation to play between the sets, so they lead straight
    // to their target and add no states of their own.
    ASSERT_NE(Start(CreatureTable({{"AnimationSets", sets}, {"DefaultAnimationSet", R"("A")"}})), nullptr);
    EXPECT_EQ(CreatureSorted(StateNames("AnimSets")), (CreatureNames{"A", "B", "C"})) << "no transitional states";

    struct SCase
    {
        const char* from;
        CBlendTreeEvent event;
        const char* target; // "-": none
        float blend;
    };
    // An explicit entry replaces the automatic one: A to B blends in 0.1 s, while A to C keeps the
    // automatic 0.25 s. C to A answers only to its own event and no longer to the set event. B has
    // no way to A, and C none to B, because B opts out in both directions.
    const SCase cases[] = {
        {"A", CreatureSetEvent("B"), "B", 0.1f},
        {"A", CreatureSetEvent("C"), "C", 0.25f},
        {"B", CreatureSetEvent("A"), "-", 0.0f},
        {"B", CreatureSetEvent("C"), "C", 0.25f},
        {"B", CreaturePlayEvent("ToC"), "C", 0.25f},
        {"C", CreatureSetEvent("B"), "-", 0.0f},
        {"C", CreatureSetEvent("A"), "-", 0.0f},
        {"C", CBlendTreeEvent(CBlendTreeEvent::CUSTOM, CBlendTreeEvent::NoId), "A", 0.25f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " on " + std::to_string(int(c.event.m_type)) + " " + c.event.m_name.c_str());
        EXPECT_EQ(TransitionTarget("AnimSets", c.from, c.event), c.target);
        if (std::string(c.target) != "-")
        {
            EXPECT_FLOAT_EQ(BlendTime("AnimSets", c.from, c.event), c.blend);
        }
    }

    EXPECT_EQ(CurrentState("AnimSets"), "A");
    EXPECT_TRUE(m_controller->SetAnimationSet(String("B")));
    EXPECT_EQ(CurrentState("AnimSets"), "B");
    // Without a transition from "B" the call returns false and the state stays, even though "A" is
    // a set that exists.
    EXPECT_FALSE(m_controller->SetAnimationSet(String("A")));
    EXPECT_EQ(CurrentState("AnimSets"), "B");
    // "ToC" is neither an animation nor a set. It is the event data of the second way to "C", and
    // the play event with that name matches it.
    EXPECT_TRUE(m_controller->PlayAnimation(String("ToC")));
    EXPECT_EQ(CurrentState("AnimSets"), "C");
    EXPECT_TRUE(IsActive("C"));
    EXPECT_FALSE(IsActive("B"));
}

TEST_F(BlendTreeCreatureDefinition, AnAnimationBetweenTwoSetsPlaysOnceInItsTransitionalState)
{
    // Both spellings of a transition are covered: a bare string gives just the animation, with the
    // usual blend and the set event, while the table also sets the blend, the event and the fire
    // pose.
    ASSERT_NE(Start(CreatureTwoSets(R"({ Movement = { idle = "idle" }, Transitions = { B = "a_to_b" } })",
                                    R"({ Movement = { idle = "aim" }, Transitions = { A = {
                                           Animation = "b_to_a", Blend = 0.1, Event = 1, EventData = "BackToA",
                                           IsFirePose = true } } })")),
              nullptr);
    // The state between two sets is named after where it comes from, where it leads and what it
    // plays, so the two directions cannot collide.
    EXPECT_EQ(CreatureSorted(StateNames("AnimSets")), (CreatureNames{"A", "B", "T_A_B_a_to_b", "T_B_A_b_to_a"}));
    EXPECT_EQ(TransitionTarget("AnimSets", "A", CreatureSetEvent("B")), "T_A_B_a_to_b");
    EXPECT_FLOAT_EQ(BlendTime("AnimSets", "A", CreatureSetEvent("B")), 0.25f);
    // The first half of the way: the event leads from the set to the state between, and the blend
    // time of the table belongs to this step.
    EXPECT_EQ(TransitionTarget("AnimSets", "B", CreaturePlayEvent("BackToA")), "T_B_A_b_to_a");
    EXPECT_FLOAT_EQ(BlendTime("AnimSets", "B", CreaturePlayEvent("BackToA")), 0.1f);
    EXPECT_EQ(TransitionTarget("AnimSets", "B", CreatureSetEvent("A")), "-") << "the explicit one replaces it";
    EXPECT_EQ(CreatureHandlersOfKind<CreatureDefinition::CustomHandlerFirePose>(*MachineDefinition("AnimSets"),
                                                                                "T_B_A_b_to_a")
                  .size(),
              1u);

    struct SLeg
    {
        const char* from;
        const char* via;
        const char* to;
        float length; // of the animation between
    };
    for (const SLeg& leg : {SLeg{"A", "T_A_B_a_to_b", "B", 0.5f}, SLeg{"B", "T_B_A_b_to_a", "A", 0.6f}})
    {
        SCOPED_TRACE(leg.via);
        // The calls are cleared for each leg, so the check after the loop sees those of the way
        // back alone.
        ClearCreatureCalls();
        if (std::string(leg.from) == "A")
            EXPECT_TRUE(m_controller->SetAnimationSet(String("B")));
        else
            EXPECT_TRUE(m_controller->PlayAnimation(String("BackToA")));
        EXPECT_EQ(CurrentState("AnimSets"), leg.via);
        // While the animation between plays, neither set's machine is active; the target's wakes
        // when the animation has ended.
        EXPECT_FALSE(IsActive(leg.from));
        EXPECT_FALSE(IsActive(leg.to));
        const CAnimNode* between = Machine("AnimSets")->GetCurrentNode();
        ASSERT_NE(between, nullptr);
        EXPECT_EQ(between->GetProgress(), 0.0f);
        TickAnimation(leg.length * 0.5f);
        EXPECT_EQ(CurrentState("AnimSets"), leg.via);
        EXPECT_GT(between->GetProgress(), 0.0f);
        // Half the length was played before, so the extra hundredth takes it just past the end,
        // where the machine goes on without an event from outside.
        TickAnimation(leg.length * 0.5f + 0.01f);
        EXPECT_EQ(CurrentState("AnimSets"), leg.to) << "once, then on to the target";
        EXPECT_TRUE(IsActive(leg.to));
        // One more full length shows that the target state stays and the animation between is not
        // started again.
        TickAnimation(leg.length);
        EXPECT_EQ(CurrentState("AnimSets"), leg.to);
    }
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 18 true", "42 18 false"})) << "the way back is a fire pose";
}

TEST_F(BlendTreeCreatureDefinition, PosesSwitchOnTheirPoseEventsOverAQuarterSecondAndStayWhileTheSetIsAway)
{
    // "Nothing" has no movement and gets no state, which is why setting that pose later is
    // refused.
    const std::string poses = R"({ MultiStates = {
            Stand = { Movement = { idle = "idle", walk = "walk" }, DefaultState = true },
            Crouch = { Movement = { idle = "crouch_idle", walk = "crouch_walk" } },
            Nothing = { } } })";
    ASSERT_NE(
        Start(CreatureTable({{"AnimationSets", CreatureSets({{"Default", poses}, {"Combat", CreatureIdleSet}})}})),
        nullptr);
    const CBlendTreeFSMDefinition* fsm = MachineDefinition("Default_DefaultState");
    ASSERT_NE(fsm, nullptr);
    EXPECT_EQ(CreatureSorted(StateNames("Default_DefaultState")), (CreatureNames{"Crouch", "Stand"}));
    EXPECT_EQ(fsm->GetDefaultState(), fsm->GetStateId(String("Stand")));
    // No starting state is given, only a default one. The end of the test shows the effect: a
    // machine that was inactive for a while comes back in the pose it had.
    EXPECT_EQ(fsm->GetStartingState(), -1);
    EXPECT_EQ(MachineDefinition("Default")->GetChildNode(StateId("Default", "Default")),
              fsm->GetSelectNodeDefinition());
    // The pairs include a pose with itself. Unlike the sets, which have no way to the current set,
    // a pose accepts its own event again and stays where it is.
    for (const char* from : {"Stand", "Crouch"})
        for (const char* to : {"Stand", "Crouch"})
        {
            SCOPED_TRACE(std::string(from) + " to " + to);
            EXPECT_EQ(TransitionTarget("Default_DefaultState", from, CreaturePoseEvent(to)), to);
            EXPECT_FLOAT_EQ(BlendTime("Default_DefaultState", from, CreaturePoseEvent(to)), 0.25f);
        }
    std::vector<std::string> reads;
    // The "Combat" set reads a movement table too, so the list is narrowed to the pose machine.
    for (const auto& read : TestDefinition().m_movementReads)
        if (read.machine == "Default_DefaultState")
            reads.push_back(read.state + " " + read.outer + (read.allowTurns ? " turns" : " still"));
    EXPECT_EQ(CreatureSorted(reads), (CreatureNames{"Crouch Default turns", "Stand Default turns"}));

    EXPECT_TRUE(IsActive("Default_DefaultState"));
    EXPECT_EQ(CurrentState("Default_DefaultState"), "Stand");
    EXPECT_TRUE(m_controller->SetPose(String("Crouch")));
    EXPECT_EQ(CurrentState("Default_DefaultState"), "Crouch");
    TickAnimation(0.125f);
    EXPECT_NEAR(StateWeight("Default_DefaultState", "Crouch"), 0.5f, 1e-4f);
    TickAnimation(0.125f);
    EXPECT_EQ(StateWeight("Default_DefaultState", "Crouch"), 1.0f);
    EXPECT_EQ(StateWeight("Default_DefaultState", "Stand"), 0.0f);
    EXPECT_TRUE(m_controller->SetPose(String("Crouch"))) << "the pose's own event takes its self-transition";
    EXPECT_EQ(CurrentState("Default_DefaultState"), "Crouch");
    EXPECT_FALSE(m_controller->SetPose(String("Nothing")));

    // Away to the other set and back: the pose is kept.
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Combat")));
    // Leaving the set also puts the machine nested below its default state to rest.
    EXPECT_FALSE(IsActive("Default_DefaultState"));
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Default")));
    EXPECT_TRUE(IsActive("Default_DefaultState"));
    EXPECT_EQ(CurrentState("Default_DefaultState"), "Crouch");
}

TEST_F(BlendTreeCreatureDefinition, AnOverrideDefaultNodeLaysOneSelectionOverTheOther)
{
    // Two selections are given, each with its own movement and special states: one for the whole
    // body and one for the bones from "Spine1" on. "Roar" lies outside of both, in the set's own
    // machine.
    const std::string set = R"({
        Override = {
            OverrideBoneHierarchy = "Spine1",
            InputAnimations = { Movement = { idle = "idle", walk = "walk" }, Special = { Jump = "jump" } },
            OverrideAnimations = { Movement = { idle = "arms_idle" }, Special = { Wave = { Animation = "arms_wave" } } } },
        DefaultNodeHandler = { OnInit = "Upper" },
        Special = { Roar = "roar" } })";
    ASSERT_NE(Start(CreatureTable({{"AnimationSets", CreatureSets({{"Default", set}})}})), nullptr);
    const auto* node = dynamic_cast<const CAnimNodeOverrideDefinition*>(
        MachineDefinition("Default")->GetChildNode(StateId("Default", "Default")));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(MachineDefinition("Default_D_Input"), nullptr);
    ASSERT_NE(MachineDefinition("Default_D_Override"), nullptr);
    // Each side becomes a machine of its own, and the override node has their select nodes as its
    // two inputs.
    EXPECT_EQ(node->GetInput(), MachineDefinition("Default_D_Input")->GetSelectNodeDefinition());
    EXPECT_EQ(node->GetOverride(), MachineDefinition("Default_D_Override")->GetSelectNodeDefinition());
    std::vector<float> mask(node->GetMask().begin(), node->GetMask().end());
    // The mask has one weight per bone: 1 for "Spine1" and the bones named with it, 0 for the
    // rest. The whole list is compared, so a bone too many fails as well as one too few.
    std::vector<float> expected(CreatureBones().size(), 0.0f);
    for (const char* bone : {"Spine1", "Neck", "Head", "LeftArm", "RightArm"})
        expected[size_t(CreatureBoneIndex(bone))] = 1.0f;
    EXPECT_EQ(mask, expected);
    EXPECT_EQ(CreatureSorted(StateNames("Default_D_Input")), (CreatureNames{"Default", "Jump"}));
    EXPECT_EQ(CreatureSorted(StateNames("Default_D_Override")), (CreatureNames{"Default", "Wave"}));
    EXPECT_EQ(CreatureSorted(StateNames("Default")), (CreatureNames{"Default", "Roar"}));

    // The override side moves without turns; both belong to the set.
    std::vector<std::string> reads;
    for (const auto& read : TestDefinition().m_movementReads)
        reads.push_back(read.machine + " " + read.outer + (read.allowTurns ? " turns" : " still"));
    EXPECT_EQ(CreatureSorted(reads),
              (CreatureNames{"Default_D_Input Default turns", "Default_D_Override Default still"}));

    EXPECT_TRUE(IsActive("Default_D_Input"));
    EXPECT_TRUE(IsActive("Default_D_Override"));
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 19 Upper"}));
    // "Wave" exists on the override side only, so that machine changes state while the input side
    // goes on with its movement.
    EXPECT_TRUE(m_controller->PlayAnimation(String("Wave")));
    EXPECT_EQ(CurrentState("Default_D_Override"), "Wave");
    EXPECT_EQ(CurrentState("Default_D_Input"), "Default");
    // "Roar" replaces the default state that holds the override node, so both sides go to rest
    // together.
    EXPECT_TRUE(m_controller->PlayAnimation(String("Roar")));
    EXPECT_EQ(CurrentState("Default"), "Roar");
    EXPECT_FALSE(IsActive("Default_D_Input"));
    EXPECT_FALSE(IsActive("Default_D_Override"));
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 19 Upper"})) << "an exit name that is empty raises nothing";
}

TEST_F(BlendTreeCreatureDefinition, CommonStatesLieBesideTheAnimationSetsInRoot)
{
    // "Broken" has no animation, and "Skipped" is neither a string nor a table, so neither of them
    // becomes a state. "DefaultTransitions" is read for its transitions and not taken for a state
    // of that name.
    ASSERT_NE(Start(CreatureTable({{"Common", R"({
        Death = { Animation = "death" },
        Hit = "hit",
        Broken = { Blend = 0.1 },
        Skipped = 5,
        DefaultTransitions = [ { Event = 2, EventData = "Revive", Target = "Default" } ] })"}})),
              nullptr);
    EXPECT_EQ(CreatureSorted(StateNames("Root")),
              (CreatureNames{"CustomNode0", "CustomNode1", "Death", "Default", "Hit"}));
    // "Death" names no event of its own and is reached from "Default" by the play event with its
    // own name, over the usual quarter second.
    EXPECT_EQ(TransitionTarget("Root", "Default", CreaturePlayEvent("Death")), "Death");
    EXPECT_FLOAT_EQ(BlendTime("Root", "Default", CreaturePlayEvent("Death")), 0.25f);
    // The way back comes from the shared list: its event 2 is the stop event, and it is matched by
    // the data "Revive" and not by the name of the animation that is playing.
    EXPECT_EQ(TransitionTarget("Root", "Death", CBlendTreeEvent(CBlendTreeEvent::STOP, String("Revive"))), "Default");
    EXPECT_EQ(TransitionTarget("Root", "Default", CreaturePlayEvent("Hit")), "-") << "strings read no transitions";
    EXPECT_EQ(TransitionTarget("Root", "Default", CreaturePlayEvent("Broken")), "-");

    EXPECT_TRUE(m_controller->PlayAnimation(String("Death")));
    EXPECT_EQ(CurrentState("Root"), "Death");
    // Everything below "Default" in "Root" rests while a common state plays, the set machines
    // included, and wakes again with the return.
    EXPECT_FALSE(IsActive("AnimSets"));
    EXPECT_FALSE(IsActive("Default"));
    EXPECT_TRUE(m_controller->StopAnimation(String("Revive")));
    EXPECT_EQ(CurrentState("Root"), "Default");
    EXPECT_TRUE(IsActive("AnimSets"));
    EXPECT_TRUE(IsActive("Default"));
}

TEST_F(BlendTreeCreatureDefinition, TheDefaultSetIsTheNamedOneElseDefaultElseTheFirst)
{
    const std::string defaultAndCombat = CreatureDefaultSets();
    const std::string twoOthers = CreatureSets({{"A", CreatureIdleSet}, {"B", CreatureIdleSet}});
    struct SCase
    {
        const char* label;
        std::string sets;
        const char* name;     // null: no "DefaultAnimationSet"
        const char* expected; // null: the first set
    };
    // The name falls back in steps: a name that is no set, or a value that is not a string, counts
    // as none given; then "Default" is taken if there is one, and otherwise the first set.
    const SCase cases[] = {
        {"none named", defaultAndCombat, nullptr, "Default"},
        {"named", defaultAndCombat, R"("Combat")", "Combat"},
        {"named no set", defaultAndCombat, R"("Nowhere")", "Default"},
        {"not a string", defaultAndCombat, "5", "Default"},
        {"no Default", twoOthers, nullptr, nullptr},
        {"no Default, named no set", twoOthers, R"("Nowhere")", nullptr},
        {"no Default, named", twoOthers, R"("B")", "B"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::map<std::string, std::string> entries = {{"AnimationSets", c.sets}};
        if (c.name)
            entries["DefaultAnimationSet"] = c.name;
        ASSERT_NE(Start(CreatureTable(entries)), nullptr);
        // Which of "A" and "B" comes first is left to the reading of the table, so the expected
        // name is taken from the machine instead of being written down.
        const std::string expected = c.expected ? c.expected : StateNames("AnimSets").front();
        EXPECT_EQ(CurrentState("AnimSets"), expected);
        // The default set has to be the machine's default state as well as the one it starts in.
        EXPECT_EQ(MachineDefinition("AnimSets")->GetDefaultState(), StateId("AnimSets", expected.c_str()));
        EXPECT_TRUE(IsActive(expected.c_str()));
    }
}

TEST_F(BlendTreeCreatureDefinition, ATableWithoutAnimationSetsIsRejected)
{
    struct SCase
    {
        const char* label;
        std::map<std::string, std::string> replaced;
        std::set<std::string> without;
    };
    // The key has to be there and has to hold a table with the sets under their names; a list of
    // unnamed sets is turned down like a plain string.
    const SCase cases[] = {
        {"missing", {}, {"AnimationSets"}},
        {"a string", {{"AnimationSets", R"("Default")"}}, {}},
        {"an array", {{"AnimationSets", R"([ { Movement = { idle = "idle" } } ])"}}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadCreature(CreatureTable(c.replaced, c.without)), nullptr);
    }
    // An empty set table is a set without a default node.
    ASSERT_NE(ReadCreature(CreatureTable({{"AnimationSets", R"({ Default = { Special = { Roar = "roar" } } })"}})),
              nullptr);
    // With no movement there is no "Default" state, yet the table is accepted and the special
    // state stands alone.
    EXPECT_EQ(StateNames("Default"), (CreatureNames{"Roar"}));
    EXPECT_TRUE(TestDefinition().m_movementReads.empty());
}

TEST_F(BlendTreeCreatureDefinition, AnimationKeysAddTheCreaturesHandlers)
{
    struct SCase
    {
        const char* state;
        const char* table;
        CreatureNames script;   // heard on entering and leaving
        CreatureNames behavior; // exits run in the order of the entries
    };
    // Each option adds its own bit to the value passed on: a turn rate 1, then 2, 4, 8, 16 and 32,
    // which make 63 together. Without Dynamic the options do nothing, and a turn rate of 0 adds no
    // handler. On leaving, the turn rate goes back to 1 before the dynamic movement is switched
    // off.
    const SCase cases[] = {
        {"Fire", R"({ Animation = "shoot", IsFirePose = true })", {"42 18 true", "42 18 false"}, {}},
        {"Aim",
         R"({ Animation = "aim", CustomFlags = "Aiming" })",
         {"private Aiming true", "private Aiming false"},
         {}},
        {"Turn", R"({ Animation = "roar", TurnRate = 0.5 })", {}, {"turn 0.5", "turn 1"}},
        {"NoTurn", R"({ Animation = "roar", TurnRate = 0 })", {}, {}},
        {"Dynamic", R"({ Animation = "jump", Dynamic = true })", {}, {"on 0", "off 0"}},
        {"ControlZ", R"({ Animation = "jump", Dynamic = true, ControlZ = true })", {}, {"on 2", "off 0"}},
        {"ControlTurn", R"({ Animation = "jump", Dynamic = true, ControlTurn = true })", {}, {"on 4", "off 0"}},
        {"Collisions", R"({ Animation = "jump", Dynamic = true, ReportCollisions = true })", {}, {"on 8", "off 0"}},
        {"Keyframed", R"({ Animation = "jump", Dynamic = true, KeyframedMovement = true })", {}, {"on 16", "off 0"}},
        {"NoCollision",
         R"({ Animation = "jump", Dynamic = true, NoCollisionDetection = true })",
         {},
         {"on 32", "off 0"}},
        {"TurnDynamic",
         R"({ Animation = "jump", Dynamic = true, TurnRate = 2.0 })",
         {},
         {"turn 2", "on 1", "turn 1", "off 0"}},
        {"AllFlags",
         R"({ Animation = "jump", Dynamic = true, TurnRate = 1.5, ControlZ = true, ControlTurn = true,
                         ReportCollisions = true, KeyframedMovement = true, NoCollisionDetection = true })",
         {},
         {"turn 1.5", "on 63", "turn 1", "off 0"}},
        {"FlagsAlone", R"({ Animation = "jump", ControlZ = true, KeyframedMovement = true })", {}, {}},
        {"LookAtOff", R"({ Animation = "attack", LookAtEnabled = false })", {}, {}},
    };
    // The special states are put together from the cases, so that one table and one controller
    // serve all of them. The comma left after the last entry is allowed in a table.
    std::string special = "{";
    for (const SCase& c : cases)
        special += std::string(" ") + c.state + " = " + c.table + ",";
    special += " }";
    const std::string sets =
        CreatureSets({{"Default", R"({ Movement = { idle = "idle" }, Special = )" + special + " }"}});
    ASSERT_NE(Start(CreatureTable({{"AnimationSets", sets}})), nullptr);
    CCreatureTestBehavior* behavior = Behavior();
    ASSERT_NE(behavior, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Both records are emptied for each case, as all of them run on one controller and would
        // otherwise add to each other's calls.
        ClearCreatureCalls();
        behavior->m_calls.clear();
        ASSERT_TRUE(m_controller->PlayAnimation(String(c.state)));
        ASSERT_EQ(CurrentState("Default"), c.state);
        // Playing and stopping runs the entry and the exit handlers, and returning to "Default"
        // gives the next case the same start.
        ASSERT_TRUE(m_controller->StopAnimation(String(c.state)));
        ASSERT_EQ(CurrentState("Default"), "Default");
        EXPECT_EQ(CreatureCalls(), c.script);
        EXPECT_EQ(behavior->m_calls, c.behavior);
        const size_t lookAts =
            CreatureHandlersOfKind<CreatureDefinition::LookAtHandler>(*MachineDefinition("Default"), c.state).size();
        // The look-at handler leaves no call in either record, so it is looked for by its type in
        // the state's definition.
        EXPECT_EQ(lookAts, std::string(c.state) == "LookAtOff" ? 1u : 0u);
    }
    // Without a creature controller the look-at handler has nothing to hold.
    EXPECT_EQ(&CreatureDefinition::GetLookAtHandler(), &CreatureDefinition::GetLookAtHandler());
    EXPECT_TRUE(CreatureDefinition::GetLookAtHandler().IsGlobalInstance());
    EXPECT_TRUE(CreatureDefinition::s_cCustomHandlerFirePose.IsGlobalInstance());
}

TEST_F(BlendTreeCreatureDefinition, DefaultNodeKeysAddHandlersToTheSetsDefaultState)
{
    const std::string combat = R"({ Movement = { idle = "aim" }, DefaultNodeAllowFire = true,
        DefaultNodeCustomFlags = "Ready", DefaultNodeHandler = { OnInit = "CombatIn", OnExit = "CombatOut" } })";
    ASSERT_NE(
        Start(CreatureTable({{"AnimationSets", CreatureSets({{"Default", CreatureIdleSet}, {"Combat", combat}})}})),
        nullptr);
    // The controller starts in "Default", which has none of these keys, so nothing may have been
    // called yet.
    EXPECT_TRUE(CreatureCalls().empty());
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Combat")));
    // The handlers run in a fixed order: fire pose, flags, then the named one. Leaving the set
    // runs them in that same order and not in reverse.
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 18 true", "private Ready true", "42 19 CombatIn"}));
    ClearCreatureCalls();
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Default")));
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 18 false", "private Ready false", "42 19 CombatOut"}));
}

TEST_F(BlendTreeCreatureDefinition, TheCustomSlotDrivesTheBehaviourWithoutDoublingItsEvents)
{
    ASSERT_NE(Start(), nullptr);
    CCreatureTestBehavior* behavior = Behavior();
    ASSERT_NE(behavior, nullptr);
    // There is no motion node before the custom animation starts. It is the animation slot while
    // that plays, and null again after the stop.
    EXPECT_EQ(m_controller->GetMotionNode(), nullptr);
    ASSERT_TRUE(m_controller->PlayCustomAnimationFile(String("data/animations/roar"), 0.1f, true, false));
    // rfind from position 0 tests for the beginning of the name, since it does not matter which of
    // the numbered custom states was taken.
    EXPECT_EQ(CurrentState("Root").rfind("CustomNode", 0), 0u);
    // Exactly one entry: the behaviour must hear of the start once, however many handlers the way
    // into the custom state runs.
    EXPECT_EQ(behavior->m_calls, (CreatureNames{"on 182"}));
    ASSERT_NE(m_controller->GetAnimationSlot(), nullptr);
    EXPECT_EQ(m_controller->GetMotionNode(), m_controller->GetAnimationSlot());
    EXPECT_FALSE(IsActive("AnimSets"));

    ClearCreatureCalls();
    // The stop is asked for by the common part of the name, without the number of the slot that
    // plays.
    ASSERT_TRUE(m_controller->StopAnimation(String("CustomNode")));
    EXPECT_EQ(CurrentState("Root"), "Default");
    // These calls were not cleared before the stop, so the list shows the whole course: switched
    // on once and off once.
    EXPECT_EQ(behavior->m_calls, (CreatureNames{"on 182", "off 0"}));
    EXPECT_EQ(m_controller->GetMotionNode(), nullptr);
    EXPECT_EQ(CreatureCalls(), (CreatureNames{"42 19 CustomAnimationFinished"}));
}

namespace
{
// An attached agent with a tree of its own: one machine "Sets" whose states
// are reached by their animation-set events.
class CCreatureTestAttachmentBehavior final : public CMovementBehavior
{
public:
    // Gives others the attachment's controller through its agent's behaviour, which is how a set
    // switch of the creature can reach it.
    CBlendTreeController* GetBlendTreeController() override { return m_controller.get(); }
    std::unique_ptr<CBlendTreeController> m_controller;
};

struct SCreatureTestAttachment
{
    explicit SCreatureTestAttachment(int id)
    {
        m_agent.m_id = id;
        m_agent.m_behavior = &m_behavior;
        // The two states get the ids 0 and 1, which the transitions below use. Their blend time of
        // 0 is enough, as the test asks for the current state and not for weights.
        CBlendTreeFSMDefinition* sets = m_tree.AddMachine("Sets", {"Default", "Fly"}, 0, true);
        sets->AddTransition(0, 1, CreatureSetEvent("Fly"), 0.0f, nullptr);
        sets->AddTransition(1, 0, CreatureSetEvent("Default"), 0.0f, nullptr);
        // The controller is made last, because it is built from the agent and the finished tree
        // and both have to be ready.
        m_behavior.m_controller = std::make_unique<CBlendTreeController>(m_agent, m_tree);
    }
    // Members are destroyed in reverse order, so the skeleton and the tree would go before the
    // behaviour that owns the controller. Resetting it here makes the controller go first, while
    // the things it was started with still exist.
    ~SCreatureTestAttachment() { m_behavior.m_controller.reset(); }
    std::string State() const
    {
        const CBlendTreeFSM* fsm = m_behavior.m_controller->GetFSM(0);
        return fsm->GetDefinition()->GetState(fsm->GetCurrentState()).GetName().c_str();
    }

    CMoveAgent m_agent;
    CCreatureTestAttachmentBehavior m_behavior;
    BlendTreeFSMTest::CProbeTreeDefinition m_tree;
    CAnimAnimatedSkeleton m_skeleton;
};
} // namespace

TEST_F(BlendTreeCreatureDefinition, ASetSynchronisesTheNamedAttachmentsAnimationSetOnEntering)
{
    // "Flight" names an attachment that will be registered and "Lost" one that will not, so the
    // same key is seen both with and without something to act on.
    const std::string sets = CreatureSets({
        {"Default", CreatureIdleSet},
        {"Flight",
         R"({ Movement = { idle = "aim" }, SynchronizeWithAttachment = { Name = "Wings", AnimationSet = "Fly" } })"},
        {"Lost",
         R"({ Movement = { idle = "roar" }, SynchronizeWithAttachment = { Name = "Tail", AnimationSet = "Fly" } })"},
    });
    ASSERT_NE(Start(CreatureTable({{"AnimationSets", sets}})), nullptr);
    SCreatureTestAttachment wings(7);
    ASSERT_TRUE(wings.m_behavior.m_controller->Initialize(&wings.m_skeleton, 0));
    // Two steps connect the attachment: the world gets the agent with id 7, and the creature's
    // behaviour gets the name "Wings" for that id. The set's table knows the name alone.
    m_world->AttachAgent(&wings.m_agent);
    m_agent->GetBehavior()->RegisterAttachment(String("Wings"), 7);

    ASSERT_TRUE(m_controller->SetAnimationSet(String("Lost")));
    // A name that is not registered does not hold up the creature's own switch: the set changes
    // and the attachment is left alone.
    EXPECT_EQ(wings.State(), "Default") << "no attachment of that name";
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Flight")));
    EXPECT_EQ(wings.State(), "Fly");
    ASSERT_TRUE(m_controller->SetAnimationSet(String("Default")));
    EXPECT_EQ(wings.State(), "Fly") << "leaving the set changes nothing";
    // The attachment is a local of this test and goes before the fixture's world does, so it has
    // to be taken out of the world first.
    m_world->DetachAgent(&wings.m_agent);
}

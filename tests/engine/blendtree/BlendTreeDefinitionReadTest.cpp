// States and transitions read from script table entries into one machine of
// a definition read for the kit skeleton "data\\rig" with "Path" "data/":
// the node and handlers a state gets from a plain name, a looping table, a
// weighted blend and a random pick, the events transition tables give, and
// the transitions a state gets in and out, its own ones taking precedence
// over the machine's default ones. Duration and synchronisation handlers run
// on a controller of probe machines with its test clock.
#include "engine/blendtree/BlendTreeControllerDefinition.h"

#include "engine/blendtree/BlendTreeFSMHandlers.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace BlendTreeFSMTest;

namespace
{
using Handler = CBlendTreeFSMState::Handler;
using MultiHandler = CBlendTreeFSMState::MultiHandler;
using MultiSignal = CBlendTreeFSMState::MultiSignal;

// The blend time handed to the transition reading, used by states that give none of their own. It
// appears as 0.20 in the expected texts.
constexpr float Blend = 0.2f;

// A definition whose one machine "Legs" reads states from script values; the
// machine's select node is the root. A derived signal can be asked for.
class CReadDefinition final : public CBlendTreeControllerDefinition
{
public:
    // Called after the definition is read. The select node is both the machine's node and the root
    // of the tree, so the states' nodes become its children.
    CBlendTreeFSMDefinition* AddMachine(int defaultState)
    {
        auto* select = new CAnimNodeSelectDefinition();
        m_rootNode = select;
        return SpawnFSM(String("Legs"), select, defaultState, true);
    }

    bool m_ownSignal = false;

protected:
    CBlendTreeFSMState::Signal* InternalReadSignals(const CScriptObject&, CAnimNodeDefinition*) override
    {
        // A shared static signal, which the combined signal must not delete; null stands for no
        // derived signal.
        return m_ownSignal ? &CBlendTreeFSMState::s_cStateRestartSignal : nullptr;
    }
};

// With the animations the states name.
class CReadBase : public CBlendTreeDefinitionTest
{
protected:
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        // Walk and run last 1 second and idle 2, so a progress taken from idle can exceed what
        // walk allows.
        for (const char* name : {"walk", "run"})
            AddAnimationFile(std::string("data\\animations\\") + name, Clips({1.0f}));
        AddAnimationFile("data\\animations\\idle", Clips({2.0f}));
    }
};

class BlendTreeDefinitionRead : public TFixture<CReadBase>
{
protected:
    void SetUp() override
    {
        TFixture<CReadBase>::SetUp();
        NewDefinition();
    }
    // A new definition with its machine, nothing read.
    void NewDefinition()
    {
        m_definition = std::make_unique<CReadDefinition>();
        ASSERT_TRUE(m_definition->ReadDefinition(ScriptValue(R"({ Path = "data/" })"), String("data\\rig")));
        // The machine's default state is 0, the first state read, which is why each table begins
        // with "Idle".
        m_fsm = m_definition->AddMachine(0);
        // The ids index the states of the old machine and mean nothing in the new one.
        m_ids.clear();
    }
    void TearDown() override
    {
        m_definition.reset(); // holds script values
        TFixture<CReadBase>::TearDown();
    }

    // Reads the entries of a script table (of name = value pairs given as an
    // array of two-element arrays, to keep their order): all states, then
    // all transitions with the default transitions given.
    void ReadStates(const std::string& entries, const std::string& defaults = "null")
    {
        // Each entry is a pair whose element 0 is the state's name and element 1 its description,
        // such as ["Wave", "walk"].
        const CScriptObject table = ScriptValue(entries);
        const CScriptObject defaultTransitions = ScriptValue(defaults);
        for (int i = 0; i < table.GetSize(); ++i)
        {
            const CScriptObject entry = table.GetSubElement(i);
            // A description that gives no node returns a negative id. It is kept, so that m_ids
            // stays in step with the table's entries.
            m_ids.push_back(m_definition->ReadAnimation(String(entry.GetString(0)), entry.GetSubElement(1), m_fsm));
        }
        // Transitions are read once all the states exist, so one can name a state that stands
        // later in the table.
        for (int i = 0; i < table.GetSize(); ++i)
        {
            const CScriptObject entry = table.GetSubElement(i);
            // An entry that added no state has nothing to attach transitions to.
            if (m_ids[size_t(i)] >= 0)
                m_definition->ReadAnimationTransitions(String(entry.GetString(0)), entry.GetSubElement(1), m_fsm, Blend,
                                                       false, defaultTransitions);
        }
    }

    const CBlendTreeFSMState& State(int id) const { return m_fsm->GetState(id); }
    template <class T>
    T* NodeOf(int id) const
    {
        // Null where the state's node is of another type, so the tests check the result before
        // using it.
        return dynamic_cast<T*>(State(id).GetNode());
    }
    const CBlendTreeFSMState::CTransition* Find(int from, const CBlendTreeEvent& event) const
    {
        return m_fsm->GetState(from).FindTransition(event);
    }
    // The transitions out of a state as "type id name -> target blend".
    std::vector<std::string> Transitions(int from) const
    {
        // For example, the custom event "go" to state 1 over 0.3 seconds becomes "9 -1 go -> 1
        // 0.30": to_string gives "0.300000", of which four characters are kept. The texts are
        // sorted, so the expected lists do not depend on the order in which the transitions are
        // stored.
        std::vector<std::string> texts;
        for (const auto& pair : State(from).GetTransitions())
            texts.push_back(Text(pair.first) + " -> " + std::to_string(pair.second.m_target) + " " +
                            std::to_string(pair.second.m_blendTime).substr(0, 4));
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    static std::string Text(const CBlendTreeEvent& event)
    {
        // The id is cast to int, so an event without an id prints -1. An event without a name ends
        // in a space, which gives the two spaces before the arrow in texts such as "3 7  -> 0
        // 0.20".
        return std::to_string(int(event.m_type)) + " " + std::to_string(int(event.m_id)) + " " + event.m_name.c_str();
    }

    std::unique_ptr<CReadDefinition> m_definition;
    // Points to the machine of the current definition and is replaced together with it in
    // NewDefinition().
    CBlendTreeFSMDefinition* m_fsm = nullptr;
    std::vector<int> m_ids;
};
} // namespace

TEST_F(BlendTreeDefinitionRead, PlainNameIsAOneShotStateWithTheDefaultTransitions)
{
    ReadStates(R"([["Idle", "idle"], ["Wave", "walk"]])");
    ASSERT_EQ(m_ids, (std::vector<int>{0, 1}));
    const auto* node = NodeOf<CAnimNodeAnimationDefinition>(1);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->m_valid) << "under the animations path";
    // A plain name plays once and reports its end, which is what the ANIM_FINISHED transition
    // below waits for.
    EXPECT_FALSE(node->m_loop);
    EXPECT_TRUE(node->m_reportFinish);
    EXPECT_EQ(node->m_initialSpeed, 0.0f);
    EXPECT_EQ(State(1).GetHandler(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
    // Wave's node was the last one made and took one id.
    EXPECT_EQ(m_definition->GetNextNodeId(), node->m_nodeId + 1);

    const std::string id = std::to_string(node->m_nodeId);
    // Type 2 is STOP, matched by the state's name, and type 3 is ANIM_FINISHED, matched by its
    // node id. Both lead back to the default state 0.
    EXPECT_EQ(Transitions(1), (std::vector<std::string>{"2 -1 Wave -> 0 0.20", "3 " + id + "  -> 0 0.20"}));
    // The default state gets nothing of its own but the PLAY into the other.
    EXPECT_EQ(Transitions(0), (std::vector<std::string>{"1 -1 Wave -> 1 0.20"}));
}

TEST_F(BlendTreeDefinitionRead, LoopPropertiesSetTheNodeTheHandlersAndTheRenewal)
{
    struct SCase
    {
        const char* entry;
        float initialSpeed;
        float speedScale;
        bool restart;     // the one-shot handler first
        bool duration;    // a duration handler, its private value and LOOP_RENEW
        bool finishedOut; // the default ANIM_FINISHED transition out
    };
    // A loop that does not reset its animation starts at its own speed and needs no one-shot
    // handler. One that resets, or an animation that plays once, starts at 0 behind that handler.
    // LoopForever removes the duration, and with it the private value and the renewal.
    const SCase cases[] = {
        {R"({ Animation = "walk", Loop = true })", 1.0f, 1.0f, false, true, false},
        {R"({ Animation = "walk", Loop = true, LoopForever = true })", 1.0f, 1.0f, false, false, false},
        {R"({ Animation = "walk", Loop = true, LoopResetsAnimation = true, LoopDuration = 2.0 })", 0.0f, 1.0f, true,
         true, false},
        {R"({ Animation = "walk", SpeedMultiplier = 2.0 })", 0.0f, 2.0f, true, false, true},
        {R"({ Animation = "walk", SpeedMultiplier = 2.0, Loop = true, LoopForever = true })", 2.0f, 2.0f, false, false,
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // A fresh definition for each case, so the count of private values starts from zero and
        // "S" is state 1 again.
        NewDefinition();
        ReadStates(std::string(R"([["Idle", "idle"], ["S", )") + c.entry + "]]");
        const auto* node = NodeOf<CAnimNodeAnimationDefinition>(1);
        ASSERT_NE(node, nullptr);
        // The spaces in the searched text matter: "LoopForever = true" does not contain "Loop =
        // true".
        const bool loop = std::string(c.entry).find("Loop = true") != std::string::npos;
        EXPECT_EQ(node->m_loop, loop);
        EXPECT_EQ(node->m_reportFinish, !loop);
        EXPECT_EQ(node->m_initialSpeed, c.initialSpeed);
        EXPECT_EQ(node->m_speedScale, c.speedScale);
        // The duration handler keeps the loop's end time in a private value, so one is defined
        // just where there is such a handler.
        EXPECT_EQ(m_definition->GetPrivateValues().Count(), c.duration ? 1u : 0u);

        Handler* handler = State(1).GetHandler();
        // What remains after the restart part. With restart and duration the handler is a pair,
        // and this becomes its second half. With restart alone it stays the one-shot handler,
        // which the cast to a duration handler below turns to null, as expected.
        Handler* rest = handler;
        if (c.restart)
        {
            auto* multi = dynamic_cast<MultiHandler*>(handler);
            rest = multi ? multi->GetSecond() : handler;
            EXPECT_EQ(multi ? multi->GetFirst() : handler,
                      &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
        }
        EXPECT_EQ(dynamic_cast<BaseDurationHandler*>(rest) != nullptr, c.duration);
        if (!c.restart && !c.duration)
        {
            // A loop that neither restarts nor ends needs no handler.
            EXPECT_EQ(handler, nullptr);
        }

        const auto* renew = Find(1, CBlendTreeEvent(CBlendTreeEvent::LOOP_RENEW, uint32_t(node->m_nodeId)));
        ASSERT_EQ(renew != nullptr, c.duration);
        if (renew)
        {
            // The renewal leads from the state to itself with no blend, and its signal initialises
            // the state again.
            EXPECT_EQ(renew->m_target, 1);
            EXPECT_EQ(renew->m_blendTime, 0.0f);
            EXPECT_EQ(renew->m_signal, &CBlendTreeFSMState::s_cStateReInitSignal);
        }
        // A looping node does not report a finish, so it gets no such transition. STOP, checked
        // next, is there in each case.
        EXPECT_EQ(Find(1, CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(node->m_nodeId))) != nullptr,
                  c.finishedOut);
        EXPECT_NE(Find(1, CBlendTreeEvent(CBlendTreeEvent::STOP, String("S"))), nullptr);
    }
}

TEST_F(BlendTreeDefinitionRead, LoopEndsAfterItsDurationFromEveryEntry)
{
    ReadStates(R"([["Idle", "idle"], ["S", { Animation = "walk", Loop = true }],
        ["L", { Animation = "walk", Loop = true, LoopDuration = 2.0 }]])");
    // S gives no duration and falls back to the default of 0.3 seconds; L gives 2.
    auto* byDefault = dynamic_cast<BaseDurationHandler*>(State(1).GetHandler());
    auto* given = dynamic_cast<BaseDurationHandler*>(State(2).GetHandler());
    ASSERT_NE(byDefault, nullptr);
    ASSERT_NE(given, nullptr);
    // The controller's private values are its definition's, in order.
    SMachine& machine = AddMachine("M", {"A"});
    // The handlers were made with indices 0 and 1 of the read definition's private values. The
    // probe tree has to define the same indices before Start(), or the handlers would write to
    // values that do not exist.
    ASSERT_EQ(m_tree->DefinePrivateValue(0.0f), 0);
    ASSERT_EQ(m_tree->DefinePrivateValue(0.0f), 1);
    Start();
    // Entering twice shows that the end time is counted anew from each entry: S ends at 2.3 and
    // then at 5.3, L at 4 and then at 7.
    for (float now : {2.0f, 5.0f})
    {
        m_clock.m_time = now;
        byDefault->StateInit(machine.m_fsm, State(1));
        given->StateInit(machine.m_fsm, State(2));
        EXPECT_FLOAT_EQ(m_controller->GetPrivateValue(0), now + 0.3f);
        EXPECT_FLOAT_EQ(m_controller->GetPrivateValue(1), now + 2.0f);
    }
    // The controller lets go of the handlers before the definition goes.
    m_clock.m_time = 100.0f;
    // The clock stands far beyond the latest end time of 7, so one update uses up the timed
    // events, which the next check confirms.
    m_controller->Update();
    EXPECT_TRUE(m_controller->GetTimedEvents().Empty());
}

TEST_F(BlendTreeDefinitionRead, TableAsksForHandlersInOrderAfterTheShared)
{
    // The table names the attachment last, yet its handler comes first: the order is fixed by the
    // reading and not by the table.
    ReadStates(R"([["Idle", "idle"],
        ["S", { Animation = "walk", DisableIK = true, SignalOnInit = "in", SignalOnExit = "out",
                SynchronizeWithAttachment = { Name = "Gun", Animation = "Fire" } }],
        ["I", { Animation = "walk", SignalOnInit = "in" }],
        ["E", { Animation = "walk", SignalOnExit = "out", IsStartingState = true }]])");
    // one-shot, (((attachment, IK), signals))
    auto* outer = dynamic_cast<MultiHandler*>(State(1).GetHandler());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetFirst(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
    auto* table = dynamic_cast<MultiHandler*>(outer->GetSecond());
    ASSERT_NE(table, nullptr);
    EXPECT_NE(dynamic_cast<SignalState*>(table->GetSecond()), nullptr);
    auto* first = dynamic_cast<MultiHandler*>(table->GetFirst());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<SynchronizeWithAttachmentHandler*>(first->GetFirst()), nullptr);
    EXPECT_EQ(first->GetSecond(), &CBlendTreeFSMState::s_cDisableIKDefaultStateHandler);

    auto* init = dynamic_cast<MultiHandler*>(State(2).GetHandler());
    ASSERT_NE(init, nullptr);
    EXPECT_NE(dynamic_cast<SignalStateInit*>(init->GetSecond()), nullptr);
    auto* exit = dynamic_cast<MultiHandler*>(State(3).GetHandler());
    ASSERT_NE(exit, nullptr);
    EXPECT_NE(dynamic_cast<SignalStateExit*>(exit->GetSecond()), nullptr);
    // IsStartingState changes where the machine starts, while the default state that transitions
    // fall back to stays the first.
    EXPECT_EQ(m_fsm->GetStartingState(), 3);
    EXPECT_EQ(m_fsm->GetDefaultState(), 0);
}

TEST_F(BlendTreeDefinitionRead, WeightedChildrenTakeTheMasterWeightAsTheyAskIt)
{
    // Six children are described, of which the two with Type = 1 give nothing, so the last one
    // ends up at index 3.
    ReadStates(R"([["Idle", "idle"], ["S", { Animation = { Type = 2, MasterWeight = 3, Animations = [
        { Animation = "walk", Remapped = [0, 5, 10] },
        "run",
        { Animation = "idle" },
        { Type = 1, Animations = ["walk"] },
        { Animation = { Type = 1, Animations = ["walk"] } },
        { Animation = "walk", Remapped = [1.7, 2, 3, 4] } ] } }]])");
    ASSERT_EQ(m_ids[1], 1);
    const auto* blend = NodeOf<CAnimNodeBlendDefinition>(1);
    ASSERT_NE(blend, nullptr);
    ASSERT_EQ(blend->GetChildren().Count(), 4u) << "random picks inside a blend read as nothing";
    struct SCase
    {
        uint8_t mode;
        std::vector<int> remap; // the trapezoid as stored, three points with P3 = P2
    };
    // In order: three points 0, 5, 10 store the middle one twice; a plain name takes the master
    // weight directly; a table without Remapped is still remapped, with four zeros; four points
    // have a mode of their own, and 1.7 is stored as 1.
    const SCase cases[] = {
        {SAnimNodeWeight::MODE_MASTER_REMAPPED, {0, 5, 5, 10}},
        {SAnimNodeWeight::MODE_MASTER, {}},
        {SAnimNodeWeight::MODE_MASTER_REMAPPED, {0, 0, 0, 0}},
        {SAnimNodeWeight::MODE_MASTER_REMAPPED2, {1, 2, 3, 4}},
    };
    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const CAnimNodeDefinition* child = blend->GetChildren()[i];
        // The children share the blend's node id, so an event with that id stands for the blend as
        // a whole.
        EXPECT_EQ(child->m_nodeId, blend->m_nodeId);
        EXPECT_EQ(child->m_weight.m_mode, cases[i].mode);
        EXPECT_EQ(child->m_weight.GetMasterWeightIndex(), 3);
        // The points are compared in their stored form. The case without a remap has an empty list
        // and skips this loop.
        for (size_t p = 0; p < cases[i].remap.size(); ++p)
            EXPECT_EQ(child->m_weight.m_remap[p], SAnimNodeWeight::ConvertRemapPoint(float(cases[i].remap[p])));
    }
    // The state restarts on entry: one-shot, then the resetting blend handler.
    auto* handler = dynamic_cast<MultiHandler*>(State(1).GetHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetFirst(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
    EXPECT_EQ(handler->GetSecond(), &CBlendTreeFSMState::s_cBlendNodeResetHandler);
}

TEST_F(BlendTreeDefinitionRead, DescriptionsThatGiveNoNodeAddNoState)
{
    // NoWeight lacks its master weight, NoChildren and NoPicks have no animations, and NoName has
    // no animation at all, although it asks for a loop and a signal.
    ReadStates(R"([["Idle", "idle"],
        ["NoWeight", { Animation = { Type = 2, Animations = ["walk"] } }],
        ["NoChildren", { Animation = { Type = 2, MasterWeight = 0 } }],
        ["NoPicks", { Animation = { Type = 1 } }],
        ["NoName", { Loop = true, SignalOnInit = "in" }],
        ["Looping", { Animation = { Type = 2, MasterWeight = 0, Animations = ["walk"] }, Loop = true }],
        ["Number", 5]])");
    // Descriptions that fail use up no state id, so Looping is state 1 and Number state 2.
    EXPECT_EQ(m_ids, (std::vector<int>{0, -1, -1, -1, -1, 1, 2}));
    EXPECT_EQ(m_fsm->GetStatesCount(), 3);
    // Neither a table nor a name: an animation of the empty name, which does not load.
    const auto* number = NodeOf<CAnimNodeAnimationDefinition>(2);
    ASSERT_NE(number, nullptr);
    // A name that does not load still gives a node and a state, unlike the descriptions above. The
    // node is marked as not valid and a warning is logged.
    EXPECT_FALSE(number->m_valid);
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to load animation data/animations/!\n"), 1);
    // A looping blend keeps its phase: the plain blend handler, then its duration.
    auto* handler = dynamic_cast<MultiHandler*>(State(1).GetHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetFirst(), &CBlendTreeFSMState::s_cBlendNodeHandler);
    EXPECT_NE(dynamic_cast<BaseDurationHandler*>(handler->GetSecond()), nullptr);
}

TEST_F(BlendTreeDefinitionRead, RandomPicksGetOneIdentityEach)
{
    ReadStates(R"([["Idle", "idle"], ["S", { Animation = { Type = 1, Animations = ["walk", "walk", "run"] } }]])");
    const auto* select = NodeOf<CAnimNodeSelectDefinition>(1);
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->GetChildren().Count(), 3u);
    // The first two picks play the same animation and still need distinct ids. XOR cancels the
    // part the ids have in common and leaves what the position adds: 0x100 for the first and 0x200
    // for the second.
    EXPECT_EQ(select->GetChildren()[0]->m_serializeId ^ select->GetChildren()[1]->m_serializeId, 0x100u ^ 0x200u);
    EXPECT_EQ(State(1).GetHandler(), &CBlendTreeFSMState::s_cRandomAnimationsDefaultStateHandler)
        << "a random pick does not restart as a one-shot";
    // The third pick stands for the animations below the select node, which wait at speed 0.
    const auto* child = dynamic_cast<const CAnimNodeAnimationDefinition*>(select->GetChildren()[2]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_initialSpeed, 0.0f) << "the random handler starts the pick";
}

TEST_F(BlendTreeDefinitionRead, EventsFromTransitionTables)
{
    constexpr int NodeId = 7;
    struct SCase
    {
        const char* table;
        CBlendTreeEvent expected;
    };
    // Without Event the type is ANIM_FINISHED, which takes the node id unless EventData gives a
    // name. Other events take that id only when EventUseAnimationId asks for it, and otherwise
    // have none.
    const SCase cases[] = {
        {R"({ Event = 2, EventData = "x" })", CBlendTreeEvent(CBlendTreeEvent::STOP, String("x"))},
        {R"({ Event = 9 })", CBlendTreeEvent(CBlendTreeEvent::CUSTOM, CBlendTreeEvent::NoId)},
        {R"({ Event = 9, EventUseAnimationId = true })", CBlendTreeEvent(CBlendTreeEvent::CUSTOM, uint32_t(NodeId))},
        {R"({})", CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(NodeId))},
        {R"({ EventData = "y" })", CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, String("y"))},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        CBlendTreeEvent event;
        m_definition->ReadAnimationEvent(event, ScriptValue(c.table), NodeId);
        // Comparing the texts covers type, id and name at once and prints readably on a failure.
        EXPECT_EQ(Text(event), Text(c.expected));
    }
}

TEST_F(BlendTreeDefinitionRead, SignalsAreCombinedInTheirOrder)
{
    CBlendTreeFSMDefinition* fsm = m_fsm;
    CProbeDefinition source;
    source.m_nodeId = 5;
    // A table that asks for no signal gives null. This is checked before the derived signal is
    // switched on, which would otherwise be returned here.
    EXPECT_EQ(m_definition->ReadSignals(ScriptValue("{ Blend = 1.0 }"), fsm, 1, &source), nullptr);

    m_definition->m_ownSignal = true;
    CBlendTreeFSMState::Signal* signal = m_definition->ReadSignals(
        ScriptValue(R"({ Signal = "s", AnimationSignal = { Event = 9, EventUseAnimationId = true },
                       FreezeAnimation = true, RunAnimation = true,
                       SynchronizeProgress = true, SynchronizeProgressInverted = true,
                       MultiSignal = [{ Type = "Signal", Signal = "m" }, { Type = "AnimationSignal", Event = 9,
                                      EventUseAnimationId = true }, { Type = "Other" }, {}] })"),
        fsm, 1, &source);
    // Owns the whole combination while the raw pointer is moved along it below.
    std::unique_ptr<CBlendTreeFSMState::Signal> owned(signal);
    // Left-nested: walk back from the last part.
    std::vector<CBlendTreeFSMState::Signal*> parts;
    // The combination has the form ((a, b), c). Each step puts the second half in front of the
    // parts found so far and goes on with the first half, so the list ends up in running order.
    while (auto* multi = dynamic_cast<MultiSignal*>(signal))
    {
        parts.insert(parts.begin(), multi->GetSecond());
        signal = multi->GetFirst();
    }
    // The innermost first half is a plain signal, where the loop stops.
    parts.insert(parts.begin(), signal);
    // Five come from the table itself, as RunAnimation gives way to FreezeAnimation. Two come from
    // MultiSignal, whose unknown type and empty element add nothing, and one is the derived
    // signal.
    ASSERT_EQ(parts.size(), 8u);
    EXPECT_NE(dynamic_cast<CBlendTreeFSMState::SimpleScriptEventSignal*>(parts[0]), nullptr);
    EXPECT_NE(dynamic_cast<CBlendTreeFSMState::AnimationEventSignal*>(parts[1]), nullptr);
    EXPECT_EQ(parts[2], &CBlendTreeFSMState::s_cFreezeAnimationSignal) << "freezing wins over running";
    EXPECT_NE(dynamic_cast<CBlendTreeFSMState::StateSynchronizeSignal*>(parts[3]), nullptr);
    EXPECT_NE(dynamic_cast<CBlendTreeFSMState::StateSynchronizeInvertedSignal*>(parts[4]), nullptr);
    EXPECT_NE(dynamic_cast<CBlendTreeFSMState::SimpleScriptEventSignal*>(parts[5]), nullptr);
    auto* multiEvent = dynamic_cast<CBlendTreeFSMState::AnimationEventSignal*>(parts[6]);
    ASSERT_NE(multiEvent, nullptr);
    EXPECT_EQ(Text(multiEvent->GetEvent()), "9 -1 ") << "elements of MultiSignal have no node id";
    EXPECT_EQ(parts[7], &CBlendTreeFSMState::s_cStateRestartSignal) << "the derived signal last";
    // The same event description outside MultiSignal gets the source node's id 5.
    EXPECT_EQ(Text(dynamic_cast<CBlendTreeFSMState::AnimationEventSignal*>(parts[1])->GetEvent()), "9 5 ");
}

TEST_F(BlendTreeDefinitionRead, OwnTransitionsComeBeforeTheDefaultOnes)
{
    // The event "go" is given three times, twice by S and once by the default transitions, and the
    // first of them has to win.
    ReadStates(R"([["Idle", "idle"], ["Run", "run"],
        ["S", { Animation = "walk", Blend = 0.5, BlendOut = 0.3, Transitions = [
            { Target = "Run", Event = 9, EventData = "go" },
            { Target = "Idle", Event = 9, EventData = "go", Signal = "dropped" },
            { Target = "Nobody", Event = 2, Blend = 0.1 } ] }]])",
               R"([{ Target = "Run", Event = 9, EventData = "go" }, { Event = 9, EventData = "default" }])");
    // Transitions out take BlendOut, 0.3, unless they give their own Blend, such as 0.1. An
    // unknown target is kept as -1, and the default transition without a Target leads to state 0.
    // With its own list, S shows neither a STOP under its name nor an ANIM_FINISHED.
    EXPECT_EQ(Transitions(2),
              (std::vector<std::string>{"2 -1  -> -1 0.10", "9 -1 default -> 0 0.30", "9 -1 go -> 1 0.30"}));
    // No signal means that the transition to Run was kept, not the one to Idle that carries
    // "dropped".
    EXPECT_EQ(Find(2, CBlendTreeEvent(CBlendTreeEvent::CUSTOM, String("go")))->m_signal, nullptr);
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    // Counted as one although "go" was turned down twice: a repeat within the state's own list is
    // reported.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "Transition from S with event<9,-1,go> skipped because it was already added."),
              1)
        << "the default one is dropped silently";
    // Without BlendIn, entering S takes its Blend of 0.5, not the 0.3 of BlendOut.
    EXPECT_EQ(Find(0, CBlendTreeEvent(CBlendTreeEvent::PLAY, String("S")))->m_blendTime, 0.5f) << "blend in";

    // The default state reads the default transitions but gets no defaults of its own.
    EXPECT_EQ(Transitions(0), (std::vector<std::string>{"1 -1 Run -> 1 0.20", "1 -1 S -> 2 0.50",
                                                        "9 -1 default -> 0 0.20", "9 -1 go -> 1 0.20"}));
}

TEST_F(BlendTreeDefinitionRead, TransitionsInAndTheFlagsThatDropDefaults)
{
    ReadStates(R"([["Idle", "idle"],
        ["In", { Animation = "walk", Loop = true, Blend = 0.5, BlendIn = 0.4, TransitionsIn = [
            { Event = 9, EventData = "in" }, { Event = 8, EventUseAnimationId = true, Blend = 0.1 } ] }],
        ["Quiet", { Animation = "walk", NoDefaultTransitionsIn = true, NoDefaultTransitions = true }]])",
               R"([{ Event = 9, EventData = "default" }])");
    const std::string in = std::to_string(State(1).GetNode()->m_nodeId);
    // TransitionsIn are stored on the default state and lead into In, with BlendIn, 0.4, unless
    // they give their own Blend. In has no PLAY entry here, and Quiet has none because of
    // NoDefaultTransitionsIn.
    EXPECT_EQ(Transitions(0),
              (std::vector<std::string>{"8 " + in + "  -> 1 0.10", "9 -1 default -> 0 0.20", "9 -1 in -> 1 0.40"}));
    // Without BlendOut the way out takes Blend, 0.5. The loop adds its renewal, type 5, with no
    // blend, and has no ANIM_FINISHED.
    EXPECT_EQ(Transitions(1),
              (std::vector<std::string>{"2 -1 In -> 0 0.50", "5 " + in + "  -> 1 0.00", "9 -1 default -> 0 0.50"}));
    const std::string quiet = std::to_string(State(2).GetNode()->m_nodeId);
    // NoDefaultTransitions drops the machine's default transition but leaves the state's STOP and
    // ANIM_FINISHED.
    EXPECT_EQ(Transitions(2), (std::vector<std::string>{"2 -1 Quiet -> 0 0.20", "3 " + quiet + "  -> 0 0.20"}));
}

TEST_F(BlendTreeDefinitionRead, SynchronizeWithNamesAStateOfTheMachine)
{
    ReadStates(R"([["Idle", "idle"], ["S", { Animation = "walk", SynchronizeWith = "Idle" }],
        ["T", { Animation = "walk", SynchronizeWith = "Nobody" }]])");
    auto* multi = dynamic_cast<MultiHandler*>(State(1).GetHandler());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetFirst(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);
    auto* synchronization = dynamic_cast<SynchronizationHandler*>(multi->GetSecond());
    ASSERT_NE(synchronization, nullptr);
    // The name was resolved to the id of Idle, so the handler works on any machine whose state 0
    // is the one to follow. The probe machine below uses this.
    EXPECT_EQ(synchronization->GetTarget(), 0);
    SMachine& machine = AddMachine("M", {"T", "S"});
    Start();
    // A name the machine does not have adds no handler, and the state keeps the one-shot handler
    // alone.
    EXPECT_EQ(State(2).GetHandler(), &CBlendTreeFSMState::s_cOneShotAnimationsDefaultStateHandler);

    // Spawned: S's animation takes Idle's progress, at most its own length.
    CAnimAnimatedSkeleton skeleton(String("data\\rig"));
    // The read definition is spawned on a real skeleton, because progress is copied between nodes
    // that control an animation. The skeleton is declared first and so outlives the machine made
    // below.
    CBlendTreeControllerDefinition::CSpawnContext spawn(&skeleton, 0u, *m_definition);
    auto* select = static_cast<CAnimNodeSelect*>(m_fsm->GetSelectNodeDefinition()->SpawnNode(spawn));
    skeleton.SetBlendTreeRoot(select);
    CBlendTreeFSM fsm(m_fsm, m_controller.get(), select);
    // 0.6 fits into walk and is taken as it is; 1.5 is valid for idle, which lasts 2 seconds, but
    // is cut to walk's length of 1.
    for (const float idle : {0.6f, 1.5f})
    {
        SCOPED_TRACE(idle);
        fsm.GetStateNode(0)->SetProgress(idle);
        State(1).GetHandler()->StateInit(&fsm, State(1));
        EXPECT_FLOAT_EQ(fsm.GetStateNode(1)->GetProgress(), std::min(idle, 1.0f));
    }

    // On probe nodes, which have no animation control, the state starts from 0.
    machine.Leaf(0).m_progress = 0.6f;
    // A value other than 0, so the reset shows. The result can come neither from this 0.9 nor from
    // the target's 0.6.
    machine.Leaf(1).m_progress = 0.9f;
    SynchronizationHandler(0).StateInit(machine.m_fsm, machine.m_definition->GetState(1));
    EXPECT_EQ(machine.Leaf(1).m_progress, 0.0f);
}

// The custom event handlers: the override-node handler in a controller made
// from a small tree (an override node over two state machines that the
// handler keeps active while its override is on): its on and off events,
// activation and deactivation, its signals; the handler signals and their
// ownership; the handlers' saved bytes.
#include "engine/blendtree/BlendTreeOverrideNodeEventHandler.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/movement/MoveAgent.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;
using Signal = CBlendTreeCustomEventHandlerDefinition::Signal;

// The two events share a type and differ in their name, so a handler can tell them apart only by
// comparing names as well.
const CBlendTreeEvent OnEvent(CBlendTreeEvent::CUSTOM, String("HandOn"));
const CBlendTreeEvent OffEvent(CBlendTreeEvent::CUSTOM, String("HandOff"));
constexpr float BlendTime = 0.25f;

// Logs its name and whether its handler is overriding when it runs; counts
// its deletion where asked.
class CLogSignal : public Signal
{
public:
    CLogSignal(Log& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    ~CLogSignal() override
    {
        // The counter is optional. A signal left with a null pointer is deleted without being
        // counted, and a counter that is given has to outlive the signal.
        if (m_deletions)
            ++*m_deletions;
    }
    void DoSignal(CBlendTreeCustomEventHandler* handler) override
    {
        // The cast is unchecked, so this signal may only be put on an override-node handler.
        // Reading the flag here shows whether the handler switched it before running its signals:
        // on signals should see it set, off signals cleared.
        const bool overriding = static_cast<COverrideNodeEventHandler*>(handler)->IsOverriding();
        m_log.push_back(m_name + (overriding ? " overriding" : " not overriding"));
    }

    int* m_deletions = nullptr;

private:
    Log& m_log;
    std::string m_name;
};

// A signal that is shared rather than owned. The ownership test keeps one on the stack, where a
// delete by the definition would be invalid.
class CGlobalLogSignal : public CBlendTreeCustomEventHandlerDefinition::GlobalSignal
{
public:
    explicit CGlobalLogSignal(Log& log)
        : m_log(log)
    {
    }
    void DoSignal(CBlendTreeCustomEventHandler*) override { m_log.push_back("global"); }

private:
    Log& m_log;
};

// The entry and exit of a dependent machine's state, with the override's
// target balance at that moment. Leaving moves the target to 0.5, so that
// whatever sets it afterwards shows.
class CBalanceLogHandler : public CBlendTreeFSMState::Handler
{
public:
    // The node is taken as a reference to the pointer, not as a copy of it. These handlers are
    // made while the definition is read, when the pointer is still null, and they see the node
    // once Make() has stored it.
    CBalanceLogHandler(Log& log, std::string name, CAnimNodeOverride* const& node)
        : m_log(log)
        , m_name(std::move(name))
        , m_node(node)
    {
    }
    void StateInit(CBlendTreeFSM*, const CBlendTreeFSMState&) override { Record("enter"); }
    void StateExit(CBlendTreeFSM*, const CBlendTreeFSMState&) override
    {
        Record("exit");
        // Set after the record, so this machine logs the balance it found and the next one to
        // leave logs 0.5. With a blend time of 0 nothing is left to blend.
        m_node->SetBalance(0.5f, 0.0f);
    }

private:
    void Record(const char* what)
    {
        // std::to_string prints six decimals, which is why the expected texts read "1.000000". The
        // node pointer has to be set by now, so no state may be entered before Make() has filled
        // it in.
        m_log.push_back(std::string(what) + " " + m_name + " at " + std::to_string(m_node->GetTargetBalance()));
    }

    Log& m_log;
    std::string m_name;
    // Refers to m_node of the tree definition, which therefore has to outlive the handler's use of
    // it.
    CAnimNodeOverride* const& m_node;
};

// An override node over the selects of two machines, "Fingers" (input) and
// "Hand" (override), neither active at start, both dependents of the
// override handler "LeftHand", whose signal on is two signals and signal off
// one.
class COverrideTreeDefinition final : public CBlendTreeControllerDefinition
{
public:
    COverrideTreeDefinition(Log& log, bool activeAtStart, bool overrideOnActivation)
        : m_log(log)
        , m_activeAtStart(activeAtStart)
        , m_overrideOnActivation(overrideOnActivation)
    {
    }

    CAnimNodeOverride* m_node = nullptr; // of the controller, once initialised

protected:
    // Builds the tree in code and ignores the script table, so an empty table is enough to read
    // this definition.
    bool ReadDefinitionInternal(const CScriptObject&, CDefinitionContext& context) override
    {
        CBlendTreeFSMDefinition* fingers = AddMachine("Fingers");
        CBlendTreeFSMDefinition* hand = AddMachine("Hand");
        // The input comes first and the override second, so a balance of 0 shows "Fingers" and 1
        // shows "Hand".
        auto* node = new CAnimNodeOverrideDefinition(m_skeleton, fingers->GetSelectNodeDefinition(),
                                                     hand->GetSelectNodeDefinition());
        // Taking the id from the shared counter and advancing it keeps this node's id distinct
        // from those handed out later.
        node->m_nodeId = m_nextNodeId++;
        m_rootNode = node;
        auto* handler = new COverrideNodeEventHandlerDefinition(node, OnEvent, OffEvent, BlendTime, String("LeftHand"),
                                                                m_activeAtStart, m_overrideOnActivation);
        // Two signals on one event make the definition combine them; the log then shows that A
        // runs before B.
        handler->AddSignalOn(new CLogSignal(m_log, "on A"));
        handler->AddSignalOn(new CLogSignal(m_log, "on B"));
        handler->AddSignalOff(new CLogSignal(m_log, "off"));
        AddCustomEventHandler(handler);
        // Resolved in the order added; the state is not used.
        context.AddDependency(handler, hand, 7);
        // "Hand" is added before "Fingers" although the machines were spawned the other way round.
        // The log order Hand, Fingers therefore comes from the dependencies and not from the order
        // of the machines.
        context.AddDependency(handler, fingers, 0);
        return true;
    }

private:
    CBlendTreeFSMDefinition* AddMachine(const char* name)
    {
        // The default state 0 is the "Up" state added just below, so activating the machine enters
        // it and logs "enter".
        CBlendTreeFSMDefinition* fsm = SpawnFSM(String(name), new CAnimNodeSelectDefinition(), 0, false);
        fsm->AddState(String("Up"), new CAnimNodeAnimationSlotDefinition(),
                      new CBalanceLogHandler(m_log, name, m_node));
        return fsm;
    }

    Log& m_log;
    bool m_activeAtStart;
    bool m_overrideOnActivation;
};

class BlendTreeCustomEventHandler : public CBlendTreeDefinitionTest
{
protected:
    void TearDown() override
    {
        // The objects made by this test go before the base fixture takes down what it set up.
        Free();
        CBlendTreeDefinitionTest::TearDown();
    }
    // The controller before its definition, the skeleton last.
    void Free()
    {
        m_controller.reset();
        m_definition.reset();
        m_skeleton.reset();
    }

    // Can be called several times in one test. Each call drops the previous controller, definition
    // and skeleton, and ends with an empty log.
    void Make(bool activeAtStart, bool overrideOnActivation = false)
    {
        Free();
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>();
        m_definition = std::make_unique<COverrideTreeDefinition>(m_log, activeAtStart, overrideOnActivation);
        ASSERT_TRUE(m_definition->ReadDefinition(ScriptValue("{}"), String("data\\rig")));
        m_controller = std::make_unique<CBlendTreeController>(m_agent, *m_definition);
        ASSERT_TRUE(m_controller->Initialize(m_skeleton.get(), 0));
        m_handlerId = m_definition->GetEventHandlerId(String("LeftHand"));
        // The id was looked up by name in the definition and is used on the controller, so both
        // have to number their handlers alike. The cast relies on "LeftHand" being the override
        // handler added by the definition.
        m_handler = static_cast<COverrideNodeEventHandler*>(m_controller->GetEventHandler(m_handlerId));
        ASSERT_NE(m_handler, nullptr);
        // The node exists only after the controller is initialised. Storing it here is what lets
        // the balance-logging handlers, which hold a reference to this pointer, read it.
        m_definition->m_node = m_handler->GetOverrideNode();
        ASSERT_NE(m_definition->m_node, nullptr);
        // Whatever was logged during set-up is dropped, so a test sees just its own steps.
        m_log.clear();
    }

    bool MachineActive(const char* name) const
    {
        return m_controller->GetFSM(m_controller->GetFSMId(String(name)))->IsActive();
    }
    // The target changes as soon as a balance is set, while the current balance follows in the
    // ticks. Tests that do not tick therefore look at the target.
    float TargetBalance() const { return m_handler->GetOverrideNode()->GetTargetBalance(); }

    Log m_log;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
    CMoveAgent m_agent;
    std::unique_ptr<COverrideTreeDefinition> m_definition;
    std::unique_ptr<CBlendTreeController> m_controller;
    COverrideNodeEventHandler* m_handler = nullptr;
    int m_handlerId = -1;
};

TEST_F(BlendTreeCustomEventHandler, OnAndOffEventsSwitchTheOverrideOnceAndAreAlwaysTaken)
{
    // Begins with the on event's whole name, so a match on a prefix would wrongly take it.
    const CBlendTreeEvent otherName(CBlendTreeEvent::CUSTOM, String("HandOnly"));
    struct SCase
    {
        const char* m_what;
        std::vector<CBlendTreeEvent> m_events;
        std::vector<bool> m_taken;
        Log m_log;
        // Also the expected active state of both machines, since they follow the override.
        bool m_overriding;
    };
    // The target is already 1 when the dependents enter, and the signals run after them with the
    // flag set.
    const Log started = {"enter Hand at 1.000000", "enter Fingers at 1.000000", "on A overriding", "on B overriding"};
    // Hand sees the 0 set at the start of the stop and leaves 0.5 behind, which is what Fingers
    // then sees. The off signal comes last, with the flag already cleared.
    const Log stopped = {"exit Hand at 0.000000", "exit Fingers at 0.500000", "off not overriding"};
    // The log is not cleared between the events of a case, so on followed by off gives both
    // sequences in a row.
    Log startedAndStopped = started;
    startedAndStopped.insert(startedAndStopped.end(), stopped.begin(), stopped.end());
    const SCase cases[] = {
        {"on twice starts once", {OnEvent, OnEvent}, {true, true}, started, true},
        {"off while off changes nothing", {OffEvent}, {true}, {}, false},
        {"on, then off twice stops once", {OnEvent, OffEvent, OffEvent}, {true, true, true}, startedAndStopped, false},
        {"the on event's type and id with another name", {otherName}, {false}, {}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        Make(true);
        // An active handler does not override by itself; the events below switch the override
        // while the handler stays active.
        ASSERT_TRUE(m_handler->IsActive());
        std::vector<bool> taken;
        for (const CBlendTreeEvent& event : c.m_events)
            taken.push_back(m_controller->OnEvent(event));
        // An event that matches counts as taken even where it changes nothing, such as a second on
        // or an off while off.
        EXPECT_EQ(taken, c.m_taken);
        EXPECT_EQ(m_log, c.m_log);
        EXPECT_EQ(m_handler->IsOverriding(), c.m_overriding);
        EXPECT_EQ(MachineActive("Hand"), c.m_overriding);
        EXPECT_EQ(MachineActive("Fingers"), c.m_overriding);
        EXPECT_TRUE(m_handler->IsActive());
    }
}

TEST_F(BlendTreeCustomEventHandler, StartingBlendsTheOverrideInOverTheBlendTime)
{
    Make(true);
    // Starts from a known balance of 0 with nothing blending, so the current balance checked below
    // can only have stayed there.
    m_handler->GetOverrideNode()->SetBalance(0.0f, 0.0f);
    m_handler->StartOverride();
    EXPECT_FLOAT_EQ(TargetBalance(), 1.0f);
    EXPECT_FLOAT_EQ(m_handler->GetOverrideNode()->GetBalance(), 0.0f) << "moves in the ticks";
}

TEST_F(BlendTreeCustomEventHandler, DeactivatingEndsTheOverrideWithTheBalanceSetAroundTheDependents)
{
    Make(true);
    ASSERT_TRUE(m_controller->OnEvent(OnEvent));
    // Drops the entries of the start, leaving those of the deactivation.
    m_log.clear();
    m_controller->DeactivateEventHandler(m_handlerId);
    // Balance 0 before the dependents leave (they see 0), and again after
    // (the 0.5 the last one left behind is gone); signal off once.
    EXPECT_EQ(m_log, (Log{"exit Hand at 0.000000", "exit Fingers at 0.500000", "off not overriding"}));
    EXPECT_FLOAT_EQ(TargetBalance(), 0.0f);
    EXPECT_FALSE(m_handler->IsActive());
    EXPECT_FALSE(m_handler->IsOverriding());
    EXPECT_FALSE(MachineActive("Hand"));
    EXPECT_FALSE(m_controller->OnEvent(OnEvent)) << "an inactive handler receives nothing";
}

TEST_F(BlendTreeCustomEventHandler, ActivationStartsTheOverrideOnlyWhenAskedAndNotTwice)
{
    Make(false, true);
    EXPECT_FALSE(m_handler->IsActive());
    m_controller->ActivateEventHandler(m_handlerId);
    EXPECT_TRUE(m_handler->IsActive());
    EXPECT_EQ(m_log,
              (Log{"enter Hand at 1.000000", "enter Fingers at 1.000000", "on A overriding", "on B overriding"}));

    // Overriding while inactive, then activated: no second start.
    m_controller->DeactivateEventHandler(m_handlerId);
    // The override can be started directly on an inactive handler. This gives the combination of
    // overriding but not active that the next activation has to respect.
    m_handler->StartOverride();
    m_log.clear();
    m_controller->ActivateEventHandler(m_handlerId);
    EXPECT_TRUE(m_handler->IsActive());
    // An empty log means neither the machines nor the on signals ran again.
    EXPECT_TRUE(m_log.empty());

    // Without override on activation, activating only switches it on.
    Make(false, false);
    m_controller->ActivateEventHandler(m_handlerId);
    EXPECT_TRUE(m_handler->IsActive());
    EXPECT_FALSE(m_handler->IsOverriding());
    EXPECT_TRUE(m_log.empty());
}

TEST(BlendTreeCustomEventHandlerSignals, CombinedSignalsRunInOrderAndDeleteOnlyWhatTheyOwn)
{
    Log log;
    int deletions = 0;
    // Lives on the stack and is declared before the definition, so it is still there when the
    // definition goes.
    CGlobalLogSignal global(log);
    auto* owned = new CLogSignal(log, "owned");
    owned->m_deletions = &deletions;
    // With null on either side the other signal comes back itself, with no combining object made.
    // Nothing has to be freed here, and "owned" still belongs to the test until it is added to the
    // definition.
    EXPECT_EQ(CBlendTreeCustomEventHandlerDefinition::MultiSignal::CombineSignals(nullptr, owned), owned);
    EXPECT_EQ(CBlendTreeCustomEventHandlerDefinition::MultiSignal::CombineSignals(owned, nullptr), owned);
    {
        // The definition owns what it is given.
        COverrideNodeEventHandlerDefinition definition(nullptr, OnEvent, OffEvent, BlendTime, String("H"), false,
                                                       false);
        definition.AddSignalOn(&global);
        definition.AddSignalOn(owned);
        definition.AddSignalOff(&global);
        // Declared after the definition it points to, so it is destroyed first. It never starts
        // its override, hence "not overriding" in the log.
        COverrideNodeEventHandler handler(&definition, nullptr, nullptr);
        definition.GetSignalOn()->DoSignal(&handler);
        EXPECT_EQ(log, (Log{"global", "owned not overriding"}));
        // A single signal is kept as it is, not wrapped.
        EXPECT_EQ(definition.GetSignalOff(), &global);
    }
    EXPECT_EQ(deletions, 1) << "the global signal is not deleted";
}

// The bytes of a handler: what it writes, what it reads back, and a read
// that runs past its chunk.
class BlendTreeCustomEventHandlerState : public ::testing::Test
{
protected:
    // The bytes written inside a chunk.
    static std::vector<uint8_t> Bytes(const CBlendTreeCustomEventHandler& handler)
    {
        BinarySerialization::CSerializationBuffer buffer(nullptr);
        buffer.PutChunk();
        handler.SerializeState(buffer);
        buffer.ClosePutChunk();
        // Skips the chunk's 8-byte header, the marker and the size, so that the handler's own
        // bytes remain.
        return std::vector<uint8_t>(buffer.GetData() + 8, buffer.GetData() + buffer.GetSize());
    }
    // Reads the bytes back from a chunk that holds them.
    static void Read(CBlendTreeCustomEventHandler& handler, const std::vector<uint8_t>& bytes)
    {
        BinarySerialization::CDeserializationBuffer buffer(nullptr);
        // The chunk's size counts its header: one flag byte gives 9.
        const uint32_t size = 8 + static_cast<uint32_t>(bytes.size());
        const uint32_t header[2] = {BinarySerialization::ChunkMarker, size};
        buffer.Data().Resize(size + 4); // a word after the chunk
        std::memcpy(buffer.Data().Data(), header, 8);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(buffer.Data().Data() + 8, bytes.data(), bytes.size());
        // The bytes after the chunk are 1, so a flag read from beyond the end would turn true and
        // show in the test.
        std::memset(buffer.Data().Data() + size, 1, 4);
        buffer.StartAt(0);
        ASSERT_TRUE(buffer.GetChunk());
        handler.DeserializeState(buffer);
        buffer.CloseGetChunk();
    }

    // Has no node, so handlers made from it also run without one. Activation does not start the
    // override, which lets the tests set the two flags separately.
    COverrideNodeEventHandlerDefinition m_definition{nullptr, OnEvent, OffEvent, BlendTime, String("H"), false, false};
};

TEST_F(BlendTreeCustomEventHandlerState, FlagsRoundTripAsBytes)
{
    COverrideNodeEventHandler saved(&m_definition, nullptr, nullptr);
    saved.StartOverride(); // overriding, not active
    // The override flag comes first and the active flag second.
    EXPECT_EQ(Bytes(saved), (std::vector<uint8_t>{1, 0}));
    COverrideNodeEventHandler restored(&m_definition, nullptr, nullptr);
    // Makes both flags the opposite of the saved ones, active but not overriding, so a flag that
    // was not read back would show.
    restored.OnActivate();
    Read(restored, Bytes(saved));
    EXPECT_TRUE(restored.IsOverriding());
    EXPECT_FALSE(restored.IsActive());

    CBlendTreeCustomEventHandler base(&m_definition, nullptr);
    base.OnActivate();
    // The base handler writes just the active flag; the override handler puts its own flag before
    // it.
    EXPECT_EQ(Bytes(base), std::vector<uint8_t>{1});
    CBlendTreeCustomEventHandler baseRestored(&m_definition, nullptr);
    Read(baseRestored, Bytes(base));
    EXPECT_TRUE(baseRestored.IsActive());
}

TEST_F(BlendTreeCustomEventHandlerState, ByteBeyondTheChunkIsNotReadAndTheFlagKept)
{
    const std::string invalid = "Invalid chunk read operation while deserializing animation state!\n";
    CScopedRecordingLog recorder;
    COverrideNodeEventHandler handler(&m_definition, nullptr, nullptr);
    // The chunk is 9 bytes long, so the override flag is its last byte. The active flag would come
    // from offset 9, which holds a 1; if that were read, the handler would become active.
    Read(handler, {1}); // overriding only; a 1 follows the chunk
    EXPECT_TRUE(handler.IsOverriding());
    EXPECT_FALSE(handler.IsActive()) << "kept";
    EXPECT_EQ(recorder.Texts(LOG_WARNING), std::vector<std::string>{invalid});

    CBlendTreeCustomEventHandler base(&m_definition, nullptr);
    Read(base, {});
    EXPECT_FALSE(base.IsActive());
    // The recorder keeps the first warning, so the empty chunk adds a second one.
    EXPECT_EQ(recorder.Texts(LOG_WARNING), (std::vector<std::string>{invalid, invalid}));
}
} // namespace

// The attachment, wings, flyer and boss trees over in-memory kit files: the
// sets under "Root" and their switches, the "_Default" machine beside the
// movement, the speed copied from a parent creature (and kept without
// one), the attachment's saved parent id; the flyer's idle, flight and turn
// blends driven by its behaviour; a boss table read as an NPC's.
#include "engine/blendtree/BlendTreeAttachment.h"
#include "engine/blendtree/BlendTreeBoss.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/blendtree/BlendTreeCreatureDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/blendtree/BlendTreeFlyer.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeCreatureTestSupport.h"
#include "tests/engine/blendtree/BlendTreeDefinitionTestSupport.h"
#include "tests/engine/blendtree/BlendTreeFSMTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The script below repeats both ids as literals: 7 as the child's qm_ID of its parent and 12 as
// the one id that GetById answers. A change here needs the same change there.
constexpr int AttachmentFlyerParentId = 7;
constexpr int AttachmentFlyerChildId = 12;
// Compared as a whole string against the recorded warnings, so the newline at the end is part of
// what must match.
constexpr const char* AttachmentFlyerInvalidChunk =
    "Invalid chunk read operation while deserializing animation state!\n";

// The child agent's script object names agent 7 as its parent.
constexpr const char* AttachmentFlyerScript = R"(
AttachmentFlyerWorld <- {
    Child = { qm_Parent = { qm_ID = 7 } },
    function GetById(id) { return id == 12 ? Child : null; }
};
)";

// Two sets: "Default" walks, "Combat" has its own idle.
constexpr const char* AttachmentFlyerSets = R"({
    AnimationSets = {
        Combat = { Movement = { idle = "combat_idle" } },
        Default = { Movement = { idle = "idle", walk = "walk" } },
    } })";

// A creature definition that reads no movement: for parents that are only
// asked for their speed.
class CAttachmentFlyerParentDefinition : public CCreatureBlendTreeControllerDefinition
{
protected:
    // The handler is handed in for a state that would play the movement. No such state comes from
    // here, so the handler is given up before the null node is returned; a shared one has to
    // survive that.
    CAnimNodeDefinition* ReadMovementNode(const CScriptObject&, const String&, CBlendTreeFSMDefinition*, bool,
                                          CBlendTreeFSMState::Handler* handler, CBlendTreeFSMDefinition*) override
    {
        BlendTreeFSMActions::DeleteUnlessShared(handler);
        return nullptr;
    }
};

// A creature controller moving at the speed the test gives.
class CAttachmentFlyerParentController : public CCreatureBlendTreeController
{
public:
    using CCreatureBlendTreeController::CCreatureBlendTreeController;
    // Replaces the speed a creature tree would work out itself, so a test sets m_speed and sees
    // exactly that number arrive at the attachment. The controller needs no Initialize for this.
    float GetCurrentSpeed() const override { return m_speed; }
    float m_speed = 0.0f;
};

using AttachmentFlyerBytes = std::vector<uint8_t>;

// The bytes are copied out before the buffer goes out of scope, so the result stays usable after
// the controller it came from is replaced.
AttachmentFlyerBytes AttachmentFlyerSave(const CBlendTreeController& controller)
{
    BinarySerialization::CSerializationBuffer buffer(nullptr);
    controller.SerializeState(buffer);
    return AttachmentFlyerBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Restores into a controller that has already been started; the tests compare its parent id, set
// and speed before and after.
void AttachmentFlyerLoad(CBlendTreeController& controller, const AttachmentFlyerBytes& bytes)
{
    BinarySerialization::CDeserializationBuffer buffer(nullptr);
    buffer.Data().Resize(uint32_t(bytes.size()));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(buffer.Data().Data(), bytes.data(), bytes.size());
    controller.DeserializeState(buffer);
}

// The computed weight of the animation leaves whose file is that clip,
// summed; the tree must have been ticked.
float AttachmentFlyerClipWeight(CAnimNode* node, const std::string& clip)
{
    // A null node counts as weight 0, so a caller may pass the root of a tree that has none.
    if (!node)
        return 0.0f;
    // A node without children is taken as a leaf, and only leaves are matched by name. Inner nodes
    // just add up what their children return, so a clip used by two leaves at 0.25 each gives 0.5.
    if (node->GetChildrenCount() == 0)
    {
        // Resource paths may come back in lower case.
        std::string name = node->GetName().c_str();
        // The whole name is compared, not its end: "idle" looks for "animation idle" or "animation
        // idle.hkt" and so does not also count the leaf of "combat_idle".
        std::string wanted = "animation " + clip;
        for (std::string* text : {&name, &wanted})
            std::transform(text->begin(), text->end(), text->begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
        const bool match = name == wanted || name == wanted + ".hkt";
        return match ? node->GetComputedWeight() : 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < node->GetChildrenCount(); ++i)
        sum += AttachmentFlyerClipWeight(node->GetChildren(i), clip);
    return sum;
}

// The rig and clips, the test world and clock, a child agent with a skinned
// entity on the rig and its behaviour, and a parent agent whose behaviour
// the test fills.
class BlendTreeAttachmentFlyer : public CBlendTreeDefinitionTest
{
protected:
    // These are the clip names the tables of this fixture's tests use. A table that names another
    // clip needs it added here, since the files exist only in memory.
    void SetUp() override
    {
        CBlendTreeDefinitionTest::SetUp();
        GAnimationHost.Install(m_clock);
        for (const char* clip : {"idle", "walk", "combat_idle", "wave", "jump", "flight", "turn_left", "turn_right"})
            AddAnimationFile(std::string("data\\animations\\") + clip, Clips({1.0f}));
    }
    // The order follows who refers to whom. The controller goes before its agent, entity and
    // definition; the agents leave the world before they die as members; each definition outlives
    // the trees built on it.
    void TearDown() override
    {
        GSquirrel.m_world.SetNull();
        m_controller.reset();
        if (m_childInWorld)
            m_world->DetachAgent(&m_child);
        if (m_parentInWorld)
            m_world->DetachAgent(&m_parent);
        // The behaviour was given its tree with new, and nothing in the fixture deletes it, so
        // this is where the parent's tree ends. It must happen while m_parentDefinition still
        // exists.
        m_parentBehavior.SetBlendTree(nullptr);
        m_parentTree.reset();
        m_child.ControlEntity(nullptr); // the entity is the fixture's
        m_entity.reset();
        m_definition.reset();
        m_parentDefinition.reset();
        GAnimationHost.Reset();
        CBlendTreeDefinitionTest::TearDown();
    }

    // Reads the table (its animations under "data/") with a definition of
    // that type, kept as the fixture's.
    template <class TDefinition>
    TDefinition* Read(const std::string& table)
    {
        // The running controller holds a reference to the current definition, so it has to go
        // before that definition is replaced below. After a failed read the controller is gone,
        // yet m_definition still holds the earlier definition.
        m_controller.reset();
        auto definition = std::make_unique<TDefinition>();
        // Splices the path in after the first brace: "{ AnimationSets = 3 }" becomes "{ Path =
        // "data/",  AnimationSets = 3 }", and "{}" becomes a table with the path alone. The table
        // text must therefore begin with its outer brace.
        const std::string withPath = "{ Path = \"data/\", " + table.substr(table.find('{') + 1);
        if (!definition->ReadDefinition(ScriptValue(withPath), String("data\\rig")))
            return nullptr;
        // Taken before the move, because m_definition keeps the object under its base type and the
        // caller wants the concrete one. The pointer is good until the next successful Read.
        TDefinition* read = definition.get();
        m_definition = std::move(definition);
        return read;
    }

    // The child agent (with that behaviour) on a fresh skinned entity.
    void MakeChild(CMovementBehavior* behavior)
    {
        // The old controller goes first, then the agent lets go of the old entity, and only then
        // does the assignment to m_entity destroy it. In another order the agent or the controller
        // would be left with a dead entity.
        m_controller.reset();
        m_child.ControlEntity(nullptr);
        m_entity = std::make_unique<CEntitySkinnedMesh>();
        m_entity->Create(String("data\\rig"), StringEmpty, StringEmpty, StringEmpty);
        // The id is in place before the agent enters the world and before a controller starts, as
        // the script world knows the child only by this number.
        m_child.m_id = AttachmentFlyerChildId;
        m_child.m_behavior = behavior;
        m_child.ControlEntity(m_entity.get());
        // The agent is a member that is reused for each start, so it is attached once and stays;
        // only its entity and behaviour change.
        if (!m_childInWorld)
            m_world->AttachAgent(&m_child);
        m_childInWorld = true;
    }

    // A controller of that type over the child and the fixture's definition,
    // initialised from its entity; null when that fails.
    template <class TController, class TDefinition = CBlendTreeControllerDefinition>
    TController* Start(CMovementBehavior* behavior = nullptr)
    {
        // Also drops the previous controller, so a pointer from an earlier Start is dead after
        // this call. The behaviour is borrowed and must outlive the controller.
        MakeChild(behavior);
        // The cast is not checked at run time: TDefinition must be the type last given to Read, or
        // a base of it. A definition must have been read before.
        auto controller = std::make_unique<TController>(m_child, static_cast<const TDefinition&>(*m_definition));
        // On failure the new controller dies here with its unique_ptr and m_controller stays
        // empty, since MakeChild has already cleared it.
        if (!controller->Initialize())
            return nullptr;
        TController* made = controller.get();
        m_controller = std::move(controller);
        return made;
    }

    void UseScriptWorld()
    {
        // ASSERT_TRUE leaves only this function, which is why it returns void. The script must run
        // first: it creates the table that the next line looks up by name.
        ASSERT_TRUE(GSquirrel.RunCode(AttachmentFlyerScript));
        GSquirrel.m_world = ScriptValue("AttachmentFlyerWorld");
    }

    // The parent agent in the world with a creature controller.
    CAttachmentFlyerParentController& MakeCreatureParent()
    {
        // The old tree refers to the old m_parentDefinition, so it is taken away before the next
        // line replaces that definition.
        m_parentBehavior.SetBlendTree(nullptr);
        m_parentDefinition = std::make_unique<CAttachmentFlyerParentDefinition>();
        // Owned by the behaviour from the next line on. The returned reference stays valid until
        // SetBlendTree is called again, even while the parent is out of the world.
        auto* controller = new CAttachmentFlyerParentController(m_parent, *m_parentDefinition);
        m_parentBehavior.SetBlendTree(controller);
        AddParent();
        return *controller;
    }
    // Works with whatever tree m_parentBehavior holds at the time, including none. The flag keeps
    // a second call from attaching the same agent twice.
    void AddParent()
    {
        m_parent.m_id = AttachmentFlyerParentId;
        m_parent.m_behavior = &m_parentBehavior;
        if (!m_parentInWorld)
            m_world->AttachAgent(&m_parent);
        m_parentInWorld = true;
    }
    // Takes only the agent out of the world. Its behaviour and tree live on, so a test can still
    // change the speed of a parent that can no longer be found.
    void RemoveParent()
    {
        if (m_parentInWorld)
            m_world->DetachAgent(&m_parent);
        m_parentInWorld = false;
    }

    // "Root" is the machine whose states are the sets, and each set has a machine of its own name.
    // So Machine("Default") is the set's machine, while "Default" as a state of "Root" means that
    // this set is chosen.
    CBlendTreeFSM* Machine(const char* name) const
    {
        const int id = m_definition->GetFSMId(String(name));
        return id < 0 || !m_controller ? nullptr : m_controller->GetFSM(id);
    }
    // Looks at the definition alone, so it answers before a controller has been started.
    const CBlendTreeFSMDefinition* MachineDefinition(const char* name) const
    {
        const int id = m_definition->GetFSMId(String(name));
        return id < 0 ? nullptr : m_definition->GetFSM(id);
    }
    // The state index is checked before it is used, because a machine may have no current state;
    // such a machine reads "-", the same as an unknown name.
    std::string CurrentState(const char* name) const
    {
        const CBlendTreeFSM* fsm = Machine(name);
        if (!fsm || !fsm->GetDefinition()->IsState(fsm->GetCurrentState()))
            return "-";
        return fsm->GetDefinition()->GetState(fsm->GetCurrentState()).GetName().c_str();
    }
    // A machine that does not exist counts as not active, so a false answer alone does not show
    // that the machine is there.
    bool Active(const char* name) const
    {
        const CBlendTreeFSM* fsm = Machine(name);
        return fsm && fsm->IsActive();
    }

    CAnimAnimatedSkeleton* Skeleton() const { return m_entity ? m_entity->GetSkeleton() : nullptr; }
    // Reads the weight from the skeleton, not from the controller, so it shows what has reached
    // the blend tree. It needs a started child, as the skeleton is not checked for null.
    float MasterWeight(unsigned index) const { return Skeleton()->GetBlendTreeMasterWeight(index); }
    // Advances the clock and ticks the skeleton (the controller's update is
    // the caller's).
    void TickAnimation(float seconds)
    {
        // The clock moves before the skeleton ticks, so that whatever asks the host for the time
        // or the step during the tick sees this frame's values. The step keeps its value
        // afterwards.
        m_clock.m_step = seconds;
        m_clock.m_time += seconds;
        Skeleton()->Tick(seconds);
    }
    float ClipWeight(const char* clip) const { return AttachmentFlyerClipWeight(Skeleton()->GetBlendTreeRoot(), clip); }

    BlendTreeFSMTest::CTestClock m_clock;
    CTestWorld m_world;
    std::unique_ptr<CBlendTreeControllerDefinition> m_definition;
    std::unique_ptr<CAttachmentFlyerParentDefinition> m_parentDefinition;
    std::unique_ptr<CBlendTreeController> m_parentTree; // a non-creature parent's
    std::unique_ptr<CEntitySkinnedMesh> m_entity;
    CMoveAgent m_child;
    CMoveAgent m_parent;
    CCreatureMoveBehavior m_parentBehavior;
    CFlyerMovementBehavior m_flyer; // the child's behaviour in the flyer's tests
    std::unique_ptr<CBlendTreeController> m_controller;
    // These two flags follow attach and detach calls on m_child and m_parent. Code that attaches
    // an agent by hand must set its flag too, or TearDown leaves the world holding a dead member.
    bool m_childInWorld = false;
    bool m_parentInWorld = false;
};
} // namespace

// --- Attachment and wings: sets ---

TEST_F(BlendTreeAttachmentFlyer, AttachmentStartsInDefaultAndSwitchesSetsOverAQuarterSecondWhileWingsStay)
{
    {
        SCOPED_TRACE("attachment");
        ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
        auto* controller = Start<CAttachmentBlendTreeController, CAttachmentBlendTreeControllerDefinition>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(CurrentState("Root"), "Default");
        // The attachment lets custom animations play in the machine that chooses the sets; the
        // wings below have no such machine.
        EXPECT_EQ(m_definition->GetCustomSlotFSM(), MachineDefinition("Root"));
        EXPECT_TRUE(controller->IsUpdateable());
        EXPECT_EQ(Skeleton()->GetBlendTreeMasterWeightsCount(), 1u);
        TickAnimation(0.2f);
        EXPECT_FLOAT_EQ(ClipWeight("idle"), 1.0f);

        // The current state changes within the call, before a tick. Only the weights take time,
        // which is why the state is checked at once and the clips after ticking.
        EXPECT_TRUE(controller->SetAnimationSet(String("Combat")));
        EXPECT_EQ(CurrentState("Root"), "Combat");
        EXPECT_TRUE(Active("Combat"));
        EXPECT_FALSE(Active("Default"));
        // Half of the quarter second: 0.125 of 0.25 s puts both clips near 0.5.
        TickAnimation(0.125f);
        EXPECT_NEAR(ClipWeight("combat_idle"), 0.5f, 0.1f) << "half way through the blend";
        EXPECT_NEAR(ClipWeight("idle"), 0.5f, 0.1f);
        // Brings the total to 0.275 s, just past the blend's 0.25 s, so the old set must have no
        // weight left.
        TickAnimation(0.15f);
        EXPECT_FLOAT_EQ(ClipWeight("combat_idle"), 1.0f);
        EXPECT_FLOAT_EQ(ClipWeight("idle"), 0.0f);

        EXPECT_TRUE(controller->SetAnimationSet(String("Default")));
        EXPECT_EQ(CurrentState("Root"), "Default");
    }
    {
        SCOPED_TRACE("wings");
        ASSERT_NE(Read<CWingsBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
        auto* controller = Start<CWingsBlendTreeController, CWingsBlendTreeControllerDefinition>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(CurrentState("Root"), "Default");
        EXPECT_EQ(m_definition->GetCustomSlotFSM(), nullptr);
        EXPECT_TRUE(controller->IsUpdateable());
        // The table does have a "Combat" set, so the refusal comes from the wings' tree and not
        // from an unknown name. The state is read again to show that the refused call changed
        // nothing.
        EXPECT_FALSE(controller->SetAnimationSet(String("Combat")));
        EXPECT_EQ(CurrentState("Root"), "Default");
        // Goes with the missing custom slot machine above: the clip's file exists, but the wings
        // have nowhere to play it.
        EXPECT_FALSE(controller->PlayCustomAnimationFile(String("data/animations/wave"), 0.1f, false, false));
    }
}

TEST_F(BlendTreeAttachmentFlyer, StartingSetIsTheNamedOneElseDefaultElseTheFirstRead)
{
    struct SCase
    {
        const char* sets;
        const char* defaultSet; // "" for no "DefaultAnimationSet"
        const char* expected;   // "" for the first set read
    };
    // The first two cases show a given name winning over "Default" and "Default" filling in when
    // no name is given. The others fall back to the first set read, whether the name is unknown or
    // there is neither a name nor a "Default".
    const SCase cases[] = {
        {R"(Default = { Movement = "idle" }, Combat = { Movement = "combat_idle" })", "Combat", "Combat"},
        {R"(Default = { Movement = "idle" }, Combat = { Movement = "combat_idle" })", "", "Default"},
        // A name that is no set leaves the first set read, even beside "Default".
        {R"(Default = { Movement = "idle" }, Combat = { Movement = "combat_idle" })", "Nowhere", ""},
        {R"(A = { Movement = "idle" }, B = { Movement = "combat_idle" })", "Nowhere", ""},
        {R"(A = { Movement = "idle" }, B = { Movement = "combat_idle" })", "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.sets) + " / " + c.defaultSet);
        // For the first case the pieces give "{ AnimationSets = { Default = ..., Combat = ... },
        // DefaultAnimationSet = "Combat" }". With an empty name the key is left out altogether,
        // which is not the same as an empty value.
        std::string table = std::string("{ AnimationSets = { ") + c.sets + " }";
        if (*c.defaultSet)
            table += std::string(", DefaultAnimationSet = \"") + c.defaultSet + "\"";
        table += " }";
        ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(table), nullptr);
        const CBlendTreeFSMDefinition* root = MachineDefinition("Root");
        ASSERT_NE(root, nullptr);
        // Squirrel does not promise to walk a table in the order it was written, so the first set
        // read cannot be named in the case. State 0 of "Root" tells which one it was.
        const std::string expected = *c.expected ? c.expected : std::string(root->GetState(0).GetName().c_str());
        EXPECT_EQ(root->GetState(root->GetDefaultState()).GetName().c_str(), expected);
        ASSERT_NE(Start<CAttachmentBlendTreeController>(), nullptr);
        EXPECT_EQ(CurrentState("Root"), expected);
        // The set's name is also its machine's name, so this checks that the chosen set's own
        // machine was started along with the "Root" state.
        EXPECT_TRUE(Active(expected.c_str()));
    }
}

TEST_F(BlendTreeAttachmentFlyer, TablesWithoutAnimationSetsAreRejected)
{
    // Three ways to have no sets: no key at all, a number and a string. Both tree types must
    // refuse them, and Read then returns null without touching m_definition.
    for (const char* table : {"{}", "{ AnimationSets = 3 }", R"({ AnimationSets = "Default" })"})
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(Read<CAttachmentBlendTreeControllerDefinition>(table), nullptr);
        EXPECT_EQ(Read<CWingsBlendTreeControllerDefinition>(table), nullptr);
    }
}

TEST_F(BlendTreeAttachmentFlyer, ASetWithoutMovementStillHasItsDefaultState)
{
    ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(
                  R"({ AnimationSets = { Default = { Special = { Jump = "jump" } } } })"),
              nullptr);
    const CBlendTreeFSMDefinition* set = MachineDefinition("Default");
    ASSERT_NE(set, nullptr);
    // Index 0 shows that the state is made ahead of the special "Jump", although the table gives
    // it no movement to play. Without it the set would have nowhere to rest or return to.
    EXPECT_EQ(set->GetStateId(String("Default")), 0);
    auto* controller = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_TRUE(controller->PlayAnimation(String("Jump")));
    EXPECT_EQ(CurrentState("Default"), "Jump");
}

TEST_F(BlendTreeAttachmentFlyer, DefaultNodeAnimationsRunOnlyWhileTheirSetRestsInDefault)
{
    ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(R"({ AnimationSets = {
        Default = { Movement = { idle = "idle" },
                    DefaultNodeAnimations = { Wave = { Animation = "wave", Loop = true } },
                    Special = { Jump = "jump" } },
        Combat = { Movement = "combat_idle" },
    } })"),
              nullptr);
    // The machine beside is named after its set with "_Default" added, hence "Default_Default" for
    // the set "Default". "Combat" lists no DefaultNodeAnimations, so it gets no such machine.
    const CBlendTreeFSMDefinition* beside = MachineDefinition("Default_Default");
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->GetStateId(String("Default")), 0);
    EXPECT_GE(beside->GetStateId(String("Wave")), 0);
    EXPECT_EQ(MachineDefinition("Combat_Default"), nullptr);
    // The set's "Default" state holds the "_Default" machine's select node.
    const CBlendTreeFSMDefinition* set = MachineDefinition("Default");
    // Compared by address: the state holds that very select node and not a copy, so the machine
    // beside has its output under the set's "Default" state.
    EXPECT_EQ(set->GetState(set->GetStateId(String("Default"))).GetNode(), beside->GetSelectNodeDefinition());

    auto* controller = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(Active("Default_Default"));
    // "Wave" belongs to the machine beside, so playing it moves that machine and leaves the set's
    // own one in "Default".
    EXPECT_TRUE(controller->PlayAnimation(String("Wave")));
    EXPECT_EQ(CurrentState("Default_Default"), "Wave");
    EXPECT_EQ(CurrentState("Default"), "Default");

    // A special of the set leaves "Default": the machine beside stops.
    EXPECT_TRUE(controller->PlayAnimation(String("Jump")));
    EXPECT_EQ(CurrentState("Default"), "Jump");
    EXPECT_FALSE(Active("Default_Default"));
    // Stopping the special returns the set to "Default", and entering that state starts the
    // machine beside again.
    EXPECT_TRUE(controller->StopAnimation(String("Jump")));
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_TRUE(Active("Default_Default"));

    // Another set: neither the set's machine nor the one beside runs.
    EXPECT_TRUE(controller->SetAnimationSet(String("Combat")));
    EXPECT_FALSE(Active("Default"));
    EXPECT_FALSE(Active("Default_Default"));
    // "Wave" is known to the definition but its machine is not running, so the call is refused. It
    // was accepted above while the set "Default" was active.
    EXPECT_FALSE(controller->PlayAnimation(String("Wave")));
    EXPECT_TRUE(controller->SetAnimationSet(String("Default")));
    EXPECT_TRUE(Active("Default_Default"));
}

// --- Attachment and wings: the parent's speed ---

TEST_F(BlendTreeAttachmentFlyer, ParentIdComesFromTheScriptObject)
{
    ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
    // Started before the script world exists, so -1 is the value for no parent. The world is
    // installed ahead of the next Start because the id is taken from the script object by then.
    auto* orphan = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetParentId(), -1) << "no script world";
    UseScriptWorld();
    auto* attachment = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->GetParentId(), AttachmentFlyerParentId);
    ASSERT_NE(Read<CWingsBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
    auto* wings = Start<CWingsBlendTreeController>();
    ASSERT_NE(wings, nullptr);
    EXPECT_EQ(wings->GetParentId(), AttachmentFlyerParentId);
}

TEST_F(BlendTreeAttachmentFlyer, SpeedWeightFollowsACreatureParentAndDrivesTheGaits)
{
    UseScriptWorld();
    // One parent serves both rounds: Read and Start replace the child's tree and leave the
    // parent's tree and its place in the world alone.
    CAttachmentFlyerParentController& parent = MakeCreatureParent();
    for (bool wings : {false, true})
    {
        SCOPED_TRACE(wings ? "wings" : "attachment");
        CBlendTreeController* controller = nullptr;
        if (wings)
        {
            ASSERT_NE(Read<CWingsBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
            controller = Start<CWingsBlendTreeController>();
        }
        else
        {
            ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
            controller = Start<CAttachmentBlendTreeController>();
        }
        ASSERT_NE(controller, nullptr);

        parent.m_speed = 10.0f; // walking: idle and walk alone put the walk at 10
        // A single update is enough for the full jump to 10, as the parent's speed is copied as it
        // is, with no rate limit and no scaling to the range 0 to 1.
        controller->Update();
        EXPECT_FLOAT_EQ(MasterWeight(0), 10.0f);
        TickAnimation(0.3f); // past the start's blend
        EXPECT_FLOAT_EQ(ClipWeight("walk"), 1.0f);

        parent.m_speed = 0.0f;
        controller->Update();
        EXPECT_FLOAT_EQ(MasterWeight(0), 0.0f);
        // A short tick will do here: idle and walk follow the master weight directly, while the
        // tick above had to outlast a timed blend.
        TickAnimation(0.1f);
        EXPECT_FLOAT_EQ(ClipWeight("idle"), 1.0f) << "a still parent leaves the idle";
        EXPECT_FLOAT_EQ(ClipWeight("walk"), 0.0f);
    }
}

TEST_F(BlendTreeAttachmentFlyer, SpeedWeightStaysWithoutACreatureParent)
{
    struct SCase
    {
        const char* name;
        bool scriptWorld;
        // Selects how far the search for a creature's speed gets before it fails. With 3 the
        // parent is complete, so what stops the copy is either the missing script world or the
        // parent's removal later on.
        int parent; // 0 none in the world, 1 a behaviour without a tree, 2 a plain tree, 3 a creature, gone
    };
    const SCase cases[] = {
        {"no parent named", false, 3},           {"no parent agent", true, 0},
        {"a behaviour without a tree", true, 1}, {"a tree that is no creature's", true, 2},
        {"the parent went away", true, 3},
    };
    // Declared outside the loop because the parent's plain tree refers to it until the next case
    // replaces that tree, or until the last line of the test does.
    CBlendTreeControllerDefinition plainDefinition;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSquirrel.m_world.SetNull();
        if (c.scriptWorld)
            UseScriptWorld();
        RemoveParent();
        // Each case starts with the parent out of the world and without a tree, so nothing is left
        // over from the case before.
        m_parentBehavior.SetBlendTree(nullptr);
        if (c.parent == 1)
            AddParent();
        if (c.parent == 2)
        {
            m_parentBehavior.SetBlendTree(new CBlendTreeController(m_parent, plainDefinition));
            AddParent();
        }
        CAttachmentFlyerParentController* creature = c.parent == 3 ? &MakeCreatureParent() : nullptr;
        if (creature)
            creature->m_speed = 5.0f;

        ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
        auto* controller = Start<CAttachmentBlendTreeController>();
        ASSERT_NE(controller, nullptr);
        // In the last case the copy is first seen to work, giving 5. Then the parent leaves and
        // its speed becomes 1, so a weight of 1 later would betray that the old tree is still
        // being read.
        if (creature && c.scriptWorld)
        {
            controller->Update();
            EXPECT_FLOAT_EQ(MasterWeight(0), 5.0f);
            RemoveParent();
            creature->m_speed = 1.0f;
        }
        // 2.5 is neither of the speeds the creature had, 5 and 1, nor 0. If it is still there
        // after the update, the update wrote nothing.
        controller->SetMasterWeight(0, 2.5f);
        controller->Update();
        EXPECT_FLOAT_EQ(MasterWeight(0), 2.5f);
    }
    // The tree in the behaviour may refer to plainDefinition, which dies at the end of this
    // function, earlier than the fixture's TearDown.
    m_parentBehavior.SetBlendTree(nullptr);
}

// --- Attachment: saved state ---

TEST_F(BlendTreeAttachmentFlyer, SavedChunkKeepsTheParentIdBeforeTheBaseState)
{
    UseScriptWorld();
    ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
    auto* saved = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(saved, nullptr);
    // Another set than the starting one and a speed written by hand, so a load that did nothing
    // would show up in the checks below.
    ASSERT_TRUE(saved->SetAnimationSet(String("Combat")));
    saved->OverwriteSpeed(0.5f);
    const AttachmentFlyerBytes bytes = AttachmentFlyerSave(*saved);
    ASSERT_GE(bytes.size(), 12u);
    uint32_t marker = 0, length = 0;
    int32_t id = 0;
    // The chunk's layout is marker at byte 0, length at 4 and parent id at 8, four bytes each. The
    // length counts the whole chunk with its own header: 4 + 4 + 4 = 12.
    std::memcpy(&marker, bytes.data(), 4);
    std::memcpy(&length, bytes.data() + 4, 4);
    std::memcpy(&id, bytes.data() + 8, 4);
    EXPECT_EQ(marker, BinarySerialization::ChunkMarker);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(id, AttachmentFlyerParentId);
    // What follows the 12 bytes is the common controller state. It is copied now, because the next
    // Start destroys the controller behind the saved pointer.
    const AttachmentFlyerBytes base(bytes.begin() + 12, bytes.end());

    GSquirrel.m_world.SetNull(); // fresh controllers know no parent
    {
        SCOPED_TRACE("whole");
        auto* loaded = Start<CAttachmentBlendTreeController>();
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetParentId(), -1);
        AttachmentFlyerLoad(*loaded, bytes);
        EXPECT_EQ(loaded->GetParentId(), AttachmentFlyerParentId);
        EXPECT_EQ(CurrentState("Root"), "Combat");
        EXPECT_EQ(loaded->GetSpeed(), 0.5f);
    }
    {
        SCOPED_TRACE("a chunk too short for the id: logged, the id kept, the base state read");
        // Keeps the marker, the length and two of the id's four bytes. The length is then patched
        // to 10 to agree with that, so reading the id would need bytes 8 to 12 of a chunk that
        // ends at 10.
        AttachmentFlyerBytes cut(bytes.begin(), bytes.begin() + 10);
        const uint32_t cutLength = 10;
        std::memcpy(cut.data() + 4, &cutLength, 4);
        // The whole base state follows directly at byte 10. It can be read correctly only if the
        // reader continues at the chunk's stated end after the failed id.
        cut.insert(cut.end(), base.begin(), base.end());
        auto* loaded = Start<CAttachmentBlendTreeController>();
        ASSERT_NE(loaded, nullptr);
        // Set up after the start, so the recorded warnings are those of the load.
        CScopedRecordingLog log;
        AttachmentFlyerLoad(*loaded, cut);
        const std::vector<std::string> warnings = log.Texts(LOG_WARNING);
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), AttachmentFlyerInvalidChunk), warnings.end());
        EXPECT_EQ(loaded->GetParentId(), -1);
        EXPECT_EQ(CurrentState("Root"), "Combat");
        EXPECT_EQ(loaded->GetSpeed(), 0.5f);
    }
    {
        SCOPED_TRACE("the wings save only the base state");
        ASSERT_NE(Read<CWingsBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
        auto* wings = Start<CWingsBlendTreeController>();
        ASSERT_NE(wings, nullptr);
        wings->OverwriteSpeed(0.5f);
        BinarySerialization::CSerializationBuffer buffer(nullptr);
        // The qualified name bypasses the virtual call and writes just the base part of the same
        // object. Equal bytes then mean that the wings put nothing before or after it.
        wings->CBlendTreeController::SerializeState(buffer);
        EXPECT_EQ(AttachmentFlyerSave(*wings),
                  AttachmentFlyerBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()));
    }
}

// --- Flyer ---

namespace
{
// A flyer of one set "Default" with that movement table.
std::string AttachmentFlyerTable(const std::string& movement, const std::string& setKeys = "")
{
    // The extra keys are inserted as they are, ahead of Movement, so the caller writes any comma
    // they need.
    return "{ AnimationSets = { Default = { " + setKeys + " Movement = " + movement + " } } }";
}

// Null for a null node, for a node that is no blend and for an index past the end. Calls can
// therefore be chained, and the caller checks the result once.
const CAnimNodeDefinition* AttachmentFlyerChild(const CAnimNodeDefinition* node, unsigned index)
{
    const auto* blend = dynamic_cast<const CAnimNodeBlendDefinition*>(node);
    return blend && index < blend->GetChildren().Count() ? blend->GetChildren()[index] : nullptr;
}
} // namespace

class BlendTreeFlyer : public BlendTreeAttachmentFlyer
{
protected:
    CFlyerBlendTreeControllerDefinition* ReadFlyer(const std::string& movement, const std::string& setKeys = "")
    {
        return Read<CFlyerBlendTreeControllerDefinition>(AttachmentFlyerTable(movement, setKeys));
    }
    CFlyerBlendTreeController* StartFlyer()
    {
        // m_flyer belongs to the fixture and keeps its velocity and turning rate from one start to
        // the next. A test that runs several cases sets the inputs it depends on after each start.
        return Start<CFlyerBlendTreeController, CFlyerBlendTreeControllerDefinition>(&m_flyer);
    }
    // The node of the set's "Default" state, null without one.
    const CAnimNodeDefinition* MovementNode() const
    {
        // Walks from the set's machine to its "Default" state and yields null when either is
        // missing, so a test can use it to show that no movement was made.
        const CBlendTreeFSMDefinition* set = MachineDefinition("Default");
        const int state = set ? set->GetStateId(String("Default")) : -1;
        return state < 0 ? nullptr : set->GetState(state).GetNode();
    }
    // Frames of 0.1 s: the controller's update, then the skeleton's tick.
    void Fly(float seconds)
    {
        // The small margin keeps rounding in the sum from adding a frame: 0.3 gives three frames
        // and 1.0 gives ten. Frames are whole, so other lengths are rounded up to the next 0.1 s.
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f)
        {
            m_clock.m_step = 0.1f;
            m_clock.m_time += 0.1f;
            // The update comes first, so the weights it sets are the ones this frame's tick blends
            // with.
            m_controller->Update();
            Skeleton()->Tick(0.1f);
        }
    }
};

TEST_F(BlendTreeFlyer, BlendsAndTheirWeightsExistOnlyForWhatTheMovementHas)
{
    struct SCase
    {
        const char* movement;
        bool flight;
        bool turns;
    };
    // A turn blend needs both sides: turnL or turnR alone is ignored, as the fourth and fifth
    // cases show, and does not disturb the flight blend beside it.
    const SCase cases[] = {
        {R"({ idle = "idle" })", false, false},
        {R"({ idle = "idle", flight = "flight" })", true, false},
        {R"({ idle = "idle", turnL = "turn_left", turnR = "turn_right" })", false, true},
        {R"({ idle = "idle", turnL = "turn_left" })", false, false},
        {R"({ idle = "idle", turnR = "turn_right", flight = "flight" })", true, false},
        {R"({ idle = "idle", flight = "flight", turnL = "turn_left", turnR = "turn_right" })", true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.movement);
        CFlyerBlendTreeControllerDefinition* definition = ReadFlyer(c.movement);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->UsesFlight(), c.flight);
        EXPECT_EQ(definition->UsesTurns(), c.turns);
        const auto& properties = definition->GetInputPropertyDefs();
        if (c.flight || c.turns)
        {
            // Either blend brings both properties, so their places are fixed: 0 is the flight
            // weight and 1 the turn weight, even when just one of them has a blend to drive.
            ASSERT_EQ(properties.Count(), 2u);
            for (unsigned i = 0; i < 2; ++i)
            {
                EXPECT_EQ(properties[i].m_kind, uint32_t(CBlendTreeControllerDefinition::CInputPropertyDef::SCALAR));
                EXPECT_FLOAT_EQ(properties[i].m_rate, 2.0f);
            }
            EXPECT_EQ(properties[0].m_floatUpdater, &CBlendTreeController::BasicPropertyUpdater<0>);
            EXPECT_EQ(properties[1].m_floatUpdater, &CBlendTreeController::BasicPropertyUpdater<1>);
        }
        else
            EXPECT_EQ(properties.Count(), 0u);

        // The movement node: idle, flight blend or the turn blend on top.
        const CAnimNodeDefinition* node = MovementNode();
        ASSERT_NE(node, nullptr);
        // With turns the top node is the turn blend, and its child 0 is what plays when flying
        // straight. Without turns the movement node is that node itself.
        const CAnimNodeDefinition* inner = c.turns ? AttachmentFlyerChild(node, 0) : node;
        ASSERT_NE(inner, nullptr);
        // The inner node is a plain animation leaf when there is no flight, and a blend of idle
        // and flight otherwise. The comparison is true for "not a leaf", which has to equal
        // c.flight.
        EXPECT_EQ(dynamic_cast<const CAnimNodeAnimationDefinition*>(inner) == nullptr, c.flight);

        CFlyerBlendTreeController* controller = StartFlyer();
        ASSERT_NE(controller, nullptr);
        const unsigned weights = c.flight || c.turns ? 2u : 0u;
        EXPECT_EQ(controller->GetMasterWeightsCount(), weights);
        EXPECT_EQ(Skeleton()->GetBlendTreeMasterWeightsCount(), weights);
        // Speed and turning rate are both non-zero in every case, also where the movement has no
        // blend for them. An index beyond the existing weights or properties would then show up as
        // a warning.
        m_flyer.InternalSetCurrentVelocity(Vec3(0.0f, 1.0f, 0.0f));
        m_flyer.m_currentTurningRate = -1.0f;
        CScopedRecordingLog log;
        Fly(0.3f);
        EXPECT_EQ(log.Texts(LOG_WARNING), std::vector<std::string>()) << "no property or weight out of range";
        EXPECT_EQ(CurrentState("Default"), "Default");
    }
}

TEST_F(BlendTreeFlyer, FlightWeightRunsFromIdleToFullFlightAsTheSpeedNearsTheMaximum)
{
    ASSERT_NE(ReadFlyer(R"({ idle = "idle", flight = "flight", SpeedMultiplier = 1.5 })"), nullptr);
    // Child 0 of the flight blend is the idle and child 1 the flight clip, the one that
    // SpeedMultiplier applies to.
    const auto* flight = dynamic_cast<const CAnimNodeAnimationDefinition*>(AttachmentFlyerChild(MovementNode(), 1));
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->m_speedScale, 1.5f);

    struct SCase
    {
        float speed; // of the maximum 4
        float weight;
    };
    // The weight is speed over maximum, cut off at 1: 3.9 / 4 gives 0.975, and 9 / 4 would be 2.25
    // but stays at 1.
    const SCase cases[] = {{0.0f, 0.0f}, {1.0f, 0.25f}, {2.0f, 0.5f}, {3.9f, 0.975f}, {4.0f, 1.0f}, {9.0f, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.speed);
        // A fresh controller for each case lets the weight climb from 0, which the check after the
        // first frame relies on.
        CFlyerBlendTreeController* controller = StartFlyer();
        ASSERT_NE(controller, nullptr);
        m_flyer.SetMovementSpeed(4.0f);
        // The direction (0.6, 0.8, 0) has length 1, so the velocity's length is exactly c.speed,
        // and no single axis carries it all.
        m_flyer.InternalSetCurrentVelocity(Vec3(0.6f, 0.8f, 0.0f) * c.speed);
        Fly(0.1f);
        // One frame of 0.1 s at a rate of 2.0 allows a change of 0.2. A target of 0.5 therefore
        // reads 0.2 here, while 0 is reached at once.
        EXPECT_NEAR(MasterWeight(0), std::min(c.weight, 0.2f), 1e-4f) << "2.0 per second";
        // Another second allows a change of 2.0, far more than the 0.8 that can be left, so the
        // weight has settled.
        Fly(1.0f);
        EXPECT_NEAR(MasterWeight(0), c.weight, 1e-4f);
        // For a flyer the current speed is this weight from 0 to 1 and not the velocity's length,
        // so at 9 units it still reports 1. An attachment of the flyer copies that number.
        EXPECT_NEAR(controller->GetCurrentSpeed(), c.weight, 1e-4f);
        EXPECT_NEAR(ClipWeight("idle"), 1.0f - c.weight, 1e-3f);
        EXPECT_NEAR(ClipWeight("flight"), c.weight, 1e-3f);
    }
}

TEST_F(BlendTreeFlyer, TurningRatePlaysTheTurnAnimations)
{
    struct SCase
    {
        const char* movement;
        float rate;
        float idle, left, right;
    };
    const char* const turns =
        R"({ idle = "idle", turnL = "turn_left", turnR = "turn_right", TurnSpeedMultiplier = 0.5 })";
    const char* const all = R"({ idle = "idle", flight = "flight", turnL = "turn_left", turnR = "turn_right" })";
    // A negative rate turns left and a positive one right, and its size is the share of the turn
    // clip: 0.5 leaves half to the idle. At full rate the turn replaces everything under child 0,
    // with or without a flight blend.
    const SCase cases[] = {
        {turns, -1.0f, 0.0f, 1.0f, 0.0f}, {turns, 1.0f, 0.0f, 0.0f, 1.0f}, {turns, 0.0f, 1.0f, 0.0f, 0.0f},
        {turns, 0.5f, 0.5f, 0.0f, 0.5f},  {all, -1.0f, 0.0f, 1.0f, 0.0f},  {all, 1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.movement) + " at " + std::to_string(c.rate));
        ASSERT_NE(ReadFlyer(c.movement), nullptr);
        // Compares addresses, not text: the cases store the pointer itself, so this picks those
        // built from the first table, the one that sets TurnSpeedMultiplier. Both turn clips must
        // carry it.
        if (c.movement == turns)
            for (unsigned child : {1u, 2u})
            {
                const auto* turn =
                    dynamic_cast<const CAnimNodeAnimationDefinition*>(AttachmentFlyerChild(MovementNode(), child));
                ASSERT_NE(turn, nullptr);
                EXPECT_FLOAT_EQ(turn->m_speedScale, 0.5f);
            }
        CFlyerBlendTreeController* controller = StartFlyer();
        ASSERT_NE(controller, nullptr);
        m_flyer.InternalSetCurrentVelocity(Vec3(0.0f, 0.0f, 0.0f));
        m_flyer.m_currentTurningRate = c.rate;
        // At 2.0 per second a full turn is reached after half a second, so one second leaves the
        // weight settled.
        Fly(1.0f);
        EXPECT_NEAR(MasterWeight(1), c.rate, 1e-4f);
        EXPECT_NEAR(ClipWeight("idle"), c.idle, 1e-3f);
        EXPECT_NEAR(ClipWeight("turn_left"), c.left, 1e-3f);
        EXPECT_NEAR(ClipWeight("turn_right"), c.right, 1e-3f);
        EXPECT_NEAR(ClipWeight("flight"), 0.0f, 1e-3f) << "still: no flight";
    }
}

TEST_F(BlendTreeFlyer, MovementWithoutIdleIsLoggedAndGivesNoMovementState)
{
    // In place before the read, since the missing idle is reported while the table is being read.
    CScopedRecordingLog log;
    const CFlyerBlendTreeControllerDefinition* definition =
        ReadFlyer(R"({ flight = "flight", turnL = "turn_left", turnR = "turn_right" })",
                  R"(DefaultNodeCustomFlags = "Flying", DefaultNodeAllowFire = true,)");
    const std::vector<std::string> warnings = log.Texts(LOG_WARNING);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "NO FLYER IDLE ANIMATION!\n"), warnings.end());
    // The test accepts either outcome, a null definition or one without movement. If there is one,
    // the flight and turn clips in the table must not have switched on their blends or added input
    // properties.
    if (definition)
    {
        EXPECT_FALSE(definition->UsesFlight());
        EXPECT_FALSE(definition->UsesTurns());
        EXPECT_EQ(definition->GetInputPropertyDefs().Count(), 0u);
        EXPECT_EQ(MovementNode(), nullptr);
    }
}

TEST_F(BlendTreeFlyer, AnAttachmentFollowsItsFlyingParentsSpeed)
{
    // The parent flyer's tree on its own entity; the child attachment reads
    // its speed weight.
    UseScriptWorld();
    ASSERT_NE(ReadFlyer(R"({ idle = "idle", flight = "flight" })"), nullptr);
    // Declared so that the parent's tree goes first, then its behaviour,
    // entity and definition.
    const std::unique_ptr<CBlendTreeControllerDefinition> flyerDefinition = std::move(m_definition);
    auto parentEntity = std::make_unique<CEntitySkinnedMesh>();
    parentEntity->Create(String("data\\rig"), StringEmpty, StringEmpty, StringEmpty);
    CFlyerMovementBehavior parentBehavior;
    // A shared_ptr runs its deleter even for a null pointer, so this works as a scope exit and
    // also covers a failed assertion. As the last of these locals it runs first, and m_parent,
    // which outlives them, keeps no pointer to them.
    const std::shared_ptr<void> leaveParent(nullptr,
                                            [&](void*)
                                            {
                                                RemoveParent();
                                                parentBehavior.SetBlendTree(nullptr);
                                                m_parent.ControlEntity(nullptr);
                                                m_parent.m_behavior = nullptr;
                                            });
    parentBehavior.SetMovementSpeed(2.0f);
    parentBehavior.InternalSetCurrentVelocity(Vec3(0.0f, 1.0f, 0.0f));
    m_parent.ControlEntity(parentEntity.get());
    m_parent.m_id = AttachmentFlyerParentId;
    m_parent.m_behavior = &parentBehavior;
    m_world->AttachAgent(&m_parent);
    // Set by hand because AddParent would give the agent m_parentBehavior instead of the flyer's.
    // RemoveParent needs the flag to detach the agent at the end.
    m_parentInWorld = true;
    auto* flyer = new CFlyerBlendTreeController(
        m_parent, static_cast<const CFlyerBlendTreeControllerDefinition&>(*flyerDefinition));
    // The behaviour owns the tree from here on, before it is initialised, so a failed Initialize
    // below does not leak it.
    parentBehavior.SetBlendTree(flyer);
    ASSERT_TRUE(flyer->Initialize());

    ASSERT_NE(Read<CAttachmentBlendTreeControllerDefinition>(AttachmentFlyerSets), nullptr);
    auto* attachment = Start<CAttachmentBlendTreeController>();
    ASSERT_NE(attachment, nullptr);
    for (int frame = 0; frame < 10; ++frame)
    {
        m_clock.m_step = 0.1f;
        m_clock.m_time += 0.1f;
        // The parent is updated ahead of the attachment in each frame, so the attachment copies
        // the value of the same frame.
        flyer->Update();
        attachment->Update();
    }
    // Speed 1 of a maximum of 2 gives 0.5. At 2.0 per second that takes three frames of 0.1 s, so
    // ten are plenty.
    EXPECT_NEAR(flyer->GetCurrentSpeed(), 0.5f, 1e-4f);
    EXPECT_NEAR(MasterWeight(0), 0.5f, 1e-4f);
}

// --- Boss ---

namespace
{
// A definition's layout as text: every machine with its states, dependents
// and transitions, the handlers, input properties, private values and node
// ids.
std::string AttachmentFlyerLayout(const CBlendTreeControllerDefinition& definition)
{
    // Text is used so that a mismatch between two definitions shows up as a readable difference.
    // The updaters of the input properties are function pointers and are not in it; the test
    // compares them on its own.
    std::string text;
    for (const auto& [name, fsm] : definition.GetFSMs())
    {
        text += std::string("fsm ") + name.c_str() + " id " + std::to_string(fsm->GetId()) + " default " +
                std::to_string(fsm->GetDefaultState()) + " start " + std::to_string(fsm->GetStartingState()) +
                (fsm->IsActiveAtStart() ? " active\n" : "\n");
        for (int i = 0; i < fsm->GetStatesCount(); ++i)
        {
            const CBlendTreeFSMState& state = fsm->GetState(i);
            text += std::string("  state ") + state.GetName().c_str() + (state.GetHandler() ? " handler" : "");
            for (int dependent : state.GetDependents())
                text += " dep " + std::to_string(dependent);
            text += "\n";
            for (const auto& [event, transition] : state.GetTransitions())
                text += "    on " + std::to_string(int(event.m_type)) + " " + std::to_string(event.m_id) + " " +
                        event.m_name.c_str() + " -> " + std::to_string(transition.m_target) + " " +
                        std::to_string(transition.m_blendTime) + (transition.m_signal ? " signal\n" : "\n");
        }
    }
    for (const auto& [name, handler] : definition.GetEventHandlers())
        text += std::string("handler ") + name.c_str() + "\n";
    for (const auto& property : definition.GetInputPropertyDefs())
        text += "property " + std::to_string(property.m_kind) + " " + std::to_string(property.m_rate) + "\n";
    for (const auto& value : definition.GetPrivateValues())
        text += std::string("private ") + value.m_name.c_str() + " " + std::to_string(value.m_value) + "\n";
    // The next free node id comes last: two reads that made a different number of nodes would
    // differ here even if their machines looked alike.
    return text + "nodes " + std::to_string(definition.GetNextNodeId()) + "\n";
}

// What a controller did over a run: master weights, speed and states.
struct SAttachmentFlyerRun
{
    std::vector<float> weights;
    float speed = 0.0f;
    std::string states;
    bool operator==(const SAttachmentFlyerRun&) const = default;
};
} // namespace

class BlendTreeBossAsNPC : public BlendTreeCreatureTest::CBlendTreeCreatureTest
{
protected:
    template <class TController, class TDefinition>
    SAttachmentFlyerRun Run()
    {
        SAttachmentFlyerRun run;
        TController* controller = StartController<TController, TDefinition>();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the run ends with empty results.
        EXPECT_NE(controller, nullptr);
        if (!controller)
            return run;
        CNPCMoveBehavior* behavior = Behavior();
        // Set after the controller has started, with both a movement and a turn, so the run does
        // not just compare two idle creatures.
        behavior->SetSteeringMovement(Vec3(0.2f, 0.5f, 0.0f));
        behavior->GetSteeringAgent().SetTurningState(0.4f);
        for (int frame = 0; frame < 8; ++frame)
        {
            m_clock.m_step = 0.1f;
            m_clock.m_time += 0.1f;
            // The switch comes in the fourth of eight frames, so the results cover updates in the
            // starting set and five more from the change to "Combat" on.
            if (frame == 3)
                controller->SetAnimationSet(String("Combat"));
            controller->Update();
            Skeleton()->Tick(0.1f);
        }
        for (unsigned i = 0; i < Skeleton()->GetBlendTreeMasterWeightsCount(); ++i)
            run.weights.push_back(Skeleton()->GetBlendTreeMasterWeight(i));
        run.speed = controller->GetCurrentSpeed();
        // Machines are written in the map's order, with "-" for one without a current state, so
        // one string compares them all.
        for (const auto& [name, fsm] : m_definition->GetFSMs())
            run.states += std::string(name.c_str()) + "=" + CurrentState(name.c_str()) + " ";
        return run;
    }
};

TEST_F(BlendTreeBossAsNPC, ABossTableReadsAndRunsAsTheSameTableWithClassThree)
{
    const std::string table = BlendTreeCreatureTest::CreatureTable({{"Class", "513"}});
    ASSERT_NE(ReadCreature<CNPCBlendTreeControllerDefinition>(table), nullptr);
    const std::string npcLayout = AttachmentFlyerLayout(*m_definition);
    std::vector<CBlendTreeControllerDefinition::CInputPropertyDef::TFloatUpdater> npcUpdaters;
    // The updaters are kept apart from the layout text and compared by address: both definitions
    // must use the same functions in the same order.
    for (const auto& property : m_definition->GetInputPropertyDefs())
        npcUpdaters.push_back(property.m_floatUpdater);
    const SAttachmentFlyerRun npc = Run<CNPCBlendTreeController, CNPCBlendTreeControllerDefinition>();

    // The NPC's definition is kept, and with it the interned names: their
    // identities order the machines and transitions, so both reads see one
    // order.
    DropCreature();
    const auto npcDefinition = std::move(m_definition);
    ASSERT_NE(ReadCreature<CBossBlendTreeControllerDefinition>(table), nullptr);
    EXPECT_EQ(AttachmentFlyerLayout(*m_definition), npcLayout);
    std::vector<CBlendTreeControllerDefinition::CInputPropertyDef::TFloatUpdater> bossUpdaters;
    for (const auto& property : m_definition->GetInputPropertyDefs())
        bossUpdaters.push_back(property.m_floatUpdater);
    EXPECT_EQ(bossUpdaters, npcUpdaters);
    const SAttachmentFlyerRun boss = Run<CBossBlendTreeController, CBossBlendTreeControllerDefinition>();
    // Two failed runs would both return empty results and compare equal, so this makes sure there
    // was something to compare.
    EXPECT_FALSE(npc.weights.empty());
    // Weights and speed are compared exactly, without a tolerance: both runs get the same inputs
    // and steps and are expected to do the same arithmetic.
    EXPECT_EQ(boss.weights, npc.weights);
    EXPECT_EQ(boss.speed, npc.speed);
    EXPECT_EQ(boss.states, npc.states);
    // Confirms that the table really has the "Combat" machine that the run switches to; otherwise
    // the switch would test nothing.
    EXPECT_NE(npcLayout.find("fsm Combat"), std::string::npos);
}

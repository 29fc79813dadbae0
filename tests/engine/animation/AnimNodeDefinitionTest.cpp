// Node definitions over in-memory kit files with the real script host:
// spawned trees (settled selects, the outermost node recorded under a shared
// id, override masks and balances), serialize ids (order of children,
// weights, resources, masks), bone masks by name prefix and subtree, the
// properties script with its events container and "PrecacheAnimEvent",
// missing and mismatched animations, motion extraction and ownership.
#include "engine/animation/AnimNodeDefinition.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationHost.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptInterface.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Stands in as the host that the definitions report to. It keeps the script objects of each call
// in order, so a test can compare both the number of calls and the objects passed.
class CPrecacheRecorder final : public IAnimationHost
{
public:
    void PrecacheAnimEvent(const CScriptObject& properties) override { m_precached.push_back(properties); }

    // Holds script values, so the list has to be emptied while the VM still exists; TearDown does
    // that before it closes the script host.
    std::vector<CScriptObject> m_precached;
};

// Counts its deletions.
class CCountedDefinition final : public CAnimNodeAnimationSlotDefinition
{
public:
    // Binds to the caller's counter, which therefore has to outlive each definition that counts
    // into it.
    explicit CCountedDefinition(int& deleted)
        : m_deleted(deleted)
    {
    }
    ~CCountedDefinition() override { ++m_deleted; }

private:
    int& m_deleted;
};

// "data\\rig": the skeleton "Rig" with the bones root; Spine1 and Spine
// under it, Arm under Spine, Hand under Arm; Leg under root, Toe under Leg.
// "data\\walk" and "data\\run" are clips made for it, "data\\alien" one made
// for another skeleton.
class AnimNodeDefinitions : public CAnimationFileTest
{
public:
    // Path without extension. SetUp adds ".hkt" for the file itself, and the warnings quote the
    // path in this short form.
    static constexpr const char* Rig = "data\\rig";

    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        // The second value of each entry is the parent's index, -1 for none, so the order here
        // fixes the indices used below: root 0, Spine1 1, Spine 2, Arm 3, Hand 4, Leg 5, Toe 6.
        // Spine1 stands before Spine on purpose of the prefix tests: a search for "Spine" meets
        // index 1 first.
        AddFile(std::string(Rig) + ".hkt", AnimationTest::SkeletonFile(SkeletonName, {{"root", -1, {0, 0, 0}},
                                                                                      {"Spine1", 0, {0, 0, 1}},
                                                                                      {"Spine", 0, {0, 0, 1}},
                                                                                      {"Arm", 2, {1, 0, 0}},
                                                                                      {"Hand", 3, {1, 0, 0}},
                                                                                      {"Leg", 0, {0, 0, -1}},
                                                                                      {"Toe", 5, {0, 1, 0}}}));
        AddAnimationFile("data\\walk", Clips({1.0f}));
        AddAnimationFile("data\\run", Clips({1.0f}));
        // The extra argument names another skeleton than the rig's, which is what makes this clip
        // a mismatch although its file loads.
        AddAnimationFile("data\\alien", Clips({1.0f}), "Alien");
        m_previousAllocator = OpenScriptHostWithRootTable();
        // Installed before a test creates its first definition, because the constructors already
        // report their properties to the host.
        GAnimationHost.Install(m_host);
        m_skeleton = std::make_unique<CAnimAnimatedSkeleton>(String(Rig));
    }
    void TearDown() override
    {
        // The skeleton goes first, while the host, the events cache and the script VM it may still
        // refer to are in place. The rest is then taken down roughly in the reverse order of
        // SetUp.
        m_skeleton.reset();
        m_host.m_precached.clear();
        GAnimationHost.Reset();
        // Containers and properties are script values: they go before the VM.
        GAnimationEventsCache.Shutdown();
        CloseScriptHostWithRootTable(m_previousAllocator);
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    // The script value of the expression.
    CScriptObject Script(const std::string& expression)
    {
        // The assignment puts the text in expression position, where Squirrel reads braces as a
        // table and not as a block. Each call overwrites the same root slot, so the value has to
        // be fetched before the next call.
        EXPECT_TRUE(GSquirrel.RunCode(("Value <- " + expression + ";").c_str())) << expression;
        return GSquirrel.m_rootTable.GetSubElement("Value");
    }

    // Returns an owning raw pointer. The caller hands it to a parent definition, which deletes it,
    // or wraps it in a unique_ptr.
    CAnimNodeAnimationDefinition* Animation(const char* name, float weight = 1.0f)
    {
        auto* definition = new CAnimNodeAnimationDefinition(String(name), m_skeleton.get(), true);
        definition->SetWeight(weight);
        return definition;
    }

    static std::vector<float> Mask(const CAnimNodeOverrideDefinition& definition)
    {
        // Copied into a vector so that a failed comparison prints all the weights and not just a
        // mismatch.
        return std::vector<float>(definition.GetMask().begin(), definition.GetMask().end());
    }

    CPrecacheRecorder m_host;
    // What opening the script host returned; closing it needs the same pointer back.
    CSquirrelAllocator* m_previousAllocator = nullptr;
    std::unique_ptr<CAnimAnimatedSkeleton> m_skeleton;
};
} // namespace

TEST_F(AnimNodeDefinitions, SelectSpawnsSettledOnItsDefaultChild)
{
    CAnimNodeSelectDefinition select;
    // Node ids are the indices into the context's node table. The select takes 0 and its children
    // 1 to 3, which is why the context below is sized for 4.
    select.m_nodeId = 0;
    select.SetMasterWeight(3);
    for (int i = 0; i < 3; ++i)
    {
        // The select owns its children and deletes them when it leaves the scope, so the test
        // frees nothing itself.
        auto* child = new CAnimNodeBlendDefinition();
        child->m_nodeId = i + 1;
        select.AddChild(child);
    }
    select.SetDefaultChild(2);
    // The second argument is the entity id, the third the number of slots in the node table.
    CAnimNodeDefinition::CSpawnContext context(m_skeleton.get(), 9, 4);
    auto* node = static_cast<CAnimNodeSelect*>(select.SpawnNode(context));

    ASSERT_EQ(node->GetChildrenCount(), 3);
    EXPECT_EQ(node->GetCurrentChildIndex(), 2u);
    EXPECT_EQ(node->GetMasterWeightIndex(), 3);
    EXPECT_EQ(node->GetDefinition(), &select);
    EXPECT_EQ(context.m_nodes[0], node);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const CAnimNodeSelect::SEntry& entry = node->GetEntry(i);
        // Child 2 is the default and starts at full weight, the others at zero. Start, target and
        // current weight agree, the progress is complete and the rate is zero, so the first update
        // has no blend left to run.
        const float settled = i == 2 ? 1.0f : 0.0f;
        EXPECT_EQ(entry.m_startWeight, settled);
        EXPECT_EQ(entry.m_targetWeight, settled);
        EXPECT_EQ(entry.m_currentWeight, settled);
        EXPECT_EQ(entry.m_blendProgress, 1.0f);
        EXPECT_EQ(entry.m_blendRate, 0.0f);
        // Child i carries id i + 1, so the entry and the table slot have to name the same node.
        EXPECT_EQ(entry.m_child, context.m_nodes[i + 1]);
        EXPECT_EQ(entry.m_child->GetDefinition(), select.GetChildren()[i]);
    }
    EXPECT_EQ(m_skeleton->GetAnimNodeCount(), 1 + 4); // the root and the spawned tree
}

TEST_F(AnimNodeDefinitions, OverrideSpawnsItsBranchesFirstWithItsMaskAndBalance)
{
    // The input and the override node share the override's id: the outer
    // node is recorded last and stays.
    auto* input = new CAnimNodeBlendDefinition();
    // The same id as the override itself gets below. Both nodes are written to slot 0, and the one
    // written last remains.
    input->m_nodeId = 0;
    auto* branch = new CAnimNodeAnimationSlotDefinition();
    branch->m_nodeId = 1;
    CAnimNodeOverrideDefinition definition(m_skeleton.get(), input, branch);
    definition.m_nodeId = 0;
    definition.SetBalance(0.25f);
    // Leg is index 5 and Toe its child at 6, so the mask becomes 0.5 at these two places and stays
    // 0 elsewhere.
    definition.OverrideBoneHierarchy(m_skeleton.get(), String("Leg"), 0.5f);

    CAnimNodeDefinition::CSpawnContext context(m_skeleton.get(), 0, 2);
    auto* node = static_cast<CAnimNodeOverride*>(definition.SpawnNode(context));
    EXPECT_EQ(context.m_nodes[0], node);
    // Child 0 of an override node is the input and child 1 the override branch.
    EXPECT_EQ(context.m_nodes[1], node->GetChildren(1));
    EXPECT_EQ(node->GetChildren(0)->GetDefinition(), input);
    EXPECT_EQ(node->GetBalance(), 0.25f);
    // Balance and target balance start equal, so a fresh node does not drift towards another
    // balance.
    EXPECT_EQ(node->GetTargetBalance(), 0.25f);
    EXPECT_EQ(std::vector<float>(node->GetMask().begin(), node->GetMask().end()),
              (std::vector<float>{0, 0, 0, 0, 0, 0.5f, 0.5f}));

    // A context sized for fewer ids records nothing past its table.
    CAnimNodeDefinition::CSpawnContext small(m_skeleton.get(), 0, 1);
    definition.SpawnNode(small);
    EXPECT_EQ(small.m_nodes.Count(), 1u);
}

TEST_F(AnimNodeDefinitions, SerializeIdsFollowStructureNotOrder)
{
    // The id of a tree read from two scripts' definitions.
    struct SCase
    {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture. The fixture comes in as a
        // parameter, and the flag selects which of the two variants to build.
        CAnimNodeDefinition* (*make)(AnimNodeDefinitions&, bool second);
        bool equal;
    };
    const SCase cases[] = {
        {"a blend's children in another order",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         {
             // Both variants hold the same two clips. The ids agree because the children enter the
             // id in a way that does not depend on their order.
             auto* blend = new CAnimNodeBlendDefinition();
             blend->AddChild(t.Animation(second ? "data\\run" : "data\\walk"));
             blend->AddChild(t.Animation(second ? "data\\walk" : "data\\run"));
             return blend;
         },
         true},
        {"one resource at other fixed weights",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         { return t.Animation("data\\walk", second ? 0.5f : 1.0f); },
         false},
        {"one resource, other master weights",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         {
             CAnimNodeAnimationDefinition* animation = t.Animation("data\\walk");
             // Both variants use the same weight index and differ in one remap number, 5 against
             // 6. That alone has to change the id.
             animation->SetMasterWeightRemapped(2, 0, second ? 6 : 5, 10);
             return animation;
         },
         false},
        {"two resources",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         { return t.Animation(second ? "data\\run" : "data\\walk"); },
         false},
        {"overrides over other masks",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         {
             auto* definition = new CAnimNodeOverrideDefinition(t.m_skeleton.get(), t.Animation("data\\walk"),
                                                                t.Animation("data\\run"));
             // One bone at weight 1 in both variants, but at index 3 for Arm and 5 for Leg. The
             // position of a weight therefore has to count, as a plain sum of the mask would be
             // equal.
             definition->OverrideBone(t.m_skeleton.get(), String(second ? "Arm" : "Leg"), 1.0f);
             return definition;
         },
         false},
        {"overrides of the same content",
         [](AnimNodeDefinitions& t, bool) -> CAnimNodeDefinition*
         {
             auto* definition = new CAnimNodeOverrideDefinition(t.m_skeleton.get(), t.Animation("data\\walk"),
                                                                t.Animation("data\\run"));
             definition->OverrideBone(t.m_skeleton.get(), String("Arm"), 1.0f);
             return definition;
         },
         true},
        {"an override's input and override swapped",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         {
             // The ids come out equal here, so an id does not tell which clip is the input and
             // which the override. Code that compares ids cannot rely on it for that.
             return new CAnimNodeOverrideDefinition(t.m_skeleton.get(),
                                                    t.Animation(second ? "data\\run" : "data\\walk"),
                                                    t.Animation(second ? "data\\walk" : "data\\run"));
         },
         true},
        {"a select below a blend, its child's weight changed",
         [](AnimNodeDefinitions& t, bool second) -> CAnimNodeDefinition*
         {
             auto* select = new CAnimNodeSelectDefinition();
             // The change sits two levels below the root, so the ids have to be built from the
             // leaves upwards for the blend to notice it.
             select->AddChild(t.Animation("data\\walk", second ? 0.5f : 1.0f));
             auto* blend = new CAnimNodeBlendDefinition();
             blend->AddChild(select);
             return blend;
         },
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Owning the root is enough, since deleting it deletes the whole tree below.
        std::unique_ptr<CAnimNodeDefinition> first(c.make(*this, false));
        std::unique_ptr<CAnimNodeDefinition> second(c.make(*this, true));
        // The ids are valid after this call, so it has to run on both trees before they are
        // compared.
        first->RecursiveSerializeId();
        second->RecursiveSerializeId();
        // Compares the outcome with the flag, so an unwanted match fails the case as much as an
        // unwanted difference.
        EXPECT_EQ(first->m_serializeId == second->m_serializeId, c.equal);
    }
}

TEST_F(AnimNodeDefinitions, SerializeIdsStartFromTheClassTags)
{
    // Without resource only the weight settings enter an animation's id: the
    // tag XOR the fixed weight's bits (1.0f) XOR the remap word.
    m_recorder.m_messages.clear();
    CAnimNodeAnimationDefinition missing(String("data\\none"), m_skeleton.get(), false);
    missing.RecursiveSerializeId();
    // The remap word is 0 without a remap and drops out: 0x9abcdef1 XOR 0x3f800000 gives
    // 0xa53cdef1.
    EXPECT_EQ(missing.m_serializeId, 0x9abcdef1u ^ 0x3f800000u);
    CAnimNodeAnimationDefinition remapped(String("data\\none"), m_skeleton.get(), false);
    remapped.SetMasterWeightRemapped2(7, -1, 2, 3, 4);
    remapped.RecursiveSerializeId();
    // With a master weight its index 7 takes the place of the fixed weight's bits. The remap word
    // packs the four numbers from the lowest byte up: -1 as ff, then 02, 03 and 04, giving
    // 0x040302ff. The id is then 0x9ebfdc09.
    EXPECT_EQ(remapped.m_serializeId, 0x9abcdef1u ^ 7u ^ 0x040302ffu);

    // Saved states of earlier runs hold these: a blend over the animation
    // without resource; an override of it and a slot, masked on Arm's subtree.
    auto* child = new CAnimNodeAnimationDefinition(String("data\\none"), m_skeleton.get(), false);
    CAnimNodeBlendDefinition parent;
    parent.AddChild(child);
    parent.RecursiveSerializeId();
    // Written as a literal and not computed from the parts, so a change to a tag or to the way
    // children are mixed in shows up here instead of moving both sides together.
    EXPECT_EQ(parent.m_serializeId, 0x5724cc8fu);
    CAnimNodeOverrideDefinition masked(m_skeleton.get(),
                                       new CAnimNodeAnimationDefinition(String("data\\none"), m_skeleton.get(), false),
                                       new CAnimNodeAnimationSlotDefinition());
    // Sets Arm and Hand, indices 3 and 4, to 1, so the mask takes part in the pinned value too.
    masked.OverrideBoneHierarchy(m_skeleton.get(), String("Arm"), 1.0f);
    masked.RecursiveSerializeId();
    EXPECT_EQ(masked.m_serializeId, 0x086fb90cu);

    // A slot keeps its tag; an empty blend too.
    CAnimNodeAnimationSlotDefinition slot;
    slot.RecursiveSerializeId();
    EXPECT_EQ(slot.m_serializeId, 0x8b12d6adu);
    CAnimNodeBlendDefinition blend;
    blend.RecursiveSerializeId();
    EXPECT_EQ(blend.m_serializeId, 0xb1d341a6u);
    // Readers mix names in.
    blend.MixSerializeId(0xffu);
    // Mixing is an XOR into the present id, giving 0xb1d34159. It has to follow
    // RecursiveSerializeId, as it needs an id to work on, and mixing the same value twice would
    // cancel out.
    EXPECT_EQ(blend.m_serializeId, 0xb1d341a6u ^ 0xffu);
}

TEST_F(AnimNodeDefinitions, BoneMasksMatchNamesByPrefixAndSpanSubtrees)
{
    struct SCase
    {
        // Squirrel source of the table that ReadBonesOverride reads.
        const char* table;
        std::vector<float> mask; // root, Spine1, Spine, Arm, Hand, Leg, Toe
        // Compared with text and order exact. The two lookups word their warning differently: the
        // subtree one ends in an exclamation mark.
        std::vector<std::string> warnings;
    };
    // A name selects the first bone that begins with it: "Spine" sets index 1 and leaves 2 alone,
    // and an empty name matches root. Case matters, so "spine" is reported, yet the Arm after it
    // in the same list is still applied. A value may be a string, an array or a table, whose keys
    // play no part. In the combined case Leg gives 5 and 6, Arm 3 and 4, and OverrideBone adds
    // root without its subtree.
    const SCase cases[] = {
        {"{ OverrideBone = \"Spine\" }", {0, 1, 0, 0, 0, 0, 0}, {}},
        {"{ OverrideBone = \"\" }", {1, 0, 0, 0, 0, 0, 0}, {}},
        {"{ OverrideBone = [\"Hand\", \"Toe\"] }", {0, 0, 0, 0, 1, 0, 1}, {}},
        {"{ OverrideBoneHierarchy = \"Arm\" }", {0, 0, 0, 1, 1, 0, 0}, {}},
        {"{ OverrideBoneHierarchy = \"root\" }", {1, 1, 1, 1, 1, 1, 1}, {}},
        {"{ OverrideBoneHierarchy = { a = \"Leg\", b = \"Arm\" }, OverrideBone = \"root\" }",
         {1, 0, 0, 1, 1, 1, 1},
         {}},
        {"{ OverrideBone = [\"spine\", \"Arm\"] }",
         {0, 0, 0, 1, 0, 0, 0},
         {"Unable to find bone 'spine' in skeleton\n"}},
        {"{ OverrideBoneHierarchy = \"Tail\" }", {0, 0, 0, 0, 0, 0, 0}, {"Unable to find bone 'Tail' in skeleton!\n"}},
        {"{ Other = \"Arm\" }", {0, 0, 0, 0, 0, 0, 0}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        const CScriptObject table = Script(c.table);
        // Cleared after the script has run, so that the warnings compared below come from building
        // and reading the definition.
        m_recorder.m_messages.clear();
        CAnimNodeOverrideDefinition definition(m_skeleton.get());
        definition.ReadBonesOverride(table, m_skeleton.get());
        EXPECT_EQ(Mask(definition), c.mask);
        EXPECT_EQ(Logged(LOG_WARNING), c.warnings);
    }

    // Calls may set fractional masks; the index form spans the subtree.
    CAnimNodeOverrideDefinition definition(m_skeleton.get());
    // The cast picks the overload that takes an index. Index 2 is Spine itself, which the name
    // "Spine" would not reach, and its subtree covers 2, 3 and 4.
    definition.OverrideBoneHierarchy(m_skeleton.get(), short(2), 0.25f);
    // "Ha" finds Hand by prefix. The new weight replaces the 0.25 set before, so index 4 ends at
    // 0.5 and not at 0.75; the later call wins.
    definition.OverrideBone(m_skeleton.get(), String("Ha"), 0.5f);
    EXPECT_EQ(Mask(definition), (std::vector<float>{0, 0, 0.25f, 0.25f, 0.5f, 0, 0}));
    EXPECT_EQ(CAnimNodeOverrideDefinition::GetBoneIndex(m_skeleton.get(), String("Spine")), 1);
    // The bone has to begin with the searched name, not the other way round: "Spine1" does not
    // begin with "Spine12", so nothing is found and the result is -1.
    EXPECT_EQ(CAnimNodeOverrideDefinition::GetBoneIndex(m_skeleton.get(), String("Spine12")), -1);
}

TEST_F(AnimNodeDefinitions, PropertiesEventsAreCachedOnceUnderTheLowerCaseName)
{
    // Upper case and a forward slash on purpose: SetUp added the clip as "data\\walk", and both
    // the clip and the container still have to be found.
    AddFile("Data/Walk.nut", "return { Events = [ { time = 0.5, type = \"Step\" } ], Speed = 2 };");
    CAnimNodeAnimationDefinition first(String("Data/Walk"), m_skeleton.get(), true);
    EXPECT_TRUE(first.m_valid);
    ASSERT_TRUE(first.m_properties.IsTable());
    EXPECT_EQ(first.m_properties.GetInt("Speed"), 2);
    CAnimationEventsContainer* container = GAnimationEventsCache.FindContainer(String("data\\walk"));
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsShared());
    EXPECT_EQ(container->GetEvents().Count(), 1u);

    CAnimNodeAnimationDefinition second(String("Data/Walk"), m_skeleton.get(), false);
    // The same pointer as before: the second definition reuses the cached container instead of
    // replacing it.
    EXPECT_EQ(GAnimationEventsCache.FindContainer(String("data\\walk")), container);
    // A spawned leaf's handler finds it under the resource's path.
    m_skeleton->m_agentId = 2;
    // A table of zero slots is allowed; the spawned node is returned and simply not recorded.
    CAnimNodeDefinition::CSpawnContext context(m_skeleton.get(), 5, 0);
    auto* node = static_cast<CAnimNodeAnimation*>(second.SpawnNode(context));
    m_skeleton->m_agentId = -1;
    ASSERT_NE(node->GetEventsHandler(), nullptr);
    EXPECT_EQ(node->GetEventsHandler()->GetContainer(), container);
    // One report per definition. Reusing the cached events does not suppress the second one.
    ASSERT_EQ(m_host.m_precached.size(), 2u);
    EXPECT_TRUE(m_host.m_precached[0] == first.m_properties);
    EXPECT_TRUE(m_host.m_precached[1] == second.m_properties);
}

TEST_F(AnimNodeDefinitions, PropertiesScriptsThatAreMissingEmptyOrFailing)
{
    struct SCase
    {
        const char* what;
        const char* script; // null: no file
        bool properties;
        bool precached;
        const char* warning; // the last one; null: none
    };
    const SCase cases[] = {
        {"no script", nullptr, false, false, nullptr},
        {"no events", "return { Events = [] };", true, true, nullptr},
        {"failing", "return { Events = ", false, false, "Problem loading animation properties data\\walk!\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case sets up the script file anew, since a file from the case before would
        // otherwise still be found under the same name.
        if (c.script)
            AddFile("data\\walk.nut", c.script);
        else
            GFileSystem.RemoveVirtualFile(String("data\\walk.nut"));
        m_recorder.m_messages.clear();
        m_host.m_precached.clear();
        CAnimNodeAnimationDefinition definition(String("data\\walk"), m_skeleton.get(), true);
        // An empty event list still yields properties and a host call. A script that is absent or
        // does not compile yields neither.
        EXPECT_EQ(!definition.m_properties.IsNull(), c.properties);
        EXPECT_EQ(!m_host.m_precached.empty(), c.precached);
        // Just the last warning is compared, which leaves room for messages logged ahead of it
        // when a script fails.
        const std::vector<std::string> warnings = Logged(LOG_WARNING);
        if (c.warning)
            EXPECT_TRUE(!warnings.empty() && warnings.back() == c.warning);
        else
            EXPECT_TRUE(warnings.empty());
        // Holds for all three cases: an empty event list creates no container either, so users of
        // the cache have to expect null for a clip that does have properties.
        EXPECT_EQ(GAnimationEventsCache.FindContainer(String("data\\walk")), nullptr);

        // Properties alone give no events handler: only a skeleton's agent does.
        m_skeleton->m_agentId = 3;
        // The 12 comes back below as the handler's entity id, while the receiver id is the
        // skeleton's agent id, 3.
        CAnimNodeDefinition::CSpawnContext context(m_skeleton.get(), 12, 0);
        auto* node = static_cast<CAnimNodeAnimation*>(definition.SpawnNode(context));
        m_skeleton->m_agentId = -1;
        // With an agent set, the handler exists exactly when there are properties, so the check on
        // null below is needed for the other cases.
        ASSERT_EQ(node->GetEventsHandler() != nullptr, c.properties);
        if (node->GetEventsHandler())
        {
            EXPECT_EQ(node->GetEventsHandler()->GetReceiverId(), 3);
            EXPECT_EQ(node->GetEventsHandler()->GetEntityId(), 12u);
        }
        // The skeleton's agent id is back at -1 here. The same definition now spawns a leaf
        // without handler, even in the case that has properties.
        CAnimNodeDefinition::CSpawnContext noAgent(m_skeleton.get(), 12, 0);
        node = static_cast<CAnimNodeAnimation*>(definition.SpawnNode(noAgent));
        EXPECT_EQ(node->GetEventsHandler(), nullptr);
    }
}

TEST_F(AnimNodeDefinitions, MissingAndMismatchedAnimationsSpawnEmptyLeaves)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> warnings, errors;
    };
    // A file that is not there produces warnings, while a clip for another skeleton loads and is
    // then rejected with an error. Both end in the same warning about an empty node.
    const SCase cases[] = {
        {"data\\none",
         {"Unable to load 'data\\none'\n", "Unable to load animation data\\none!\n",
          "Empty animation node in 'data\\rig'!\n"},
         {}},
        {"data\\alien",
         {"Empty animation node in 'data\\rig'!\n"},
         {"Skeleton from animation 'data\\alien' does not match animated skeleton\n"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared before the constructor, because the lists cover the messages of both
        // construction and spawning.
        m_recorder.m_messages.clear();
        CAnimNodeAnimationDefinition definition(String(c.name), m_skeleton.get(), true);
        EXPECT_FALSE(definition.m_valid);
        CAnimNodeDefinition::CSpawnContext context(m_skeleton.get(), 0, 0);
        // Spawning still returns a node, with a null animation, so code that walks the tree has to
        // check the animation and not the node.
        auto* node = static_cast<CAnimNodeAnimation*>(definition.SpawnNode(context));
        EXPECT_EQ(node->GetAnimation(), nullptr);
        EXPECT_EQ(Logged(LOG_WARNING), c.warnings);
        EXPECT_EQ(Logged(LOG_ERROR), c.errors);
    }
}

TEST_F(AnimNodeDefinitions, OverrideBranchesNeverExtractMotion)
{
    // Both pointers are kept for the checks below but belong to the override definition, so they
    // are valid as long as it lives.
    CAnimNodeAnimationDefinition* input = Animation("data\\walk");
    CAnimNodeAnimationDefinition* branch = Animation("data\\run");
    // The blend puts the branch clip one level down, so the test also covers definitions nested
    // inside the override branch.
    auto* blend = new CAnimNodeBlendDefinition();
    blend->AddChild(branch);
    CAnimNodeOverrideDefinition definition(m_skeleton.get(), input, blend);
    // Switched off first, so that the later true on the input is known to come from the second
    // call and not from its initial state.
    definition.RecursiveEnableMotionExtraction(false);
    EXPECT_FALSE(input->m_motionExtraction);
    definition.RecursiveEnableMotionExtraction(true);
    EXPECT_TRUE(input->m_motionExtraction);
    // Enabling reaches the input alone; below the override branch the flag stays off even when the
    // whole tree is asked to extract motion.
    EXPECT_FALSE(branch->m_motionExtraction);
}

TEST_F(AnimNodeDefinitions, DefinitionsDeleteWhatTheyOwnOnce)
{
    // Declared outside the block, because the definitions write to it from their destructors at
    // the closing brace.
    int deleted = 0;
    {
        CAnimNodeSelectDefinition select;
        select.AddChild(new CCountedDefinition(deleted));
        select.AddChild(new CCountedDefinition(deleted));
        // A node that two states play stands twice among the children.
        select.AddChild(select.GetChildren()[1]);
        CAnimNodeOverrideDefinition definition(m_skeleton.get());
        auto* input = new CCountedDefinition(deleted);
        definition.SetInput(input);
        // Were the old input deleted without comparing pointers, the definition would be left
        // holding a freed object.
        definition.SetInput(input); // the same one again stays
        EXPECT_EQ(deleted, 0);
        // A different input replaces the old one, which is deleted at once and not at the end of
        // the block.
        definition.SetInput(new CCountedDefinition(deleted));
        EXPECT_EQ(deleted, 1);
        definition.SetOverride(new CCountedDefinition(deleted));
    }
    // One deletion came from the replaced input. The block's end adds the select's two children,
    // the second input and the override, 1 + 2 + 1 + 1 = 5; a double delete of the repeated child
    // would show as 6 or crash.
    EXPECT_EQ(deleted, 5);
}

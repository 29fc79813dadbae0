// Saved state of the inner nodes over trees spawned from definitions: blend
// and select children found again by serialize id after a reorder, a select
// saved mid-fade resuming it, own weights restored into fixed weights only,
// the override's arrays and balance, bytes a node does not read skipped at
// every level, the tree saved before the skeleton's chunk, and hostile bytes
// read only inside their chunks.
#include "core/base/MurmurHash.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationControl.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/engine/animation/BlendTreeControllerRecorder.h"
#include "tests/engine/animation/StateBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

using AnimationTest::RestoreState;
using AnimationTest::SavedState;
using AnimationTest::SLeafState;
using AnimationTest::Word;

namespace
{
const char* const OrderChange = "Deserialization: Animation Nodes order change detected.\n";

SLeafState StateOf(CAnimNode* node) { return AnimationTest::StateOf(*node->AsAnimationNode()); }

void SetState(CAnimNode* node, SLeafState state) { AnimationTest::SetState(*node->AsAnimationNode(), state); }

// The child of the node whose leaf plays that resource.
CAnimNode* ChildPlaying(CAnimNode* node, const char* name)
{
    for (int i = 0; i < node->GetChildrenCount(); ++i)
        if (node->GetChildren(i)->AsAnimationNode()->GetAnimationName() == String(name))
            return node->GetChildren(i);
    return nullptr;
}

// The skeleton "Rig" with the clips "data\\clip" (1 s) and "data\\chain"
// (1 s then 2 s); every tree is spawned into a skeleton of its own.
class AnimNodeState : public CAnimationFileTest
{
protected:
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        AddSkeletonFile("data\\rig");
        AddAnimationFile("data\\clip", Clips({1.0f}));
        AddAnimationFile("data\\chain", Clips({1.0f, 2.0f}));
        m_reference = std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig"));
    }
    void TearDown() override
    {
        m_skeletons.clear();
        m_definitions.clear();
        m_reference.reset();
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    CAnimNodeAnimationDefinition* Animation(const char* name)
    {
        return new CAnimNodeAnimationDefinition(String(name), m_reference.get(), true);
    }
    // A blend or select definition over those clips, kept until the test
    // ends, its serialize ids computed.
    template <class TDefinition = CAnimNodeBlendDefinition>
    TDefinition* Parent(std::initializer_list<const char*> clips)
    {
        auto* definition = new TDefinition();
        for (const char* clip : clips)
            definition->AddChild(Animation(clip));
        return Keep(definition);
    }
    template <class TDefinition>
    TDefinition* Keep(TDefinition* definition)
    {
        definition->RecursiveSerializeId();
        m_definitions.emplace_back(definition);
        return definition;
    }
    CAnimAnimatedSkeleton* NewSkeleton()
    {
        m_skeletons.push_back(std::make_unique<CAnimAnimatedSkeleton>(String("data\\rig")));
        return m_skeletons.back().get();
    }
    template <class TNode = CAnimNode>
    TNode* Spawn(const CAnimNodeDefinition& definition)
    {
        CAnimNodeDefinition::CSpawnContext context(NewSkeleton(), 0, 0);
        return static_cast<TNode*>(definition.SpawnNode(context));
    }
    int Warnings(const char* text) const
    {
        const std::vector<std::string> lines = Logged(LOG_WARNING);
        return int(std::count(lines.begin(), lines.end(), std::string(text)));
    }

    CBlendTreeControllerRecorder m_controller;
    std::unique_ptr<CAnimAnimatedSkeleton> m_reference; // the definitions' skeleton
    std::vector<std::unique_ptr<CAnimNodeDefinition>> m_definitions;
    std::vector<std::unique_ptr<CAnimAnimatedSkeleton>> m_skeletons; // go first
};
} // namespace

TEST_F(AnimNodeState, BlendChildrenFindTheirOwnChunksBySerializeId)
{
    struct SCase
    {
        const char* what;
        std::initializer_list<const char*> loaded;
        int orderChanges;
    };
    const SCase cases[] = {
        {"same order", {"data\\clip", "data\\chain"}, 0},
        {"children swapped", {"data\\chain", "data\\clip"}, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* saved = Spawn(*Parent({"data\\clip", "data\\chain"}));
        SetState(saved->GetChildren(0), {0.5f, 0.25f});
        SetState(saved->GetChildren(1), {2.0f, 0.75f});
        const std::vector<uint8_t> bytes = SavedState(*saved);

        auto* loaded = Spawn(*Parent(c.loaded));
        EXPECT_NE(loaded->CalculateChecksum(), saved->CalculateChecksum());
        m_recorder.m_messages.clear();
        EXPECT_EQ(RestoreState(*loaded, bytes), bytes.size());
        EXPECT_EQ(Warnings(OrderChange), c.orderChanges);
        EXPECT_EQ(Logged(LOG_WARNING).size(), size_t(c.orderChanges));
        EXPECT_EQ(StateOf(ChildPlaying(loaded, "data\\clip")), (SLeafState{0.5f, 0.25f}));
        EXPECT_EQ(StateOf(ChildPlaying(loaded, "data\\chain")), (SLeafState{2.0f, 0.75f}));
        // The blend's checksum does not see the order of its children.
        EXPECT_EQ(loaded->CalculateChecksum(), saved->CalculateChecksum());
    }
}

TEST_F(AnimNodeState, UnmatchedChildrenKeepTheirState)
{
    // A script's leaf has no definition: it is saved under id 0, which no
    // child matches, not even the same leaf read back.
    CAnimAnimatedSkeleton* skeleton = NewSkeleton();
    auto* scripted = new CAnimNodeBlend(skeleton);
    auto* leaf = new CAnimNodeAnimation(skeleton, String("data\\clip"), true);
    scripted->AddChild(leaf);
    SetState(leaf, {0.5f, 0.25f});
    const std::vector<uint8_t> bytes = SavedState(*scripted);
    // Blend chunk header and count, the wrapper's header, then the id.
    EXPECT_EQ(Word(bytes, 20), 0u);
    SetState(leaf, {3.0f, 0.5f});
    m_recorder.m_messages.clear();
    EXPECT_EQ(RestoreState(*scripted, bytes), bytes.size());
    EXPECT_EQ(StateOf(leaf), (SLeafState{3.0f, 0.5f}));
    EXPECT_EQ(Warnings(OrderChange), 1);

    // A child of another definition: the saved chunk is skipped.
    auto* saved = Spawn(*Parent({"data\\clip"}));
    SetState(saved->GetChildren(0), {0.5f, 0.25f});
    auto* loaded = Spawn(*Parent({"data\\chain"}));
    SetState(loaded->GetChildren(0), {1.5f, 0.5f});
    m_recorder.m_messages.clear();
    RestoreState(*loaded, SavedState(*saved));
    EXPECT_EQ(StateOf(loaded->GetChildren(0)), (SLeafState{1.5f, 0.5f}));
    EXPECT_EQ(Warnings(OrderChange), 1);
}

TEST_F(AnimNodeState, SelectSavedMidFadeResumesIt)
{
    auto entriesOf = [](const CAnimNodeSelect& select, unsigned index)
    {
        const CAnimNodeSelect::SEntry& e = select.GetEntry(index);
        return std::vector<float>{e.m_startWeight, e.m_targetWeight, e.m_currentWeight, e.m_blendProgress,
                                  e.m_blendRate};
    };
    struct SCase
    {
        const char* what;
        std::initializer_list<const char*> loaded;
        unsigned savedOf[2]; // the saved entry each loaded entry holds
        int orderChanges;
    };
    const SCase cases[] = {
        {"same order", {"data\\clip", "data\\chain"}, {0, 1}, 0},
        {"entries swapped", {"data\\chain", "data\\clip"}, {1, 0}, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* saved = Spawn<CAnimNodeSelect>(*Parent<CAnimNodeSelectDefinition>({"data\\clip", "data\\chain"}));
        saved->Switch(1, 1.0f);
        saved->Tick(0.25f);
        SetState(saved->GetChildren(1), {1.0f, 0.6f});
        const std::vector<uint8_t> bytes = SavedState(*saved);

        auto* loaded = Spawn<CAnimNodeSelect>(*Parent<CAnimNodeSelectDefinition>(c.loaded));
        m_recorder.m_messages.clear();
        EXPECT_EQ(RestoreState(*loaded, bytes), bytes.size());
        EXPECT_EQ(Warnings(OrderChange), c.orderChanges);
        for (unsigned i = 0; i < 2; ++i)
            EXPECT_EQ(entriesOf(*loaded, i), entriesOf(*saved, c.savedOf[i])) << i;
        EXPECT_EQ(loaded->GetCurrentChildIndex(), c.savedOf[1] == 1 ? 1u : 0u) << "the chain's entry";
        EXPECT_EQ(StateOf(ChildPlaying(loaded, "data\\chain")), (SLeafState{1.0f, 0.6f}));
        EXPECT_EQ(loaded->CalculateChecksum(), saved->CalculateChecksum());

        // The fade goes on from where it was, to its end.
        for (float dt : {0.25f, 1.0f})
        {
            saved->Tick(dt);
            loaded->Tick(dt);
            for (unsigned i = 0; i < 2; ++i)
                EXPECT_EQ(entriesOf(*loaded, i), entriesOf(*saved, c.savedOf[i])) << dt;
        }
        EXPECT_FLOAT_EQ(loaded->GetEntry(loaded->GetCurrentChildIndex()).m_currentWeight, 1.0f);
    }
}

TEST_F(AnimNodeState, SavedWeightsReachFixedWeightsOnly)
{
    struct SCase
    {
        const char* what;
        int savedIndex; // -1: fixed at savedWeight
        float savedWeight;
        int loadedIndex; // -1: fixed 0.75
        float writtenWeight;
        int index;
        float weight; // with master weights all 0.5
    };
    const SCase cases[] = {
        {"fixed into fixed", -1, 0.25f, -1, 0.25f, -1, 0.25f},
        {"master into master keeps the index", 3, 0.0f, 1, -1.0f, 1, 0.5f},
        {"master into fixed leaves the weight", 3, 0.0f, -1, -1.0f, -1, 0.75f},
        {"fixed into master keeps the index", -1, 0.25f, 1, 0.25f, 1, 0.5f},
        {"a negative fixed weight is not applied", -1, -0.5f, -1, -0.5f, -1, 0.75f},
    };
    CAnimAnimatedSkeleton* skeleton = NewSkeleton();
    skeleton->SetBlendTreeMasterWeightsCount(4);
    for (unsigned i = 0; i < 4; ++i)
        skeleton->SetBlendTreeMasterWeight(i, 0.5f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The skeleton owns its nodes.
        auto* saved = new CAnimNodeBlend(skeleton);
        if (c.savedIndex >= 0)
            saved->SetMasterWeight(unsigned(c.savedIndex));
        else
            saved->SetWeight(c.savedWeight);
        const std::vector<uint8_t> bytes = SavedState(*saved);
        // Blend header, count 0, base header: the weight, the checksum.
        ASSERT_EQ(bytes.size(), 28u);
        EXPECT_EQ(AnimationTest::Float(bytes, 20), c.writtenWeight);
        EXPECT_EQ(Word(bytes, 24), 0xb1d341a6u);

        auto* loaded = new CAnimNodeBlend(skeleton);
        if (c.loadedIndex >= 0)
            loaded->SetMasterWeight(unsigned(c.loadedIndex));
        else
            loaded->SetWeight(0.75f);
        RestoreState(*loaded, bytes);
        EXPECT_EQ(loaded->GetMasterWeightIndex(), c.index);
        EXPECT_EQ(loaded->GetWeight(), c.weight);
    }
}

TEST_F(AnimNodeState, OverrideRestoresItsArraysAndBalance)
{
    auto* definition =
        new CAnimNodeOverrideDefinition(m_reference.get(), Animation("data\\clip"), Animation("data\\chain"));
    definition->OverrideBone(m_reference.get(), String("spine"), 1.0f);
    Keep(definition);
    auto* saved = Spawn<CAnimNodeOverride>(*definition);
    saved->OverrideBone("root", 0.5f);
    saved->SetBalance(0.0f, 0.5f);
    saved->Tick(0.1f);
    const float boneWeights[] = {1.0f, 0.5f};
    float rootMotionScale = 0.0f;
    saved->UpdateRecursive(1.0f, boneWeights, &rootMotionScale);
    SetState(saved->GetChildren(0), {0.5f, 0.25f});
    SetState(saved->GetChildren(1), {2.0f, 0.75f});
    const std::vector<uint8_t> bytes = SavedState(*saved);

    auto* loaded = Spawn<CAnimNodeOverride>(*definition);
    EXPECT_NE(loaded->CalculateChecksum(), saved->CalculateChecksum());
    m_recorder.m_messages.clear();
    EXPECT_EQ(RestoreState(*loaded, bytes), bytes.size());
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    const TAnimArray<float>& mask = loaded->GetMask();
    EXPECT_EQ(std::vector<float>(mask.begin(), mask.end()), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(loaded->GetBalance(), 0.8f);
    EXPECT_EQ(loaded->GetTargetBalance(), 0.0f);
    EXPECT_EQ(StateOf(loaded->GetChildren(0)), (SLeafState{0.5f, 0.25f}));
    EXPECT_EQ(StateOf(loaded->GetChildren(1)), (SLeafState{2.0f, 0.75f}));
    // The bone weights and the rate are in the checksum.
    EXPECT_EQ(loaded->CalculateChecksum(), saved->CalculateChecksum());
    saved->Tick(0.1f);
    loaded->Tick(0.1f);
    EXPECT_EQ(loaded->GetBalance(), saved->GetBalance());

    // A missing input is saved as an empty chunk: the override's state still
    // reaches the override.
    CAnimAnimatedSkeleton* skeleton = NewSkeleton();
    auto* leaf = new CAnimNodeAnimation(skeleton, String("data\\clip"), true);
    auto* halfSaved = new CAnimNodeOverride(skeleton, nullptr, leaf);
    SetState(leaf, {0.5f, 0.25f});
    halfSaved->SetBalance(0.3f, 0.0f);
    const std::vector<uint8_t> half = SavedState(*halfSaved);
    halfSaved->SetBalance(1.0f, 0.0f);
    SetState(leaf, {1.0f, 0.0f});
    EXPECT_EQ(RestoreState(*halfSaved, half), half.size());
    EXPECT_EQ(StateOf(leaf), (SLeafState{0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(halfSaved->GetBalance(), 0.3f);
}

TEST_F(AnimNodeState, BytesANodeDoesNotReadAreSkipped)
{
    auto* definition = Parent({"data\\clip"});
    auto* blend = Spawn(*definition);
    BinarySerialization::CSerializationBuffer buffer(nullptr);
    buffer.PutChunk(); // the blend
    buffer.Put(1u);
    buffer.PutChunk(); // the child's wrapper
    buffer.Put(definition->GetChildren()[0]->m_serializeId);
    buffer.PutChunk(); // the leaf
    buffer.Put(0.5f);
    buffer.Put(0.25f);
    buffer.PutChunk(); // the leaf's base
    buffer.Put(0.5f);
    buffer.Put(0u);
    buffer.Put(77u); // past the base
    buffer.ClosePutChunk();
    buffer.Put(1.0f); // past the leaf
    buffer.Put(2.0f);
    buffer.ClosePutChunk();
    buffer.Put(99u); // past the wrapper
    buffer.ClosePutChunk();
    buffer.PutChunk(); // the blend's base
    buffer.Put(0.75f);
    buffer.Put(0u);
    buffer.ClosePutChunk();
    buffer.Put(5u); // past the blend
    buffer.Put(uint8_t(6));
    buffer.ClosePutChunk();
    buffer.Put(0xabcdu); // after it
    const std::vector<uint8_t> bytes = AnimationTest::BufferBytes(buffer);

    m_recorder.m_messages.clear();
    EXPECT_EQ(RestoreState(*blend, bytes), bytes.size() - 4);
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    EXPECT_EQ(StateOf(blend->GetChildren(0)), (SLeafState{0.5f, 0.25f}));
    EXPECT_EQ(blend->GetChildren(0)->GetWeight(), 0.5f);
    EXPECT_EQ(blend->GetWeight(), 0.75f);
}

TEST_F(AnimNodeState, SkeletonSavesItsTreeBeforeItsChunk)
{
    auto* definition = Parent({"data\\clip", "data\\chain"});
    auto saveInto = [&](CAnimAnimatedSkeleton*& skeleton)
    {
        skeleton = NewSkeleton();
        CAnimNodeDefinition::CSpawnContext context(skeleton, 0, 0);
        CAnimNode* tree = definition->SpawnNode(context);
        skeleton->SetBlendTreeController(m_controller.Controller());
        skeleton->SetBlendTreeMasterWeightsCount(1);
        skeleton->SetBlendTreeRoot(tree);
        return tree;
    };
    CAnimAnimatedSkeleton* saved = nullptr;
    CAnimNode* tree = saveInto(saved);
    SetState(tree->GetChildren(1), {2.0f, 0.75f});
    saved->SetBlendTreeMasterWeight(0, 0.4f);
    const std::vector<uint8_t> bytes = SavedState(*saved);
    const std::vector<uint8_t> treeBytes = SavedState(*saved->GetBlendTreeRoot());
    ASSERT_EQ(bytes.size(), treeBytes.size() + 24u);
    EXPECT_TRUE(std::equal(treeBytes.begin(), treeBytes.end(), bytes.begin()));
    EXPECT_EQ(Word(bytes, bytes.size() - 8), saved->GetBlendTreeRoot()->CalculateChecksum());
    EXPECT_EQ(saved->GetBlendTreeRoot()->CalculateChecksum(), tree->CalculateChecksum());

    CAnimAnimatedSkeleton* loaded = nullptr;
    CAnimNode* fresh = saveInto(loaded);
    EXPECT_EQ(RestoreState(*loaded, bytes), bytes.size());
    EXPECT_EQ(StateOf(fresh->GetChildren(1)), (SLeafState{2.0f, 0.75f}));
    EXPECT_EQ(loaded->GetBlendTreeMasterWeight(0), 0.4f);
    EXPECT_EQ(SavedState(*loaded), bytes);
}

TEST_F(AnimNodeState, HostileBytesAreReadInsideTheirChunks)
{
    // A select over a blend and an override, each over both clips.
    auto* top = new CAnimNodeSelectDefinition();
    auto* blend = new CAnimNodeBlendDefinition();
    blend->AddChild(Animation("data\\clip"));
    blend->AddChild(Animation("data\\chain"));
    top->AddChild(blend);
    top->AddChild(
        new CAnimNodeOverrideDefinition(m_reference.get(), Animation("data\\clip"), Animation("data\\chain")));
    Keep(top);
    auto* saved = Spawn<CAnimNodeSelect>(*top);
    saved->Switch(1, 0.5f);
    saved->Tick(0.1f);
    const std::vector<uint8_t> bytes = SavedState(*saved);
    const uint32_t untouched = Spawn(*top)->CalculateChecksum();

    // Cut anywhere: nothing is read past the end, and a cut inside the top
    // chunk leaves the whole tree as it was.
    for (size_t keep = 0; keep < bytes.size(); ++keep)
    {
        auto* loaded = Spawn(*top);
        m_recorder.m_messages.clear();
        EXPECT_EQ(RestoreState(*loaded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep))), 0u);
        EXPECT_EQ(loaded->CalculateChecksum(), untouched) << keep;
        EXPECT_EQ(Logged(LOG_WARNING).size(), 1u) << keep;
    }

    // Counts and lengths from a broken save: reading stays in the top chunk
    // and stops at the first chunk that is not there.
    struct SCase
    {
        const char* what;
        size_t at;
        uint32_t value;
        bool untouched; // the tree as it was
    };
    const SCase cases[] = {
        {"entry count past the entries", 8, 0xffffffffu, false},
        {"first entry longer than the select", 16, 0xfffffff0u, true},
        {"first entry shorter than its header", 16, 4u, true},
        {"first entry's marker broken", 12, 0x12345678u, true},
        {"first entry's id unknown", 20, 0x5eedu, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> broken = bytes;
        AnimationTest::PatchWord(broken, c.at, c.value);
        auto* loaded = Spawn(*top);
        m_recorder.m_messages.clear();
        EXPECT_EQ(RestoreState(*loaded, broken), bytes.size());
        EXPECT_EQ(loaded->CalculateChecksum() == untouched, c.untouched);
        // A handful of lines, not one per saved count.
        EXPECT_LE(Logged(LOG_WARNING).size(), 8u);
    }
}

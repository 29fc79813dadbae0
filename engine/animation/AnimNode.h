#pragma once
// The runtime nodes of an animated skeleton's tree. Leaves play animations
// (engine/animation/AnimNodeAnimation.h); the inner nodes here decide how
// much each leaf counts: a blend passes its weight to every child, a select
// cross-fades between its children, an override lays a second subtree over
// the first on a set of bones. The root is the skeleton's own top node.
//
// Every node registers itself with its skeleton when made; the skeleton owns
// and deletes all of them, and ticks select and override nodes every tick.
// Inner nodes never delete their children.
//
// Weight propagation: the skeleton calls the root's child with weight 1, a
// weight per bone and the root-motion scale; each node's computed weight is
// the incoming weight times its own (SAnimNodeWeight). A node that gets 0
// while its computed weight is 0 returns at once, so inactive subtrees are
// not visited; one that falls to 0 runs once more and deactivates its
// leaves. Propagation allocates nothing: per-bone arrays are sized when a
// node is made.
//
// Saved state (AnimNodeState.cpp): each node writes one chunk of its
// runtime values with its children's chunks and its base part nested
// inside, and computes a checksum of that state. Children of blends and
// selects are found again by their definitions' serialize ids, so a tree
// whose children were reordered still loads (logged as "Deserialization:
// Animation Nodes order change detected.\n", priority 4); a child without
// a definition is saved under id 0, which matches no child. Saved state is
// outside input: every read stays inside its chunk (a short read logs the
// buffer's warning and leaves that value), a chunk that is not there leaves
// its node as it is, and the bytes a node does not read are skipped.
//
// Failure: nothing throws; a bone name no bone has is logged and skipped;
// a select index past the entries is logged and ignored.
//
// Threads: no locks; a tree is used only by the thread of its skeleton.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/memory/Memory.h"
#include "engine/animation/AnimNodeWeight.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CAnimNodeAnimation;
class CAnimNodeDefinition;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

// The arrays of skeletons and nodes: memory group 35.
template <class T>
using TAnimArray = TDynArray<T, TaggedAllocator<MEMTAG_ANIMATION>>;

class CAnimNode
{
public:
    // Fixed weight 1.0, no definition. With tick the skeleton also ticks it.
    explicit CAnimNode(CAnimAnimatedSkeleton* skeleton, bool tick = false);
    // The weight settings copied from the definition.
    CAnimNode(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition, bool tick = false);
    virtual ~CAnimNode() = default;
    CAnimNode(const CAnimNode&) = delete;
    CAnimNode& operator=(const CAnimNode&) = delete;

    virtual void Tick(float dt);
    // Computed weight := 0.
    virtual void OnDeactivation();
    virtual void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale);
    virtual int GetChildrenCount();
    // Null out of range.
    virtual CAnimNode* GetChildren(int index);
    virtual String GetDescription();
    virtual String GetName() const;
    virtual void RecursiveOverrideSpeed(float speed);
    virtual void SetProgress(float seconds);
    virtual float GetProgress() const;
    virtual void SetProgressNormalized(float fraction);
    virtual float GetProgressNormalized() const;
    // RecursiveOverrideSpeed with the same speed.
    virtual void SetSpeed(float speed);
    virtual float GetSpeed() const;
    // A float the system never reads (debug UIs write through it).
    virtual float* Debug_GetSpeedPointer();
    virtual CAnimNodeAnimation* AsAnimationNode();
    // --- Saved state ---
    // The base: checksum 0; its chunk holds the fixed weight (-1 for a
    // master weight) and the node's checksum. Reading applies a saved weight
    // of 0 or more to a fixed weight only, so master-weighted nodes keep
    // their index; the checksum is not compared.
    virtual uint32_t CalculateChecksum() const;
    virtual void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    virtual void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);

    // --- Own weight ---
    void SetWeight(float weight) { m_weight.SetWeight(weight); }
    void SetMasterWeight(unsigned index) { m_weight.SetMasterWeight(index); }
    void SetMasterWeightRemapped(unsigned index, float p1, float p2, float p3)
    {
        m_weight.SetMasterWeightRemapped(index, p1, p2, p3);
    }
    void SetMasterWeightRemapped2(unsigned index, float p1, float p2, float p3, float p4)
    {
        m_weight.SetMasterWeightRemapped2(index, p1, p2, p3, p4);
    }
    int GetMasterWeightIndex() const { return m_weight.GetMasterWeightIndex(); }
    float GetWeight() const;
    float GetComputedWeight() const { return m_computedWeight; }

    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }
    const CAnimNodeDefinition* GetDefinition() const { return m_definition; }
    const SAnimNodeWeight& GetWeightSettings() const { return m_weight; }

protected:
    float m_computedWeight = 0.0f;
    CAnimAnimatedSkeleton* m_skeleton;
    const CAnimNodeDefinition* m_definition = nullptr;
    SAnimNodeWeight m_weight;

    // The float Debug_GetSpeedPointer hands out when a node has none.
    static float s_debugSpeedDummy;
};

// The top of a skeleton's tree: one child and a weight per bone (all 1.0
// before each propagation). Made by the skeleton.
class CAnimNodeRoot : public CAnimNode
{
public:
    explicit CAnimNodeRoot(CAnimAnimatedSkeleton* skeleton);

    int GetChildrenCount() override { return 1; }
    CAnimNode* GetChildren(int index) override { return index == 0 ? m_child : nullptr; }
    String GetDescription() override { return String("Blend tree root"); }
    String GetName() const override { return String("Root"); }
    void RecursiveOverrideSpeed(float speed) override;
    uint32_t CalculateChecksum() const override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    CAnimNode* GetChild() const { return m_child; }
    void SetChild(CAnimNode* child) { m_child = child; }
    TAnimArray<float>& GetBoneWeights() { return m_boneWeights; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    CAnimNode* m_child = nullptr;
    TAnimArray<float> m_boneWeights; // by bone of the kit skeleton
    bool m_active = false;
};

// Every child at the blend's computed weight.
class CAnimNodeBlend : public CAnimNode
{
public:
    explicit CAnimNodeBlend(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition = nullptr);

    void OnDeactivation() override;
    void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale) override;
    int GetChildrenCount() override { return int(m_children.Count()); }
    CAnimNode* GetChildren(int index) override;
    String GetDescription() override;
    String GetName() const override { return String("Blend"); }
    void RecursiveOverrideSpeed(float speed) override;
    void SetProgress(float seconds) override;
    float GetProgress() const override;
    void SetProgressNormalized(float fraction) override;
    float GetProgressNormalized() const override;
    void SetSpeed(float speed) override;
    float GetSpeed() const override;
    CAnimNodeAnimation* AsAnimationNode() override;
    uint32_t CalculateChecksum() const override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    void AddChild(CAnimNode* child);

private:
    TAnimArray<CAnimNode*> m_children;
};

// Children with cross-faded weights (smoothstep fades); one current child
// that progress and speed calls reach.
class CAnimNodeSelect : public CAnimNode
{
public:
    struct SEntry
    {
        float m_startWeight = 0.0f;
        float m_targetWeight = 0.0f;
        float m_currentWeight = 0.0f;
        float m_blendProgress = 1.0f; // exactly 1: settled
        float m_blendRate = 0.0f;     // per second
        CAnimNode* m_child = nullptr;
    };

    explicit CAnimNodeSelect(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition = nullptr);

    void Tick(float dt) override;
    void OnDeactivation() override;
    void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale) override;
    int GetChildrenCount() override { return int(m_entries.Count()); }
    CAnimNode* GetChildren(int index) override;
    String GetDescription() override;
    String GetName() const override { return String("Select"); }
    void RecursiveOverrideSpeed(float speed) override;
    void SetProgress(float seconds) override;
    float GetProgress() const override;
    void SetProgressNormalized(float fraction) override;
    float GetProgressNormalized() const override;
    void SetSpeed(float speed) override;
    float GetSpeed() const override;
    CAnimNodeAnimation* AsAnimationNode() override;
    uint32_t CalculateChecksum() const override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    // The new entry's index; it starts at weight 0, settled.
    unsigned AddChild(CAnimNode* child);
    // Fades one entry to the target over time seconds (at once for 0).
    void BlendNodeWeight(unsigned index, float target, float time);
    // Makes index current and fades every entry toward it (at once for a
    // time of 0 or less); an index past the entries fades every entry out.
    // The index.
    unsigned Switch(unsigned index, float time);

    unsigned GetCurrentChildIndex() const { return m_currentChild; }
    const SEntry& GetEntry(unsigned index) const { return m_entries[index]; }
    // For spawning and restoring: the entries and the current index as they
    // stand.
    TAnimArray<SEntry>& AccessEntries() { return m_entries; }
    void SetCurrentChildIndex(unsigned index) { m_currentChild = index; }

private:
    // The current child; null when the index is past the entries.
    CAnimNode* Current() const;

    TAnimArray<SEntry> m_entries;
    unsigned m_currentChild = 0;
};

// An input subtree and an override subtree mixed per bone: the override
// gets mask × balance of each bone's weight, the input the rest.
class CAnimNodeOverride : public CAnimNode
{
public:
    // Mask all 0, balance and target 1.0, rate 0.
    CAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, CAnimNode* input, CAnimNode* override);
    // Mask copied from the definition (one value per bone; missing ones 0),
    // balance and target both balance, rate 0.
    CAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, const CAnimNodeDefinition* definition, CAnimNode* input,
                      CAnimNode* override, const float* mask, unsigned maskCount, float balance);

    void Tick(float dt) override;
    void OnDeactivation() override;
    void UpdateRecursive(float weight, const float* boneWeights, float* rootMotionScale) override;
    int GetChildrenCount() override { return 2; }
    CAnimNode* GetChildren(int index) override { return index == 0 ? m_input : m_override; }
    String GetDescription() override;
    String GetName() const override { return String("Override"); }
    void RecursiveOverrideSpeed(float speed) override;
    uint32_t CalculateChecksum() const override;
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    void SetInput(CAnimNode* input) { m_input = input; }
    // Moves toward target over time seconds; 0 jumps at once.
    void SetBalance(float target, float time);
    float GetBalance() const { return m_balance; }
    float GetTargetBalance() const { return m_targetBalance; }
    // The mask of the first bone whose name begins with boneName (that bone
    // only).
    void OverrideBone(const char* boneName, float weight);
    const TAnimArray<float>& GetMask() const { return m_mask; }

private:
    void SizeBoneArrays();

    CAnimNode* m_input;
    CAnimNode* m_override;
    TAnimArray<float> m_mask; // by bone, 0 to 1
    TAnimArray<float> m_inputBoneWeights;
    TAnimArray<float> m_overrideBoneWeights;
    float m_targetBalance = 1.0f;
    float m_balance = 1.0f;
    float m_balanceRate = 0.0f; // per second
};

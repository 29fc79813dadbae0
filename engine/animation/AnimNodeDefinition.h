#pragma once
// The shared definitions a skeleton's runtime node tree is spawned from. A
// blend tree's definitions are read once per kind of actor and kept; every
// actor spawns its own nodes from them (SpawnNode). A definition holds what
// does not change between actors: the node kind and children, the own
// weight settings (fixed or master weight, remap points converted as the
// nodes convert them), animation resources with their playback settings and
// properties, override masks. Its node id (-1: none) names the slot of the
// spawn context's node table that receives the spawned node; its serialize
// id starts as the class tag and, once RecursiveSerializeId has run on the
// top definition, is a hash of the subtree's structure that saved node state
// recognises its nodes by. A blend's or select's children are mixed in
// without regard to their order: equal children in another order give the
// same id.
//
// Ownership: blend, select and override definitions own their child
// definitions and delete them with themselves; an animation definition holds
// one reference on its resource. Spawned nodes point to their definition,
// which must outlive them.
//
// Failure: nothing throws. An animation whose resource is missing ("Unable to
// load animation %s!\n", priority 4), holds no loaded animation or binding,
// or was made for another skeleton ("Skeleton from animation '%s' does not
// match animated skeleton\n", priority 8) makes an invalid definition, whose
// node plays nothing. A properties script that fails to run is logged
// ("Problem loading animation properties %s!\n", priority 4) and leaves the
// properties null. Bone names that no bone begins with are logged ("Unable
// to find bone '%s' in skeleton\n" or "...skeleton!\n", priority 4) and
// skipped.
//
// Threads: built and spawned on the main thread, no locks; only read once
// the serialize ids are computed.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "engine/animation/AnimNodeWeight.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CAnimNode;
class CHavokRes;

class CAnimNodeDefinition
{
public:
    // What one spawn of a tree fills: the node of every definition that has a
    // node id, by id.
    class CSpawnContext
    {
    public:
        // nodeCount null entries.
        CSpawnContext(CAnimAnimatedSkeleton* skeleton, unsigned entityId, int nodeCount);

        CAnimAnimatedSkeleton* m_skeleton;
        TDynArray<CAnimNode*> m_nodes;
        unsigned m_entityId; // handed to the animation events handlers
    };

    explicit CAnimNodeDefinition(uint32_t tag)
        : m_serializeId(tag)
    {
    }
    virtual ~CAnimNodeDefinition() = default;
    CAnimNodeDefinition(const CAnimNodeDefinition&) = delete;
    CAnimNodeDefinition& operator=(const CAnimNodeDefinition&) = delete;

    virtual void RecursiveEnableMotionExtraction(bool) {}
    // Mixes the subtree's content into the serialize ids, children first.
    virtual void RecursiveSerializeId() {}

    // The new node (registered with the context's skeleton, which owns it),
    // stored in the context's table when the node id is not -1.
    CAnimNode* SpawnNode(CSpawnContext& context) const;

    // --- Own weight, as the nodes' operations of the same names ---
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

    // serialize id := serialize id XOR bits (readers mix names in).
    void MixSerializeId(uint32_t bits) { m_serializeId ^= bits; }

    int m_nodeId = -1; // slot in the spawn context's table, -1: none
    uint32_t m_serializeId;
    SAnimNodeWeight m_weight;

protected:
    // A node of the definition's kind, its children spawned (SpawnNode) and
    // added.
    virtual CAnimNode* SpawnNodeInternal(CSpawnContext& context) const = 0;
};

// A resource's share of its animation definitions' serialize ids and of its
// leaves' checksums: the MurmurHash2 of its path text (seed 0xa2c4fe78),
// rotated left by 10.
uint32_t AnimationResourceIdentity(const CHavokRes& resource);

// A leaf playing one animation resource.
class CAnimNodeAnimationDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x9abcdef1u;

    // The animation resource of that name (GHavokRes), checked against the
    // skeleton's kit skeleton; then the properties script "<name>.nut" (a
    // full path) when it exists, whose "Events" are cached under the name in
    // lower case with '\' for '/'.
    CAnimNodeAnimationDefinition(const String& name, CAnimAnimatedSkeleton* skeleton, bool loop);
    // Releases the resource.
    ~CAnimNodeAnimationDefinition() override;

    void RecursiveEnableMotionExtraction(bool enable) override { m_motionExtraction = enable; }
    // Resource path, fixed weight or index and remap points.
    void RecursiveSerializeId() override;

    CHavokRes* m_resource = nullptr; // one reference held
    bool m_loop;
    bool m_floatTracks = false;
    bool m_motionExtraction = true;
    bool m_reportFinish = true;
    CScriptObject m_properties; // null: no properties script
    float m_initialSpeed;       // 1.0 when looping, else 0.0
    float m_speedScale = 1.0f;
    bool m_valid = true;

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override;
};

// A leaf whose animation is loaded at run time; its id stays its tag.
class CAnimNodeAnimationSlotDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x8b12d6adu;

    explicit CAnimNodeAnimationSlotDefinition(uint32_t tag = Tag)
        : CAnimNodeDefinition(tag)
    {
    }

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override;
};

// Children all at the blend's weight.
class CAnimNodeBlendDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0xb1d341a6u;

    CAnimNodeBlendDefinition()
        : CAnimNodeDefinition(Tag)
    {
    }
    // Deletes every child.
    ~CAnimNodeBlendDefinition() override;

    void RecursiveEnableMotionExtraction(bool enable) override;
    // Children first, then each child's id rotated by 11 (any order).
    void RecursiveSerializeId() override;

    // Takes ownership of the child.
    void AddChild(CAnimNodeDefinition* child) { m_children.PushBack(child); }
    const TDynArray<CAnimNodeDefinition*>& GetChildren() const { return m_children; }
    // The owned children, for readers that rearrange them.
    TDynArray<CAnimNodeDefinition*>& AccessChildren() { return m_children; }

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override;

    TDynArray<CAnimNodeDefinition*> m_children; // owned
};

// Children cross-faded by the select node; spawned settled on the default
// child.
class CAnimNodeSelectDefinition : public CAnimNodeBlendDefinition
{
public:
    unsigned GetDefaultChild() const { return m_defaultChild; }
    void SetDefaultChild(unsigned index) { m_defaultChild = index; }

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override;

private:
    unsigned m_defaultChild = 0;
};

// An input subtree and an override subtree mixed per bone by a mask (one
// entry per bone of the skeleton given at construction) and a balance.
class CAnimNodeOverrideDefinition : public CAnimNodeDefinition
{
public:
    static constexpr uint32_t Tag = 0x1529e8a3u;
    // The seed a mask is hashed with, in the serialize id and in the
    // override node's checksum.
    static constexpr uint32_t MaskSeed = 0xb5a2fab3u;

    // No inputs yet; mask all 0, balance 1.0.
    explicit CAnimNodeOverrideDefinition(CAnimAnimatedSkeleton* skeleton);
    // Takes ownership of both.
    CAnimNodeOverrideDefinition(CAnimAnimatedSkeleton* skeleton, CAnimNodeDefinition* input,
                                CAnimNodeDefinition* override);
    // Deletes the input and the override.
    ~CAnimNodeOverrideDefinition() override;

    // Input as asked, false to the override (an override branch extracts no
    // motion).
    void RecursiveEnableMotionExtraction(bool enable) override;
    // Input, override, then a fresh id from both and the mask.
    void RecursiveSerializeId() override;

    // Delete the definition held so far and keep the new one.
    void SetInput(CAnimNodeDefinition* input);
    void SetOverride(CAnimNodeDefinition* override);
    CAnimNodeDefinition* GetInput() const { return m_input; }
    CAnimNodeDefinition* GetOverride() const { return m_override; }

    // The first bone of the kit skeleton whose name begins with name
    // (case-sensitive; an empty name gives bone 0); -1 when none.
    static int GetBoneIndex(const CAnimAnimatedSkeleton* skeleton, const String& name);
    // That bone's mask := weight.
    void OverrideBone(CAnimAnimatedSkeleton* skeleton, const String& name, float weight);
    // The mask of that bone and of every bone below it := weight.
    void OverrideBoneHierarchy(CAnimAnimatedSkeleton* skeleton, const String& name, float weight);
    void OverrideBoneHierarchy(CAnimAnimatedSkeleton* skeleton, short bone, float weight);
    // "OverrideBoneHierarchy" then "OverrideBone" of the table (a name or a
    // collection of names each), masks 1.0.
    void ReadBonesOverride(const CScriptObject& table, CAnimAnimatedSkeleton* skeleton);

    const TDynArray<float>& GetMask() const { return m_mask; }
    float GetBalance() const { return m_balance; }
    void SetBalance(float balance) { m_balance = balance; }

protected:
    CAnimNode* SpawnNodeInternal(CSpawnContext& context) const override;

private:
    CAnimNodeDefinition* m_input = nullptr;    // owned
    CAnimNodeDefinition* m_override = nullptr; // owned
    TDynArray<float> m_mask;                   // by bone, 0 to 1
    float m_balance = 1.0f;
};

// The node definitions: animation resources and their properties, override
// masks, spawning and the serialize ids.
#include "engine/animation/AnimNodeDefinition.h"

#include "core/base/MurmurHash.h"
#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/AnimationHost.h"
#include "engine/animation/AnimationProperties.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitSkeletonParents.h"

#include <bit>
#include <cstring>
#include <string>

namespace
{
// Both constants go into serialize ids, so changing one gives the same tree a different id.
constexpr uint32_t ResourceSeed = 0xa2c4fe78u;
constexpr uint32_t OverrideTag = 0xa8b1d1bdu;

// The events cache's key of an animation: lower case, '\' for '/'.
String EventsKey(const String& name)
{
    // "Anims/Walk.HKX" becomes "anims\walk.hkx". Only the letters A to Z are lowered, so the key
    // does not depend on the locale.
    std::string key(name.c_str());
    for (char& c : key)
        c = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return String(key.c_str());
}

// Each name of the value (one name or a collection of names).
template <class TApply>
void ForEachBoneName(const CScriptObject& value, TApply apply)
{
    if (value.IsNull())
        return;
    if (value.IsString())
    {
        apply(String(value.GetString()));
        return;
    }
    // Entries that are not strings are passed over: from "a", 3 and "b" the function gets "a" and
    // "b".
    CScriptObjectIteration names(value);
    while (names.Next())
        if (names.m_value.IsString())
            apply(String(names.m_value.GetString()));
}
} // namespace

// --- CAnimNodeDefinition ---

CAnimNodeDefinition::CSpawnContext::CSpawnContext(CAnimAnimatedSkeleton* skeleton, unsigned entityId, int nodeCount)
    : m_skeleton(skeleton)
    , m_entityId(entityId)
{
    // A negative count becomes 0; cast directly it would turn into a huge unsigned size.
    m_nodes.Resize(nodeCount > 0 ? uint32_t(nodeCount) : 0);
}

// Parents spawn their children through this call and not through SpawnNodeInternal, so each
// numbered node lands in the table. A definition that stands twice in a child list spawns two
// nodes, and the table keeps the later one.
CAnimNode* CAnimNodeDefinition::SpawnNode(CSpawnContext& context) const
{
    CAnimNode* node = SpawnNodeInternal(context);
    // An id past the table (a context sized for another tree) records nothing.
    if (m_nodeId >= 0 && uint32_t(m_nodeId) < context.m_nodes.Count())
        context.m_nodes[uint32_t(m_nodeId)] = node;
    return node;
}

// --- CAnimNodeAnimationDefinition ---

CAnimNodeAnimationDefinition::CAnimNodeAnimationDefinition(const String& name, CAnimAnimatedSkeleton* skeleton,
                                                           bool loop)
    : CAnimNodeDefinition(Tag)
    , m_loop(loop)
    , m_initialSpeed(loop ? 1.0f : 0.0f)
{
    // The reference from GetRes is held until the destructor, even if the checks below fail. A
    // non-looping definition has an initial speed of 0, so its leaf stands still until SetSpeed is
    // called; an override passes it by.
    m_resource = GHavokRes.GetRes(name, 0);
    if (!m_resource)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to load animation %s!\n", name.c_str());
        m_valid = false;
    }
    else if (!m_resource->GetAnimationContainer() || m_resource->GetHavokBindingNum() == 0)
    {
        // A control is built over a binding of the resource, so one without bindings cannot be
        // played. The flag makes the leaf's constructor stop before SetupControl.
        m_valid = false;
    }
    else if (!skeleton || !skeleton->IsAnimationOfSkeleton(m_resource))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Skeleton from animation '%s' does not match animated skeleton\n",
                          m_resource->GetPath().AsString().c_str());
        m_valid = false;
    }

    // Runs for an invalid animation too, as its properties are looked up by name and not through
    // the resource.
    if (!RunAnimationProperties(name, m_properties))
        return;
    const CScriptObject events = m_properties.GetSubElement("Events");
    if (events.GetSize() > 0)
    {
        const String key = EventsKey(name);
        // The container is shared by key: the first definition of an animation fills it, and later
        // ones, also those with other case or slashes in the name, find it there.
        if (!GAnimationEventsCache.FindContainer(key))
        {
            auto* container = new CAnimationEventsContainer(true);
            container->Initialize(events);
            GAnimationEventsCache.AddContainer(key, container);
        }
    }
    AnimationHost().PrecacheAnimEvent(m_properties);
}

uint32_t AnimationResourceIdentity(const CHavokRes& resource)
{
    const String path = resource.GetPath().AsString();
    return std::rotl(MurmurHash2(path.c_str(), uint32_t(path.Length()), ResourceSeed), 10);
}

CAnimNodeAnimationDefinition::~CAnimNodeAnimationDefinition()
{
    if (m_resource)
        m_resource->RemoveRef(0);
}

// XORs into the id already present, so a second run on the same definition takes the same terms
// out again.
void CAnimNodeAnimationDefinition::RecursiveSerializeId()
{
    if (m_resource)
        m_serializeId ^= AnimationResourceIdentity(*m_resource);
    // Packs four bytes, the first lowest: 1, 2, 3, 4 give 0x04030201. The cast to uint8_t stops a
    // negative entry from filling the higher bytes with ones, so -1 adds just 0xFF in its place.
    const uint32_t remap = uint32_t(uint8_t(m_weight.m_remap[0])) | uint32_t(uint8_t(m_weight.m_remap[1])) << 8 |
                           uint32_t(uint8_t(m_weight.m_remap[2])) << 16 | uint32_t(uint8_t(m_weight.m_remap[3])) << 24;
    m_serializeId ^= m_weight.m_weightOrIndex ^ remap;
}

CAnimNode* CAnimNodeAnimationDefinition::SpawnNodeInternal(CSpawnContext& context) const
{
    CAnimAnimatedSkeleton* skeleton = context.m_skeleton;
    auto* node = new CAnimNodeAnimation(*this, skeleton);
    // Without a resource there is no time line for events to follow.
    if (!m_properties.IsNull() && m_resource && skeleton->m_agentId != -1)
    {
        // Has to come before GetEventsHandler, which returns null until a handler is made, and
        // after the leaf's constructor, which makes the control that gives the length.
        node->CreateEventsHandler(skeleton->m_agentId, context.m_entityId);
        node->GetEventsHandler()->AssignContainer(m_resource->GetPath().AsString(), m_properties);
    }
    return node;
}

// --- CAnimNodeAnimationSlotDefinition ---

CAnimNode* CAnimNodeAnimationSlotDefinition::SpawnNodeInternal(CSpawnContext& context) const
{
    return new CAnimNodeAnimationSlot(*this, context.m_skeleton);
}

// --- CAnimNodeBlendDefinition and CAnimNodeSelectDefinition ---

// A state machine adds a state's node once per state, so one child may stand
// several times in the list: each is deleted once, at its first place.
CAnimNodeBlendDefinition::~CAnimNodeBlendDefinition()
{
    // For the list A, B, A this deletes A and B and skips the third place. Only pointers are
    // compared, so an already deleted child is not read.
    for (uint32_t i = 0; i < m_children.Count(); ++i)
    {
        bool earlier = false;
        for (uint32_t j = 0; j < i && !earlier; ++j)
            earlier = m_children[j] == m_children[i];
        if (!earlier)
            delete m_children[i];
    }
}

void CAnimNodeBlendDefinition::RecursiveEnableMotionExtraction(bool enable)
{
    for (CAnimNodeDefinition* child : m_children)
        child->RecursiveEnableMotionExtraction(enable);
}

void CAnimNodeBlendDefinition::RecursiveSerializeId()
{
    // The children's ids must be complete before they are mixed in below, hence two loops.
    for (CAnimNodeDefinition* child : m_children)
        child->RecursiveSerializeId();
    // XOR does not care for the order of the children.
    for (const CAnimNodeDefinition* child : m_children)
        m_serializeId ^= std::rotl(child->m_serializeId, 11);
}

CAnimNode* CAnimNodeBlendDefinition::SpawnNodeInternal(CSpawnContext& context) const
{
    auto* node = new CAnimNodeBlend(context.m_skeleton, this);
    for (const CAnimNodeDefinition* child : m_children)
        node->AddChild(child->SpawnNode(context));
    return node;
}

CAnimNode* CAnimNodeSelectDefinition::SpawnNodeInternal(CSpawnContext& context) const
{
    auto* node = new CAnimNodeSelect(context.m_skeleton, this);
    node->AccessEntries().Reserve(m_children.Count());
    for (const CAnimNodeDefinition* child : m_children)
        node->AddChild(child->SpawnNode(context));
    uint32_t index = 0;
    for (CAnimNodeSelect::SEntry& entry : node->AccessEntries())
    {
        // With default child 1 of three, the weights are 0, 1 and 0. Start, target and current
        // weight are equal and the progress is 1, so no blend is under way after spawning.
        const float weight = index++ == m_defaultChild ? 1.0f : 0.0f;
        entry.m_startWeight = entry.m_targetWeight = entry.m_currentWeight = weight;
        entry.m_blendRate = 0.0f;
        entry.m_blendProgress = 1.0f;
    }
    node->SetCurrentChildIndex(m_defaultChild);
    return node;
}

// --- CAnimNodeOverrideDefinition ---

CAnimNodeOverrideDefinition::CAnimNodeOverrideDefinition(CAnimAnimatedSkeleton* skeleton)
    : CAnimNodeDefinition(Tag)
{
    const int bones = skeleton ? skeleton->GetBoneCount() : 0;
    m_mask.Resize(uint32_t(bones));
}

CAnimNodeOverrideDefinition::CAnimNodeOverrideDefinition(CAnimAnimatedSkeleton* skeleton, CAnimNodeDefinition* input,
                                                         CAnimNodeDefinition* override)
    : CAnimNodeOverrideDefinition(skeleton)
{
    m_input = input;
    m_override = override;
}

// Owns both trees, so input and override must not be the same definition, or it would be deleted
// twice.
CAnimNodeOverrideDefinition::~CAnimNodeOverrideDefinition()
{
    delete m_input;
    delete m_override;
}

void CAnimNodeOverrideDefinition::SetInput(CAnimNodeDefinition* input)
{
    // Setting the same tree again must not go on, as the delete below would destroy the very tree
    // being set.
    if (input == m_input)
        return;
    delete m_input;
    m_input = input;
}

void CAnimNodeOverrideDefinition::SetOverride(CAnimNodeDefinition* override)
{
    if (override == m_override)
        return;
    delete m_override;
    m_override = override;
}

void CAnimNodeOverrideDefinition::RecursiveEnableMotionExtraction(bool enable)
{
    if (m_input)
        m_input->RecursiveEnableMotionExtraction(enable);
    // Motion is taken from the input side alone: the override gets false even when enable is true.
    if (m_override)
        m_override->RecursiveEnableMotionExtraction(false);
}

void CAnimNodeOverrideDefinition::RecursiveSerializeId()
{
    // Built in a local and assigned at the end, so this node's earlier id does not enter the
    // result.
    uint32_t id = OverrideTag;
    if (m_input)
    {
        m_input->RecursiveSerializeId();
        id ^= std::rotl(m_input->m_serializeId, 13);
    }
    if (m_override)
    {
        m_override->RecursiveSerializeId();
        id ^= std::rotl(m_override->m_serializeId, 13);
    }
    // The hash covers the raw bytes of the mask, 240 for 60 bones, so a change to a single bone's
    // weight enters the id.
    const uint32_t maskBytes = m_mask.Count() * uint32_t(sizeof(float));
    m_serializeId = id ^ std::rotl(MurmurHash2(m_mask.Data(), maskBytes, MaskSeed), 13);
}

CAnimNode* CAnimNodeOverrideDefinition::SpawnNodeInternal(CSpawnContext& context) const
{
    CAnimNode* input = m_input ? m_input->SpawnNode(context) : nullptr;
    CAnimNode* override = m_override ? m_override->SpawnNode(context) : nullptr;
    return new CAnimNodeOverride(context.m_skeleton, this, input, override, m_mask.Data(), m_mask.Count(), m_balance);
}

int CAnimNodeOverrideDefinition::GetBoneIndex(const CAnimAnimatedSkeleton* skeleton, const String& name)
{
    const hkaSkeleton* kit = skeleton ? skeleton->GetHavokSkeleton() : nullptr;
    if (!kit)
        return -1;
    const size_t length = size_t(name.Length());
    for (int bone = 0; bone < kit->m_bones.getSize(); ++bone)
    {
        const char* boneName = kit->m_bones[bone].m_name.cString();
        // Compares only as many characters as the given name has, so the result is the first bone
        // whose name begins with it: "Arm" finds "ArmUpper" if that bone comes first. Case
        // matters, and an empty name matches the first named bone.
        if (boneName && std::strncmp(boneName, name.c_str(), length) == 0)
            return bone;
    }
    return -1;
}

void CAnimNodeOverrideDefinition::OverrideBone(CAnimAnimatedSkeleton* skeleton, const String& name, float weight)
{
    const int bone = GetBoneIndex(skeleton, name);
    if (bone < 0 || uint32_t(bone) >= m_mask.Count())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to find bone '%s' in skeleton\n", name.c_str());
        return;
    }
    m_mask[uint32_t(bone)] = weight;
}

void CAnimNodeOverrideDefinition::OverrideBoneHierarchy(CAnimAnimatedSkeleton* skeleton, const String& name,
                                                        float weight)
{
    const int bone = GetBoneIndex(skeleton, name);
    if (bone < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Unable to find bone '%s' in skeleton!\n", name.c_str());
        return;
    }
    // The cast to short selects the overload that walks the subtree. A bone past the end of the
    // mask is dropped there without a message.
    OverrideBoneHierarchy(skeleton, short(bone), weight);
}

void CAnimNodeOverrideDefinition::OverrideBoneHierarchy(CAnimAnimatedSkeleton* skeleton, short bone, float weight)
{
    const hkaSkeleton* kit = skeleton ? skeleton->GetHavokSkeleton() : nullptr;
    const int count = int(m_mask.Count());
    if (!kit || bone < 0 || bone >= count)
        return;
    // Parents come before their bones, so one pass in bone order reaches the
    // whole subtree.
    TDynArray<bool> inSubtree;
    // The pass below counts on new entries being false.
    inSubtree.Resize(uint32_t(count));
    inSubtree[uint32_t(bone)] = true;
    m_mask[uint32_t(bone)] = weight;
    for (int b = bone + 1; b < count; ++b)
    {
        const int parent = KitSkeleton::ParentOf(*kit, b);
        // A parent before the start bone cannot belong to the subtree, and the test also keeps -1
        // from becoming an index. Starting at bone 2, with 3 under 2, 4 under 1 and 5 under 3,
        // bones 3 and 5 are marked and 4 is not.
        if (parent >= bone && inSubtree[uint32_t(parent)])
        {
            inSubtree[uint32_t(b)] = true;
            m_mask[uint32_t(b)] = weight;
        }
    }
}

void CAnimNodeOverrideDefinition::ReadBonesOverride(const CScriptObject& table, CAnimAnimatedSkeleton* skeleton)
{
    // Bones named in neither list keep their mask value. Both lists write 1.0, so a bone in both
    // ends up the same whichever is read first, and a missing list changes nothing.
    ForEachBoneName(table.GetSubElement("OverrideBoneHierarchy"),
                    [&](const String& name) { OverrideBoneHierarchy(skeleton, name, 1.0f); });
    ForEachBoneName(table.GetSubElement("OverrideBone"),
                    [&](const String& name) { OverrideBone(skeleton, name, 1.0f); });
}

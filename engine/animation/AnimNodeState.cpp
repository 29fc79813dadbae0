// The node state chunks and checksums. Every node writes one chunk: its own
// values, its children's chunks and, last, its base part's chunk; reading
// enters the chunk, reads what the node knows and leaves it, which skips
// whatever was not read. Blend and select children carry their definitions'
// serialize ids in wrapper chunks so that reordered children find their own
// state. The bytes come from save files: reads go through the buffer's
// bounded reads only, loops over saved counts stop at the first chunk that
// cannot be entered (the read position does not move then, so none after it
// could be), and nothing is sized from a saved count.
#include "core/base/MurmurHash.h"
#include "core/log/Log.h"
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimationControl.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/resource/HavokRes.h"

#include <bit>
#include <initializer_list>

using BinarySerialization::CDeserializationBuffer;
using BinarySerialization::CSerializationBuffer;

namespace
{
constexpr uint32_t LeafSeed = 0x9abcdef1u;
constexpr uint32_t BlendTag = 0xb1d341a6u;
constexpr uint32_t SelectTag = 0xf17954a2u;
constexpr uint32_t SelectEntrySeed = 0x8b12d6adu;
constexpr uint32_t InputWeightsSeed = 0x1529e8a3u;
constexpr uint32_t OverrideWeightsSeed = 0x62b9d3adu;
constexpr uint32_t BalanceSeed = 0xa8b1d1bdu;

// MurmurHash2 of the floats' 32-bit patterns.
uint32_t HashFloats(std::initializer_list<float> values, uint32_t seed)
{
    return MurmurHash2(values.begin(), uint32_t(values.size() * sizeof(float)), seed);
}

uint32_t HashFloats(const TAnimArray<float>& values, uint32_t seed)
{
    return MurmurHash2(values.Data(), values.Count() * uint32_t(sizeof(float)), seed);
}

// The id a child is saved under: its definition's serialize id, 0 without
// definition.
uint32_t SerializeIdOf(const CAnimNode* node)
{
    const CAnimNodeDefinition* definition = node ? node->GetDefinition() : nullptr;
    return definition ? definition->m_serializeId : 0u;
}

// Saved id 0 stands for a child without definition and matches none.
bool HasSerializeId(const CAnimNode* node, uint32_t id) { return id != 0u && SerializeIdOf(node) == id; }

// The child a saved child i belongs to: child i when its id matches, else
// (logged) the first child with that id; -1 when none has it.
template <class TChildAt>
int MatchChild(uint32_t saved, uint32_t id, uint32_t count, TChildAt childAt)
{
    if (saved < count && HasSerializeId(childAt(saved), id))
        return int(saved);
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Deserialization: Animation Nodes order change detected.\n");
    for (uint32_t i = 0; i < count; ++i)
        if (HasSerializeId(childAt(i), id))
            return int(i);
    return -1;
}

// An override's input or override: an empty chunk stands for a missing one,
// so the parts after it stay where they are read.
void SerializeChild(const CAnimNode* child, CSerializationBuffer& buffer)
{
    if (child)
    {
        child->SerializeState(buffer);
        return;
    }
    buffer.PutChunk();
    buffer.ClosePutChunk();
}

void DeserializeChild(CAnimNode* child, const CDeserializationBuffer& buffer)
{
    if (child)
        child->DeserializeState(buffer);
    else if (buffer.GetChunk())
        buffer.CloseGetChunk();
}

// A per-bone array written without count (the bone count is implied).
void PutBoneArray(const TAnimArray<float>& values, CSerializationBuffer& buffer)
{
    for (float value : values)
        buffer.Put(value);
}

// The array is replaced only when all its values could be read.
void GetBoneArray(TAnimArray<float>& values, const CDeserializationBuffer& buffer)
{
    TAnimArray<float> read;
    read.Resize(values.Count());
    for (float& value : read)
        if (!buffer.Get(value))
            return;
    for (uint32_t i = 0; i < values.Count(); ++i)
        values[i] = read[i];
}
} // namespace

// --- Base ---

uint32_t CAnimNode::CalculateChecksum() const { return 0; }

void CAnimNode::SerializeState(CSerializationBuffer& buffer) const
{
    const bool fixed = m_weight.m_mode == SAnimNodeWeight::MODE_FIXED;
    buffer.PutChunk();
    buffer.Put(fixed ? std::bit_cast<float>(m_weight.m_weightOrIndex) : -1.0f);
    buffer.Put(CalculateChecksum());
    buffer.ClosePutChunk();
}

void CAnimNode::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    float weight = -1.0f;
    // A saved fixed weight never replaces a master-weight index.
    if (buffer.Get(weight) && weight >= 0.0f && m_weight.m_mode == SAnimNodeWeight::MODE_FIXED)
        m_weight.SetWeight(weight);
    uint32_t checksum = 0;
    buffer.Get(checksum);
    buffer.CloseGetChunk();
}

// --- Root ---

uint32_t CAnimNodeRoot::CalculateChecksum() const { return m_child ? m_child->CalculateChecksum() : 0u; }

void CAnimNodeRoot::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    if (m_child)
        m_child->SerializeState(buffer);
    buffer.ClosePutChunk();
}

void CAnimNodeRoot::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    if (m_child)
        m_child->DeserializeState(buffer);
    buffer.CloseGetChunk();
}

// --- Blend ---

uint32_t CAnimNodeBlend::CalculateChecksum() const
{
    uint32_t checksum = BlendTag;
    for (const CAnimNode* child : m_children)
        checksum ^= std::rotl(child->CalculateChecksum(), 11);
    return checksum;
}

void CAnimNodeBlend::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(uint32_t(m_children.Count()));
    for (const CAnimNode* child : m_children)
    {
        buffer.PutChunk();
        buffer.Put(SerializeIdOf(child));
        child->SerializeState(buffer);
        buffer.ClosePutChunk();
    }
    CAnimNode::SerializeState(buffer);
    buffer.ClosePutChunk();
}

void CAnimNodeBlend::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    uint32_t count = 0;
    buffer.Get(count);
    for (uint32_t saved = 0; saved < count && buffer.GetChunk(); ++saved)
    {
        uint32_t id = 0;
        if (buffer.Get(id))
        {
            const int child = MatchChild(saved, id, m_children.Count(), [this](uint32_t i) { return m_children[i]; });
            if (child >= 0)
                m_children[uint32_t(child)]->DeserializeState(buffer);
        }
        buffer.CloseGetChunk();
    }
    CAnimNode::DeserializeState(buffer);
    buffer.CloseGetChunk();
}

// --- Select ---

uint32_t CAnimNodeSelect::CalculateChecksum() const
{
    uint32_t checksum = SelectTag;
    for (const SEntry& entry : m_entries)
    {
        const uint32_t child = entry.m_child ? entry.m_child->CalculateChecksum() : 0u;
        const uint32_t weights =
            HashFloats({entry.m_targetWeight, entry.m_currentWeight, entry.m_blendRate}, SelectEntrySeed);
        checksum ^= std::rotl(child, 7) ^ std::rotl(weights, 7);
    }
    return checksum;
}

void CAnimNodeSelect::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(uint32_t(m_entries.Count()));
    for (const SEntry& entry : m_entries)
    {
        buffer.PutChunk();
        buffer.Put(SerializeIdOf(entry.m_child));
        buffer.Put(entry.m_startWeight);
        buffer.Put(entry.m_targetWeight);
        buffer.Put(entry.m_currentWeight);
        buffer.Put(entry.m_blendProgress);
        buffer.Put(entry.m_blendRate);
        if (entry.m_child)
            entry.m_child->SerializeState(buffer);
        buffer.ClosePutChunk();
    }
    buffer.PutChunk();
    buffer.Put(SerializeIdOf(Current()));
    CAnimNode::SerializeState(buffer);
    buffer.ClosePutChunk();
    buffer.ClosePutChunk();
}

void CAnimNodeSelect::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    auto childAt = [this](uint32_t i) { return m_entries[i].m_child; };
    uint32_t count = 0;
    buffer.Get(count);
    for (uint32_t saved = 0; saved < count && buffer.GetChunk(); ++saved)
    {
        uint32_t id = 0;
        const int index = buffer.Get(id) ? MatchChild(saved, id, m_entries.Count(), childAt) : -1;
        if (index >= 0)
        {
            SEntry& entry = m_entries[uint32_t(index)];
            buffer.Get(entry.m_startWeight);
            buffer.Get(entry.m_targetWeight);
            buffer.Get(entry.m_currentWeight);
            buffer.Get(entry.m_blendProgress);
            buffer.Get(entry.m_blendRate);
            entry.m_child->DeserializeState(buffer);
        }
        buffer.CloseGetChunk();
    }
    if (buffer.GetChunk())
    {
        uint32_t id = 0;
        if (buffer.Get(id))
            for (uint32_t i = 0; i < m_entries.Count(); ++i)
                if (HasSerializeId(m_entries[i].m_child, id))
                {
                    m_currentChild = i;
                    break;
                }
        CAnimNode::DeserializeState(buffer);
        buffer.CloseGetChunk();
    }
    buffer.CloseGetChunk();
}

// --- Override ---

uint32_t CAnimNodeOverride::CalculateChecksum() const
{
    uint32_t checksum = m_input ? m_input->CalculateChecksum() : 0u;
    checksum ^= std::rotl(m_override ? m_override->CalculateChecksum() : 0u, 13);
    checksum ^= std::rotl(HashFloats(m_mask, CAnimNodeOverrideDefinition::MaskSeed), 13);
    checksum ^= std::rotl(HashFloats(m_inputBoneWeights, InputWeightsSeed), 13);
    checksum ^= std::rotl(HashFloats(m_overrideBoneWeights, OverrideWeightsSeed), 13);
    checksum ^= std::rotl(HashFloats({m_targetBalance, m_balance, m_balanceRate}, BalanceSeed), 13);
    return checksum;
}

void CAnimNodeOverride::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    SerializeChild(m_input, buffer);
    SerializeChild(m_override, buffer);
    PutBoneArray(m_mask, buffer);
    PutBoneArray(m_inputBoneWeights, buffer);
    PutBoneArray(m_overrideBoneWeights, buffer);
    buffer.Put(m_targetBalance);
    buffer.Put(m_balance);
    buffer.Put(m_balanceRate);
    CAnimNode::SerializeState(buffer);
    buffer.ClosePutChunk();
}

void CAnimNodeOverride::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    DeserializeChild(m_input, buffer);
    DeserializeChild(m_override, buffer);
    GetBoneArray(m_mask, buffer);
    GetBoneArray(m_inputBoneWeights, buffer);
    GetBoneArray(m_overrideBoneWeights, buffer);
    buffer.Get(m_targetBalance);
    buffer.Get(m_balance);
    buffer.Get(m_balanceRate);
    CAnimNode::DeserializeState(buffer);
    buffer.CloseGetChunk();
}

// --- Animation leaves ---

uint32_t CAnimNodeAnimation::CalculateChecksum() const
{
    const float speed = m_control ? m_control->m_playbackSpeed : 0.0f;
    const float time = m_control ? m_control->getLocalTime() : 0.0f;
    const uint32_t checksum = HashFloats({speed, time}, LeafSeed);
    return m_resource ? checksum ^ AnimationResourceIdentity(*m_resource) : checksum;
}

void CAnimNodeAnimation::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(m_control ? m_control->m_playbackSpeed : 0.0f);
    buffer.Put(m_control ? m_control->getLocalTime() : 0.0f);
    CAnimNode::SerializeState(buffer);
    buffer.ClosePutChunk();
}

void CAnimNodeAnimation::DeserializeState(const CDeserializationBuffer& buffer) { DeserializeLeafState(buffer, true); }

void CAnimNodeAnimation::DeserializeLeafState(const CDeserializationBuffer& buffer, bool toControl)
{
    if (!buffer.GetChunk())
        return;
    float speed = 0.0f;
    float time = 0.0f;
    const bool hasSpeed = buffer.Get(speed);
    const bool hasTime = buffer.Get(time);
    toControl = toControl && m_control;
    if (toControl && hasSpeed)
        m_control->m_playbackSpeed = speed;
    if (toControl && hasTime)
        m_control->setLocalTime(time);
    CAnimNode::DeserializeState(buffer);
    buffer.CloseGetChunk();
}

void CAnimNodeAnimationSlot::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(uint8_t(m_loop ? 1 : 0));
    buffer.Put(m_resource ? m_resource->GetPath().AsString() : String());
    CAnimNodeAnimation::SerializeState(buffer);
    buffer.ClosePutChunk();
}

void CAnimNodeAnimationSlot::DeserializeState(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    uint8_t loop = m_loop ? 1 : 0;
    buffer.Get(loop);
    // The flag goes with the animation it is loaded with: set alone it would
    // make a kept control of the other kind look like the saved one. The
    // saved speed and time belong to the saved animation: a slot that keeps
    // its own (nothing saved, or the saved one cannot be loaded) keeps its
    // control's too.
    String path;
    const bool loaded = buffer.Get(path) && path.Length() > 0 && LoadAnimation(path, loop != 0, false);
    DeserializeLeafState(buffer, loaded);
    buffer.CloseGetChunk();
}

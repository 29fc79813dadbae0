// The controller's saved state and checksum. Its chunk holds speed, active
// slot and custom blend time, then one chunk per machine and per handler
// (the name first; a machine's own state is a chunk of its own, a handler's
// is a few bytes), then the input properties, the moving list and the
// private values, a chunk each.
//
// Saved files are outside input. Before reading the records the loader
// walks the chunks inside the controller chunk on their headers alone: the
// last three are properties, moving list and private values, those before
// are records, and a record whose name is followed by exactly one nested
// chunk is a machine's. So a save made with other numbers of machines or
// handlers still restores what matches by name, and every read stays
// inside its chunk (the buffer checks each one).
#include "engine/blendtree/BlendTreeController.h"

#include "core/base/MurmurHash.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/reflection/BinaryStateBuffer.h"

#include <bit>
#include <cstring>

namespace
{
using BinarySerialization::CDeserializationBuffer;
using BinarySerialization::CSerializationBuffer;

constexpr uint32_t ChecksumStart = 0xB1D672A9u;
constexpr uint32_t CurrentStateSeed = 0xA7C8FE25u;
constexpr uint32_t TrailingChunks = 3; // properties, moving list, private values

uint32_t ReadWord(const TDynArray<uint8_t>& data, uint32_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, data.Data() + at, 4);
    return word;
}

// The end of the well-formed chunk at at that ends by limit; 0 when there
// is none. limit lies inside the data.
uint32_t ChunkEnd(const TDynArray<uint8_t>& data, uint32_t at, uint32_t limit)
{
    if (limit < at || limit - at < 8 || ReadWord(data, at) != BinarySerialization::ChunkMarker)
        return 0;
    const uint32_t length = ReadWord(data, at + 4);
    return length >= 8 && length <= limit - at ? at + length : 0;
}

struct SSavedChunk
{
    uint32_t m_end;
    bool m_machine; // a name, then one chunk up to the end
};

bool HoldsMachine(const TDynArray<uint8_t>& data, uint32_t start, uint32_t end)
{
    const uint32_t content = start + 8;
    if (end - content < 4)
        return false;
    const uint32_t nameBytes = ReadWord(data, content);
    if (nameBytes > end - content - 4)
        return false;
    return ChunkEnd(data, content + 4 + nameBytes, end) == end;
}

// The chunks that follow each other from at, up to the first that is not
// one or ends past limit.
TDynArray<SSavedChunk> ScanChunks(const TDynArray<uint8_t>& data, uint32_t at, uint32_t limit)
{
    TDynArray<SSavedChunk> chunks;
    for (uint32_t end = ChunkEnd(data, at, limit); end != 0; at = end, end = ChunkEnd(data, at, limit))
        chunks.PushBack(SSavedChunk{end, HoldsMachine(data, at, end)});
    return chunks;
}
} // namespace

void CBlendTreeController::SerializeState(CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(m_speed);
    buffer.Put(m_activeSlot);
    buffer.Put(m_customBlendTime);
    for (const SFSMEntry& record : m_fsms)
    {
        buffer.PutChunk();
        buffer.Put(record.m_name);
        record.m_instance->SerializeState(buffer);
        buffer.ClosePutChunk();
    }
    for (const SHandlerEntry& record : m_handlers)
    {
        buffer.PutChunk();
        buffer.Put(record.m_name);
        record.m_instance->SerializeState(buffer);
        buffer.ClosePutChunk();
    }

    buffer.PutChunk();
    buffer.Put(uint32_t(m_inputProperties.Count()));
    for (const CInputProperty& property : m_inputProperties)
    {
        buffer.PutChunk();
        buffer.Put(property.m_kind);
        buffer.Put(property.m_current.x);
        buffer.Put(property.m_current.y);
        buffer.Put(property.m_target.x);
        buffer.Put(property.m_target.y);
        buffer.ClosePutChunk();
    }
    buffer.ClosePutChunk();

    buffer.PutChunk();
    buffer.PutArray(m_movingProperties);
    buffer.ClosePutChunk();

    buffer.PutChunk();
    for (const CBlendTreePrivateValue& value : m_privateValues)
        buffer.Put(value.m_value);
    buffer.ClosePutChunk();

    buffer.ClosePutChunk();
}

void CBlendTreeController::DeserializeState(const CDeserializationBuffer& buffer)
{
    const uint32_t start = buffer.GetPosition();
    if (!buffer.GetChunk())
        return;
    const uint32_t end = start + ReadWord(buffer.Data(), start + 4);
    // The speed is only stored: the animations' own chunks hold theirs.
    buffer.Get(m_speed);
    uint32_t slot = m_activeSlot;
    if (buffer.Get(slot) && slot < 2) // there are two slots
        m_activeSlot = slot;
    buffer.Get(m_customBlendTime);

    const TDynArray<SSavedChunk> chunks = ScanChunks(buffer.Data(), buffer.GetPosition(), end);
    const uint32_t records = chunks.Count() > TrailingChunks ? chunks.Count() - TrailingChunks : 0;
    for (uint32_t i = 0; i < records; ++i)
    {
        if (!buffer.GetChunk())
            break;
        String name;
        buffer.Get(name);
        if (chunks[i].m_machine)
        {
            if (const int id = GetFSMId(name); id >= 0)
            {
                CBlendTreeFSM* fsm = m_fsms[uint32_t(id)].m_instance;
                const bool wasActive = fsm->IsActive();
                fsm->DeserializeState(buffer);
                RelinkRestoredFSM(id, wasActive);
            }
        }
        else if (const int index = GetHandlerId(name); index >= 0)
        {
            CBlendTreeCustomEventHandler* handler = m_handlers[uint32_t(index)].m_instance;
            const bool wasActive = handler->IsActive();
            handler->DeserializeState(buffer);
            RelinkRestoredHandler(index, wasActive);
        }
        buffer.CloseGetChunk();
    }
    DeserializeInputProperties(buffer);
    DeserializeMovingProperties(buffer);
    DeserializePrivateValues(buffer);
    buffer.CloseGetChunk();
}

void CBlendTreeController::DeserializeInputProperties(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    // Matched by position: another count keeps every value.
    uint32_t count = 0;
    if (buffer.Get(count) && count == m_inputProperties.Count())
    {
        for (CInputProperty& property : m_inputProperties)
        {
            if (!buffer.GetChunk())
                continue;
            uint32_t kind = 0;
            if (buffer.Get(kind) && kind == property.m_kind)
            {
                buffer.Get(property.m_current.x);
                buffer.Get(property.m_current.y);
                buffer.Get(property.m_target.x);
                buffer.Get(property.m_target.y);
            }
            buffer.CloseGetChunk();
        }
    }
    buffer.CloseGetChunk();
}

void CBlendTreeController::DeserializeMovingProperties(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    // The array is bounded by the chunk; only indexes of properties are
    // kept, once each, as the update indexes the properties with them.
    TDynArray<unsigned int> saved;
    if (buffer.GetArray(saved))
    {
        m_movingProperties.Clear();
        for (unsigned int index : saved)
            if (index < m_inputProperties.Count() && !m_movingProperties.Contains(index))
                m_movingProperties.PushBack(index);
    }
    buffer.CloseGetChunk();
}

void CBlendTreeController::DeserializePrivateValues(const CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    // No count: one value per private value; a missing one keeps its value
    // (the buffer logs the read), extra ones are skipped with the chunk.
    for (CBlendTreePrivateValue& value : m_privateValues)
        buffer.Get(value.m_value);
    buffer.CloseGetChunk();
}

uint32_t CBlendTreeController::CalculateChecksum() const
{
    const String* slotNames = CBlendTreeControllerDefinition::CUSTOM_ANIMATION_NODE_NAME;
    uint32_t checksum = ChecksumStart;
    for (const SFSMEntry& record : m_fsms)
    {
        const CBlendTreeFSM* fsm = record.m_instance;
        if (!fsm->IsActive())
            continue;
        const int current = fsm->GetCurrentState();
        String name =
            fsm->GetDefinition()->IsState(current) ? fsm->GetDefinition()->GetState(current).GetName() : String();
        // A custom slot state stands for the animation loaded in the slot.
        if (name == slotNames[0] || name == slotNames[1])
            name = GetSlotAnimationName();
        checksum ^= std::rotl(MurmurHash2(name.c_str(), uint32_t(name.Length()), CurrentStateSeed), 13);
    }
    return checksum;
}

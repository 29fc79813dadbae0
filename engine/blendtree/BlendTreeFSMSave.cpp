// The state machines' part of a saved animation state: the checksums of a
// machine's layout and the chunk of one run-time machine. Names are hashed
// without their terminating zero; a layout checksum XORs the rotated state
// hashes, so the order of the states does not change it.
#include "engine/blendtree/BlendTreeFSM.h"

#include "core/base/MurmurHash.h"
#include "core/log/Log.h"
#include "engine/reflection/BinaryStateBuffer.h"

#include <bit>

namespace
{
constexpr uint32_t StateSeed = 0xB5A4FE18u;
constexpr uint32_t MachineSeed = 0xA2C4FE78u;

uint32_t HashName(const String& name, uint32_t seed)
{
    return MurmurHash2(name.c_str(), uint32_t(name.Length()), seed);
}
} // namespace

uint32_t CBlendTreeFSMState::CalculateChecksum() const { return HashName(m_name, StateSeed); }

uint32_t CBlendTreeFSMDefinition::CalculateChecksum() const
{
    uint32_t checksum = HashName(GetName(), MachineSeed);
    for (const CBlendTreeFSMState& state : m_states)
        checksum ^= std::rotl(state.CalculateChecksum(), 9);
    return checksum;
}

void CBlendTreeFSM::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    buffer.PutChunk();
    buffer.Put(m_definition->CalculateChecksum());
    buffer.Put(m_definition->IsState(m_currentState) ? m_definition->GetState(m_currentState).GetName() : String());
    buffer.Put(uint8_t(m_active));
    buffer.Put(uint32_t(m_forcedEvent.m_type));
    buffer.Put(m_forcedEvent.m_id);
    buffer.Put(m_forcedEvent.m_name);
    buffer.ClosePutChunk();
}

void CBlendTreeFSM::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    if (!buffer.GetChunk())
        return;
    uint32_t checksum = 0; // not compared
    buffer.Get(checksum);
    // A name that cannot be read leaves the current state as it is.
    String name;
    if (buffer.Get(name))
    {
        m_currentState = m_definition->GetStateId(name);
        if (m_currentState < 0)
        {
            GLogSystem.PrintF(nullptr, LOG_ERROR, "Deserialization: Saved state(%s) not found in FSM!\n", name.c_str());
            m_currentState = m_definition->GetStartingState() >= 0 ? m_definition->GetStartingState()
                                                                   : m_definition->GetDefaultState();
        }
    }
    uint8_t active = 0;
    if (buffer.Get(active))
        m_active = active != 0;
    uint32_t type = uint32_t(m_forcedEvent.m_type);
    buffer.Get(type);
    m_forcedEvent.m_type = CBlendTreeEvent::eType(int32_t(type));
    buffer.Get(m_forcedEvent.m_id);
    buffer.Get(m_forcedEvent.m_name);
    buffer.CloseGetChunk();
}

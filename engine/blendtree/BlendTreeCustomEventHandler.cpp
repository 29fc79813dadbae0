#include "engine/blendtree/BlendTreeCustomEventHandler.h"

#include "engine/reflection/BinaryStateBuffer.h"

bool CBlendTreeCustomEventHandler::OnEvent(const CBlendTreeEvent&, bool) { return false; }

void CBlendTreeCustomEventHandler::OnActivate() { m_active = true; }

void CBlendTreeCustomEventHandler::OnDeactivate() { m_active = false; }

void CBlendTreeCustomEventHandler::SerializeState(BinarySerialization::CSerializationBuffer& buffer) const
{
    buffer.Put(static_cast<uint8_t>(m_active));
}

void CBlendTreeCustomEventHandler::DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer)
{
    // A byte past the chunk's end is not read (the buffer logs it); the flag
    // keeps its value.
    uint8_t active = 0;
    if (buffer.Get(active))
        m_active = active != 0;
}

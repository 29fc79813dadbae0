#include "tests/engine/render/DriverCallRecord.h"

#include "engine/render/Render.h"

void CDriverCallRecord::OnDriverCall(const SDriverCall& call)
{
    SEntry entry{call, {}, {}};
    if (call.m_kind == SDriverCall::MarkerBegin && call.m_text)
        entry.m_text = call.m_text;
    if (call.m_kind == SDriverCall::ConstantBuffer && call.m_objects[0])
    {
        const auto* bytes = static_cast<const unsigned char*>(call.m_objects[0]);
        entry.m_data.assign(bytes, bytes + call.m_values[1]);
    }
    entry.m_call.m_text = nullptr;
    entry.m_call.m_objects[0] = call.m_kind == SDriverCall::ConstantBuffer ? nullptr : call.m_objects[0];
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> CDriverCallRecord::Markers() const
{
    std::vector<std::string> out;
    for (const SEntry& entry : m_entries)
        if (entry.m_call.m_kind == SDriverCall::MarkerBegin)
            out.push_back(entry.m_text);
    return out;
}

size_t CDriverCallRecord::DrawCount() const
{
    size_t count = 0;
    for (const SEntry& entry : m_entries)
        count += entry.m_call.m_kind == SDriverCall::Draw;
    return count;
}

uint32_t CDriverCallRecord::TargetIndex(const void* target)
{
    if (!target)
        return RT_None;
    for (uint32_t i = 0; i < RT_Count; ++i)
        if (target == &GRender.m_renderTargets[i])
            return i;
    return RT_Count + 1;
}

/*
 * Packs the lighting values of materials into a shared table and sends that table to the GPU as
 * one block. A material's values are gathered by Bind, Acquire turns them into a table index, and
 * Upload converts the table into shader records when the dirty flag is set. Init must create the
 * buffer object before Upload writes to it.
 */
#include "engine/resource/MaterialBuffers.h"

#include "engine/resource/ResourceRender.h"
#include "engine/resource/ShaderParams.h"

#include <cmath>
#include <cstring>

CMaterialBufferManager GMaterialBufferManager;

namespace
{
// Compares with a tolerance so that nearly equal materials share an entry: multipliers 0.5700 and
// 0.5705 match, 0.570 and 0.572 do not.
bool Matches(const CMaterialBufferState& a, const CMaterialBufferState& b)
{
    if (std::fabs(a.m_specularPowerMultiplier - b.m_specularPowerMultiplier) >= 0.001f)
        return false;
    if (std::fabs(a.m_translucency - b.m_translucency) >= 0.001f)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(a.m_subdermalColor[i] - b.m_subdermalColor[i]) > 0.001f)
            return false;
    }
    return true;
}

const Vec4* FindParam(const TMap<String, Vec4>& params, EShaderParam param)
{
    const auto* entry = params.Find(ShaderParam::GetDesc(param).m_name);
    return entry ? &entry->second : nullptr;
}
} // namespace

void CMaterialBufferState::Bind(const TMap<String, Vec4>& params, const String& customParams)
{
    const char* custom = customParams.c_str();
    // A plain substring search, so the word counts wherever it stands in the custom parameters.
    if (std::strstr(custom, "USE_TRANSLUCENCY"))
    {
        if (const Vec4* value = FindParam(params, SP_fAlphaTest))
            m_translucency = value->z;
    }
    if (std::strstr(custom, "USE_SKIN_SUBDERMAL_COLOR"))
    {
        if (const Vec4* value = FindParam(params, SP_vSkinSubdermalColor))
        {
            m_subdermalColor[0] = value->x;
            m_subdermalColor[1] = value->y;
            m_subdermalColor[2] = value->z;
        }
    }
    if (const Vec4* value = FindParam(params, SP_fSpecularPowerMultiplier))
        m_specularPowerMultiplier = value->x;
}

CMaterialBufferManager::CMaterialBufferManager()
{
    // Entries never written hold zeros.
    for (CMaterialBufferState& state : m_states)
        state.m_specularPowerMultiplier = 0.0f;
    // All use counts are still zero, so the default state takes entry 0. This also sets the dirty
    // flag, so the first Upload sends the table even when not forced.
    Acquire(CMaterialBufferState());
}

float CMaterialBufferManager::Acquire(const CMaterialBufferState& state)
{
    CMutex::CScopedLock lock(&m_mutex);
    for (unsigned i = 0; i < EntryCount; ++i)
    {
        // Free entries are skipped because they hold zeros, which a state of zeros would otherwise
        // match.
        if (m_useCounts[i] > 0 && Matches(m_states[i], state))
        {
            m_states[i] = state;
            ++m_useCounts[i];
            // Dividing by the last index maps 0 to 0.0 and 1023 to 1.0; multiplying by 1023 and
            // rounding gives the index back.
            return static_cast<float>(i) / 1023.0f;
        }
    }
    for (unsigned i = 0; i < EntryCount; ++i)
    {
        if (m_useCounts[i] == 0)
        {
            m_states[i] = state;
            m_useCounts[i] = 1;
            m_dirty = true;
            return static_cast<float>(i) / 1023.0f;
        }
    }
    // The table is full. Entry 0 has been in use since construction, and its values stay untouched
    // because other materials read them.
    ++m_useCounts[0];
    return 0.0f;
}

void CMaterialBufferManager::Init() { m_bufferObject = ResourceRender().CreateConstantBufferObject(BufferSize); }

void CMaterialBufferManager::Shutdown()
{
    ResourceRender().DestroyConstantBufferObject(m_bufferObject);
    m_bufferObject = 0;
}

void CMaterialBufferManager::Upload(bool force)
{
    // Held until the flag is cleared below; otherwise an Acquire between the write and the
    // clearing would have its change forgotten.
    CMutex::CScopedLock lock(&m_mutex);
    if (!m_dirty && !force)
        return;
    for (unsigned i = 0; i < EntryCount; ++i)
    {
        const CMaterialBufferState& state = m_states[i];
        // The shaders take the specular power itself, not its multiplier.
        const float record[8] = {state.m_subdermalColor[0],
                                 state.m_subdermalColor[1],
                                 state.m_subdermalColor[2],
                                 std::pow(2.0f, state.m_specularPowerMultiplier * 10.5f),
                                 state.m_translucency,
                                 0.0f,
                                 0.0f,
                                 0.0f};
        // Eight floats per entry, so entry 3 fills floats 24 to 31. The default multiplier 0.57
        // becomes 2^(0.57 * 10.5), about 63.3; an entry never written becomes 2^0 = 1.
        std::memcpy(&m_uploadRecords[i * 8], record, sizeof(record));
    }
    ResourceRender().WriteConstantBuffer(m_bufferObject, m_uploadRecords, BufferSize);
    m_dirty = false;
}

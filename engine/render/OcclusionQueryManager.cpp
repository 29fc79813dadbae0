/*
 * Hands GPU occlusion queries to callers by key and turns the sample counts into a smoothed
 * visibility. Get finds or reassigns a slot, whose state then goes from Idle to Begun, Ended and
 * back to Idle through QueryBegin, QueryEnd and QueryUpdate. A call that meets the wrong state
 * returns without touching the query. Slot i keeps query i for good, so a new key changes only the
 * slot's bookkeeping.
 */
#include "engine/render/OcclusionQueryManager.h"

#include "engine/render/RenderLocal.h"

#include <algorithm>
#include <cmath>

COcclusionQueryManager GOcclusionQueryManager;

COcclusionQueryManager::COcclusionQueryManager() { ResetSlots(); }

void COcclusionQueryManager::ResetSlots()
{
    for (unsigned i = 0; i < SlotCount; ++i)
        m_slots[i] = {SOcclusionQueryDesc::FreeKey, 0, 0.0f, static_cast<uint16_t>(i), SOcclusionQueryDesc::Idle};
}

void COcclusionQueryManager::Init()
{
    ResetSlots();
    // Init follows every video mode change: the queries of the last one go.
    m_queries.Destroy();
    m_queries.Create();
}

void COcclusionQueryManager::Destroy() { m_queries.Destroy(); }

SOcclusionQueryDesc* COcclusionQueryManager::Get(unsigned key)
{
    const uint64_t frame = static_cast<uint64_t>(GRender.GetFrameNumber());
    for (SOcclusionQueryDesc& slot : m_slots)
    {
        if (slot.m_key == key)
        {
            slot.m_lastUsedFrame = frame;
            return &slot;
        }
    }
    // The slot left alone longest, of those not asked for in this frame or
    // the one before.
    SOcclusionQueryDesc* oldest = nullptr;
    for (SOcclusionQueryDesc& slot : m_slots)
    {
        // In frame 10 a slot last used in frame 8 qualifies (9 < 10) and one used in frame 9 does
        // not. Adding on the left keeps the unsigned frame number from wrapping at 0.
        if (slot.m_lastUsedFrame + 1 < frame && (!oldest || slot.m_lastUsedFrame < oldest->m_lastUsedFrame))
            oldest = &slot;
    }
    if (!oldest)
        return nullptr;
    oldest->m_key = key;
    oldest->m_lastUsedFrame = frame;
    oldest->m_visibility = 0.0f;
    // Drops a result still pending for the former key, so its samples never reach the new key's
    // visibility.
    oldest->m_state = SOcclusionQueryDesc::Idle;
    return oldest;
}

void COcclusionQueryManager::QueryBegin(unsigned short index)
{
    SOcclusionQueryDesc& slot = m_slots[index];
    if (slot.m_state != SOcclusionQueryDesc::Idle)
        return;
    m_queries.Begin(slot.m_queryIndex);
    slot.m_state = SOcclusionQueryDesc::Begun;
}

void COcclusionQueryManager::QueryEnd(unsigned short index)
{
    SOcclusionQueryDesc& slot = m_slots[index];
    if (slot.m_state != SOcclusionQueryDesc::Begun)
        return;
    m_queries.End(slot.m_queryIndex);
    slot.m_state = SOcclusionQueryDesc::Ended;
}

void COcclusionQueryManager::QueryUpdate(SOcclusionQueryDesc* slot, unsigned fullSamples, float fade, float elapsed)
{
    if (slot->m_state != SOcclusionQueryDesc::Ended)
        return;
    unsigned long long samples = 0;
    // The state stays Ended while the result is pending, so QueryBegin cannot restart the query
    // and the old visibility holds.
    if (!m_queries.GetValue(slot->m_queryIndex, &samples))
        return;
    slot->m_visibility = SmoothVisibility(slot->m_visibility, samples, fullSamples, fade, elapsed);
    slot->m_state = SOcclusionQueryDesc::Idle;
}

float COcclusionQueryManager::SmoothVisibility(float visibility, unsigned long long samples, unsigned fullSamples,
                                               float fade, float elapsed)
{
    // A quad of no pixels counts as hidden rather than dividing by zero,
    // which would leave the visibility not-a-number for good.
    float ratio = 0.0f;
    if (fullSamples != 0)
        ratio = std::clamp(static_cast<float>(samples) / static_cast<float>(fullSamples), 0.0f, 1.0f);
    // A fade of 1 gives k = 0.9. After 0.002 s the exponent is 1, so a visibility of 0 with a
    // ratio of 1 moves to 0.1. The power makes two short steps equal one long step towards the
    // same ratio.
    const float k = std::clamp(1.0f - 0.1f * fade, 0.5f, 0.9999f);
    const float m = std::pow(k, elapsed * 500.0f);
    return m * visibility + (1.0f - m) * ratio;
}

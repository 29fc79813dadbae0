#pragma once
// COcclusionQueryManager (global GOcclusionQueryManager): lends the 200
// occlusion queries to light flares. A flare asks for its slot by a key every
// frame and keeps it; a slot not asked for in this or the previous frame goes
// to the next new key. The samples a flare's occlusion quad passes become a
// smoothed visibility between 0 and 1.
//
// Failure: Get returns null when every slot is in use; the caller then skips
// the flare's occlusion test.
//
// Thread-safety: render job only, apart from Init and Destroy, which grab the
// shared context (renderer start-up, mode changes and shutdown).

#include "engine/render/QueriesOpenGL.h"

#include <cstdint>

struct SOcclusionQueryDesc
{
    static constexpr uint32_t FreeKey = 0xFFFFFFFFu;
    enum EState : uint32_t
    {
        Idle = 0,
        Begun = 1,
        Ended = 2, // result pending
    };

    uint32_t m_key;
    uint64_t m_lastUsedFrame;
    float m_visibility;
    uint16_t m_queryIndex;
    uint32_t m_state;
};

class COcclusionQueryManager
{
public:
    static constexpr unsigned SlotCount = COcclusionQueryArrayOpenGL::QueryCount;

    // The slots start free, so Get works before Init; only the queries wait
    // for it.
    COcclusionQueryManager();

    // Frees every slot and makes the queries afresh (also after a mode
    // change, replacing the old ones).
    void Init();
    void Destroy();

    // The key's slot, or a slot handed to it; null when none is free.
    SOcclusionQueryDesc* Get(unsigned key);
    void QueryBegin(unsigned short index);
    void QueryEnd(unsigned short index);
    // Folds a finished query's samples into the slot's visibility; a pending
    // result is polled again at the next update.
    void QueryUpdate(SOcclusionQueryDesc* slot, unsigned fullSamples, float fade, float elapsed);

    // One smoothing step: the visibility moved towards samples / fullSamples
    // by a factor set by the fade and the elapsed time.
    static float SmoothVisibility(float visibility, unsigned long long samples, unsigned fullSamples, float fade,
                                  float elapsed);

    const SOcclusionQueryDesc& GetSlot(unsigned index) const { return m_slots[index]; }

private:
    void ResetSlots();

    SOcclusionQueryDesc m_slots[SlotCount];
    COcclusionQueryArrayOpenGL m_queries;
};

extern COcclusionQueryManager GOcclusionQueryManager;

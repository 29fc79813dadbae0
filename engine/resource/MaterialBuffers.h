#pragma once
// The material buffer table: a few lighting values of a material (the skin's
// subdermal colour, the specular power multiplier, the translucency) live in
// one shared table of 1024 entries in a single GPU constant buffer instead of
// being passed per draw. Each chunk material gets the index of an entry whose
// values equal its own within 0.001 and passes it to its shaders as
// "fMaterialBufferId", scaled to 0..1. Entries are never given back.
//
// Failure: when all 1024 entries are in use, further distinct states share
// entry 0 (without changing it); nothing is logged.
//
// Thread-safety: Acquire runs on whichever thread creates chunk materials
// and Upload on the main thread; a mutex keeps either from seeing the table
// half-written by the other.

#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"

#include <cstdint>

class CMaterialBufferState
{
public:
    // Takes the values a material sets: the translucency (the third
    // component of "fAlphaTest") when the custom parameters ask for
    // "USE_TRANSLUCENCY", the subdermal colour when they ask for
    // "USE_SKIN_SUBDERMAL_COLOR", and the specular power multiplier. Values
    // the map lacks keep what the state held.
    void Bind(const TMap<String, Vec4>& params, const String& customParams);

    float m_subdermalColor[3] = {0.0f, 0.0f, 0.0f};
    float m_specularPowerMultiplier = 0.57f;
    float m_translucency = 0.0f;
};

class CMaterialBufferManager
{
public:
    static constexpr unsigned EntryCount = 1024;
    static constexpr unsigned BufferSize = EntryCount * 32; // eight floats per entry

    // Entry 0 holds the default state; the table starts dirty.
    CMaterialBufferManager();
    CMaterialBufferManager(const CMaterialBufferManager&) = delete;
    CMaterialBufferManager& operator=(const CMaterialBufferManager&) = delete;

    // The index of an entry holding the state, divided by 1023: a matching
    // entry in use, else the first free one, else entry 0.
    float Acquire(const CMaterialBufferState& state);
    // Creates the GPU constant buffer through the renderer (start-up, after
    // the renderer) and releases it again (shutdown, before the renderer).
    void Init();
    void Shutdown();
    // Sends the whole table to the renderer when it changed or when forced.
    void Upload(bool force);

    const CMaterialBufferState& GetState(unsigned index) const { return m_states[index]; }
    uint32_t GetUseCount(unsigned index) const { return m_useCounts[index]; }
    bool IsDirty() const { return m_dirty; }
    uint16_t GetBufferObject() const { return m_bufferObject; }

private:
    CMaterialBufferState m_states[EntryCount];
    uint32_t m_useCounts[EntryCount] = {};
    bool m_dirty = false;
    uint16_t m_bufferObject = 0;
    float m_uploadRecords[EntryCount * 8] = {}; // the table as the shaders read it, built by Upload
    CMutex m_mutex;
};

extern CMaterialBufferManager GMaterialBufferManager;

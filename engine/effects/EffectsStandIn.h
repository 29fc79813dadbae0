#pragma once
// Stand-in for the visual effects until they are built: the start, stop and
// per-frame calls of lens flares, foliage, particles, decals, water,
// lightning, flares and the instance renderer, under the real names, and
// the fields of a particle record that particle lights read. The visual
// effects replace this file.

#include "core/math/Vector.h"

#include <cstdint>

// A particle as its emitter keeps it; emitters hand arrays of records
// longer than this, so readers step by the emitter's stride.
struct Particle
{
    uint8_t m_flags = 0; // bit 0: alive and emitting light
    float m_size = 0.0f;
    uint32_t m_color = 0;                 // 0xAARRGGBB
    Vec3 m_position = {0.0f, 0.0f, 0.0f}; // emitter-local or world
};

class CLensFlareManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};

class CFoliageManager
{
public:
    static void Init() {}
    static void Shutdown() {}
};

class CParticleRender
{
public:
    static void Init(unsigned, unsigned, unsigned) {}
    static void Shutdown() {}
};

class CDecalRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
};

class CDecalManager
{
public:
    static void Update() {}
    static void Shutdown() {}
};

class CWaterRenderer
{
public:
    static void Shutdown() {}
};

class CEntityLightning
{
public:
    static void InitGeometry() {}
    static void FreeGeometry() {}
};

class CEntityFlare
{
public:
    static inline unsigned short m_geometryStreamId = 0;
};

class CInstanceRenderer
{
public:
    static void GatherFoliageBegin() {}
    static inline unsigned short m_streamId = 0;
    static inline unsigned m_counters[4] = {};
};

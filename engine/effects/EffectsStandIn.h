#pragma once
// Stand-in for the visual effects until they are built: the start, stop and
// per-frame calls of lens flares, foliage, particles, decals, water,
// lightning, flares and the instance renderer, under the real names. The
// visual effects replace this file.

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

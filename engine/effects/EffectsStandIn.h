#pragma once
// Stand-in for the visual effects until they are built: the start, stop and
// per-frame calls of the decal drawing, the rain map, the flamethrower and
// the instance renderer, under the real names. The particle emitter and its renderer are
// ParticleEmitter.h and ParticleRender.h; the lens flares and flare
// entities are engine/effects/LensFlares.h and EntityFlare.h.
// The world tick's calls (particle events, rain map, flamethrower) and
// the rain-map clear do nothing but record their names in GStandInCalls; the
// foliage is engine/effects/FoliageManager.h.
// The visual effects replace this file and EffectsStandIn.cpp.
//
// Threads: the world tick makes its calls on the main thread.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "engine/effects/DecalInfo.h"
#include "engine/effects/DecalManager.h"
#include "engine/jobs/Job.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAnimSkinnedMeshRes;
class CEntity;
class CEntityParticleEmitter;
class CEntitySkinnedMesh;
class CPhysicsContactInfo;
class CFragmentListMT;
class CTextureRes;

class CEntityDecal;

class CDecalRender
{
public:
    static void Init(unsigned) {}
    static void Shutdown() {}
    // Draws nothing until the decal renderer is built.
    static void DrawMT(CFragmentListMT&, const CEntityDecal*, float) {}
};

class CSkinnedDecal;


class CRainMap
{
public:
    static void PreTransformTick() { GStandInCalls.Record("CRainMap::PreTransformTick"); }
    static void GatherRenderList() { GStandInCalls.Record("CRainMap::GatherRenderList"); }
    static void Clear() { GStandInCalls.Record("CRainMap::Clear"); }
    // No rain falls until the rain map is built.
    static bool IsRaining(const Vec3&) { return false; }
    // Where a rain emitter's streak starts, its direction and fall distance;
    // refused (false, outputs untouched) until the rain map is built.
    bool GetRainStreakParams(const Vec3&, const Vec3&, bool, float, Vec3&, Vec3&, float&) const { return false; }

    // What scripts set; Load, UpdateRainDir and UpdateBBoxWS record their
    // names. The direction falls along pitch (radians, down from the
    // horizon) turned by yaw about Z.
    void SetRainFXID(unsigned id) { m_rainFxId = id; }
    void SetRainSplashFXID(unsigned id) { m_rainSplashFxId = id; }
    void Load() { GStandInCalls.Record("CRainMap::Load"); }
    void UpdateRainDir();
    void UpdateBBoxWS() { GStandInCalls.Record("CRainMap::UpdateBBoxWS"); }

    bool m_enabled = false;
    bool m_rainMapUsed = false;
    float m_height = 0.0f;
    float m_pitch = 0.0f;
    float m_yaw = 0.0f;
    Vec3 m_direction = {0.0f, 0.0f, -1.0f};
    Vec3 m_boxMin = {0.0f, 0.0f, 0.0f};
    Vec3 m_boxMax = {0.0f, 0.0f, 0.0f};
    unsigned m_rainFxId = 0;
    unsigned m_rainSplashFxId = 0;
};
inline CRainMap GRainMap;

// The flamethrower effect, one for the whole game. The static functions
// work on that one object: InitializeS records its name; the flame's
// nodes are read as they are (zero past the last); TraceS records its name
// and answers a miss, leaving both vectors alone.
class CFlamethrower
{
public:
    static CFlamethrower* GetInstance();
    void Update() { GStandInCalls.Record("CFlamethrower::Update"); }
    // Forgets the flame nodes.
    void Shutdown() { m_nodes.Clear(); }

    static void InitializeS(CEntitySkinnedMesh* mesh, CEntityParticleEmitter* emitter, int, float, float, float);
    static void ShutdownS() { GetInstance()->Shutdown(); }
    static Vec3 StartPosS() { return GetPositionGlobal(0); }
    static int GetSize() { return static_cast<int>(GetInstance()->m_nodes.Count()); }
    static Vec3 GetPositionGlobal(int index);
    static CPhysicsContactInfo TraceS(Vec3& position, Vec3& direction);

    // The flame nodes' global positions.
    TDynArray<Vec3> m_nodes;
};

class CInstanceRenderer
{
public:
    static void GatherFoliageBegin() {}
    static inline unsigned short m_streamId = 0;
    static inline unsigned m_counters[4] = {};

    // The player's position, which the instances fade around; recorded.
    void SetPlayerPosition(const Vec3& position)
    {
        m_playerPosition = position;
        ++m_playerPositionSets;
    }
    Vec3 m_playerPosition{0.0f, 0.0f, 0.0f};
    int m_playerPositionSets = 0;
};
inline CInstanceRenderer GInstanceRenderer;

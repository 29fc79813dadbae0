#pragma once
// Stand-in for the visual effects until they are built: the per-frame calls
// of the instance renderer, under the real names. The particle emitter and
// its renderer are ParticleEmitter.h and ParticleRender.h; the decals
// DecalInfo.h, EntityDecal.h, DecalManager.h and DecalRender.h; the lens flares and flare entities are LensFlares.h and
// EntityFlare.h; the rain map is RainMap.h, the flamethrower Flamethrower.h,
// the foliage FoliageManager.h, the water WaterRenderer.h.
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

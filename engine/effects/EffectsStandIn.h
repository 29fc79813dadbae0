#pragma once
// Stand-in for the visual effects until they are built: the start, stop and
// per-frame calls of the decal drawing, under the real names. The particle
// emitter and its renderer are ParticleEmitter.h and ParticleRender.h; the lens flares and flare entities are LensFlares.h and
// EntityFlare.h; the rain map is RainMap.h, the flamethrower Flamethrower.h,
// the foliage FoliageManager.h and InstanceRenderer.h, the water
// WaterRenderer.h.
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

#pragma once
// Nothing of the visual effects stands in here any more: this header only
// gathers, for its old includers, the headers of the effects that replaced
// it. The particle emitter and its renderer are ParticleEmitter.h and
// ParticleRender.h; the decals DecalInfo.h, EntityDecal.h, DecalManager.h
// and DecalRender.h; the lens flares and flare entities are LensFlares.h and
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


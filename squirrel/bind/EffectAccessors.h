#pragma once
// The accessors scripts call on particle emitters (CEntityParticleEmitter),
// lightning (CEntityLightning) and the special entities (cables, fog volumes,
// occluders, environment maps, flares, rain boxes, Vuriviru entities) to set
// them up in code: each stores its
// arguments into the effect's parameter of its name, some with a conversion
// (degrees to radians, colour words to floats, a softness distance to its
// inverse square) or a follow-up (the particle storage made anew, the
// emitter's refresh of what derives from the parameter).
//
// Failure: a receiver that holds null, or an entity the world no longer
// lists, fails with "Invalid Instance Type". A lightning index out of range
// does nothing and reads 0 or false; a master id that names no particle
// emitter does nothing; an end-position id that names no entity means none.
// Threads: the thread that runs the VM.

#include "squirrel/bind/ScriptClassTable.h"

class CEntityLightning;
class CEntityParticleEmitter;

namespace SquirrelBind
{
namespace CEffectAccessors
{
// The limit n (1 for n <= 0), the capacity rounded up to a multiple of 4,
// and no live particles.
void SetParticlesMax(CEntityParticleEmitter* emitter, int count);
// (R, G, B, A) of a 0xAARRGGBB word, each byte / 255.
void SetColorBase(CEntityParticleEmitter* emitter, unsigned colour);
// 0 below 0.0001, else 1 / (d * d).
void SetSoftnessStartDistance(CEntityParticleEmitter* emitter, float distance);
// How many segment effects fit along the lightning; 0 out of range.
int GetSegmentFxCount(CEntityLightning* lightning, int index);
} // namespace CEffectAccessors

// The accessors of each effect entity's script class, as rows of its method
// list (ScriptClassTable.h).
TScriptMethodRows EmitterAccessors();
TScriptMethodRows LightningAccessors();
TScriptMethodRows CableAccessors();
TScriptMethodRows FogVolumeAccessors();
TScriptMethodRows OccluderAccessors();
TScriptMethodRows EnvMapAccessors();
TScriptMethodRows FlareAccessors();
TScriptMethodRows RainBoxAccessors();
TScriptMethodRows VuriviruEntityAccessors();
// CFlamethrower.
void RegisterFlamethrower();
} // namespace SquirrelBind

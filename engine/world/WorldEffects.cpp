#include "engine/world/WorldEffects.h"

#include "core/log/StandInCalls.h"

namespace
{
// The effects as the world sees them before the shell installs them.
class CWorldEffectsNone : public IWorldEffects
{
public:
    void FireParticleEvents() override { GStandInCalls.Record("CEntityParticleEmitter::FireParticleEvents"); }
    TDynArray<int>& ParticleDeadEvents() override { return m_deadEvents; }

private:
    TDynArray<int> m_deadEvents;
};

CWorldEffectsNone GWorldEffectsNone;
} // namespace

constinit TInstalledService<IWorldEffects> GWorldEffects{GWorldEffectsNone};

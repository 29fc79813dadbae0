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
    void RainPreTransformTick() override { GStandInCalls.Record("CRainMap::PreTransformTick"); }
    void RainGatherRenderList() override { GStandInCalls.Record("CRainMap::GatherRenderList"); }
    void RainClear() override { GStandInCalls.Record("CRainMap::Clear"); }
    void FlamethrowerUpdate() override { GStandInCalls.Record("CFlamethrower::Update"); }

private:
    TDynArray<int> m_deadEvents;
};

CWorldEffectsNone GWorldEffectsNone;
} // namespace

constinit TInstalledService<IWorldEffects> GWorldEffects{GWorldEffectsNone};

namespace
{
void LightningUpdateableNone(CEntity&, bool) {}
} // namespace

constinit TInstalledService<TLightningUpdateable> GLightningUpdateable{LightningUpdateableNone};

/*
 * Supplies fallbacks for the world's effects and for the lightning visibility callback, so callers
 * can use either service without testing whether one was installed.
 */
#include "engine/world/WorldEffects.h"

namespace
{
// The effects as the world sees them before the shell installs them.
class CWorldEffectsNone : public IWorldEffects
{
public:
    void FireParticleEvents() override {}
    TDynArray<int>& ParticleDeadEvents() override { return m_deadEvents; }
    void RainPreTransformTick() override {}
    void RainGatherRenderList() override {}
    void RainClear() override {}
    void FlamethrowerUpdate() override {}

private:
    // ParticleDeadEvents returns a reference, so even the fallback needs a real list to hand out.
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

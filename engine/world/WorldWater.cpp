#include "engine/world/WorldWater.h"

#include "core/log/StandInCalls.h"

namespace
{
// The water as the world sees it before the shell installs it.
class CWorldWaterNone : public IWorldWater
{
public:
    void Update() override { GStandInCalls.Record("CWaterRenderer::Update"); }
    void GatherRenderList() override { GStandInCalls.Record("CWaterRenderer::GatherRenderList"); }
};

CWorldWaterNone GWorldWaterNone;
} // namespace

constinit TInstalledService<IWorldWater> GWorldWater{GWorldWaterNone};

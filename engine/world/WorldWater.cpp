#include "engine/world/WorldWater.h"

namespace
{
// The water as the world sees it before the shell installs it.
class CWorldWaterNone : public IWorldWater
{
public:
    void Update() override {}
    void GatherRenderList() override {}
};

CWorldWaterNone GWorldWaterNone;
} // namespace

constinit TInstalledService<IWorldWater> GWorldWater{GWorldWaterNone};

#include "engine/world/WorldHost.h"

namespace
{
// What the world sees without an application: clocks at 0, nothing to unpause.
class CWorldHostNone : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {}; }
    void Unpause(uint32_t) override {}
};

CWorldHostNone GWorldHostNone;
} // namespace

constinit TInstalledService<IWorldHost> GWorldHost{GWorldHostNone};

/*
 * Supplies SDL's time as the default video clock, constant-initialised so that static constructors
 * elsewhere can already use it.
 */
#include "engine/video/VideoClock.h"

#include <SDL.h>

namespace
{
class CSdlVideoClock final : public IVideoClock
{
public:
    uint32_t GetTicks() override { return SDL_GetTicks(); }
    void Delay(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
};

constinit CSdlVideoClock GSdlVideoClock;
} // namespace

constinit TInstalledService<IVideoClock> GVideoClock{GSdlVideoClock};

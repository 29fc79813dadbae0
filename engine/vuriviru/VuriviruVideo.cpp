#include "engine/vuriviru/VuriviruVideo.h"

namespace
{
// A player without a pause or a destroy call has no instance that plays.
template <class TPlayer>
void PauseOn(TPlayer& player, int id)
{
    if constexpr (requires { player.Pause(id); })
        player.Pause(id);
}

template <class TPlayer>
void DestroyOn(TPlayer& player, int id)
{
    if constexpr (requires { player.DestroyInstance(id); })
        player.DestroyInstance(id);
}

IVuriviruVideo GPlayerVideo;
} // namespace

constinit TInstalledService<IVuriviruVideo> GVuriviruVideo{GPlayerVideo};

int IVuriviruVideo::CreateInstance(const char* name, bool flag, int value)
{
    return GVideoPlayer.CreateInstance(name, flag, value);
}

void IVuriviruVideo::Play(int id, const SVideoOptionsPlay& options) { GVideoPlayer.Play(id, options); }

void IVuriviruVideo::Pause(int id) { PauseOn(GVideoPlayer, id); }

void IVuriviruVideo::DestroyInstance(int id) { DestroyOn(GVideoPlayer, id); }

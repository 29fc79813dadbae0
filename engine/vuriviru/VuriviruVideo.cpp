#include "engine/vuriviru/VuriviruVideo.h"

namespace
{
// A player without one of these calls has no instance that plays.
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

template <class TPlayer>
bool IsPlayingOn(TPlayer& player, int id)
{
    if constexpr (requires { player.IsVideoPlaying(id); })
        return player.IsVideoPlaying(id);
    else
        return player.IsPlaying(id);
}

template <class TPlayer>
bool IsPausedOn(TPlayer& player, int id)
{
    if constexpr (requires { player.IsVideoPaused(id); })
        return player.IsVideoPaused(id);
    else
        return false;
}

template <class TPlayer>
void ResumeOn(TPlayer& player, int id)
{
    if constexpr (requires { player.Resume(id); })
        player.Resume(id);
}

template <class TPlayer>
void GoToOn(TPlayer& player, int id, float seconds)
{
    if constexpr (requires { player.GoTo(id, seconds); })
        player.GoTo(id, seconds);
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

bool IVuriviruVideo::IsVideoPlaying(int id) { return IsPlayingOn(GVideoPlayer, id); }

bool IVuriviruVideo::IsVideoPaused(int id) { return IsPausedOn(GVideoPlayer, id); }

void IVuriviruVideo::Resume(int id) { ResumeOn(GVideoPlayer, id); }

void IVuriviruVideo::Stop(int id, float fade) { GVideoPlayer.Stop(id, fade); }

void IVuriviruVideo::GoTo(int id, float seconds) { GoToOn(GVideoPlayer, id, seconds); }

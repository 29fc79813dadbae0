#include "engine/vuriviru/VuriviruVideo.h"

namespace
{
IVuriviruVideo GNoVideo;
} // namespace

constinit TInstalledService<IVuriviruVideo> GVuriviruVideo{GNoVideo};

// Without a player no instance is made (id 0 is none), so nothing plays.
int IVuriviruVideo::CreateInstance(const char*, bool, int) { return 0; }

void IVuriviruVideo::Play(int, const SVideoOptionsPlay&) {}

void IVuriviruVideo::Pause(int) {}

void IVuriviruVideo::DestroyInstance(int) {}

bool IVuriviruVideo::IsVideoPlaying(int) { return false; }

bool IVuriviruVideo::IsVideoPaused(int) { return false; }

void IVuriviruVideo::Resume(int) {}

void IVuriviruVideo::Stop(int, float) {}

void IVuriviruVideo::GoTo(int, float) {}

bool IVuriviruVideo::IsFullscreenVideoPlaying() const { return false; }

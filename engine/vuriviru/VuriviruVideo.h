#pragma once
// The video player as a node's main slot uses it: one instance per node
// that shows its video, made, started and paused until the timeline plays
// it, and destroyed when the slot shows something else. By default the
// calls go to GVideoPlayer; tests install their own recorder.

#include "core/base/InstalledService.h"
#include "engine/sound/VideoPlayerStandIn.h"

class IVuriviruVideo
{
public:
    virtual ~IVuriviruVideo() = default;
    virtual int CreateInstance(const char* name, bool flag, int value);
    virtual void Play(int id, const SVideoOptionsPlay& options);
    virtual void Pause(int id);
    virtual void DestroyInstance(int id);
};

extern TInstalledService<IVuriviruVideo> GVuriviruVideo;

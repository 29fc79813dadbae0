#pragma once
// The video player as a node uses it: one instance per node that shows its
// video, made, started and paused by its main slot until the timeline plays
// it, kept in step by the timeline, and destroyed when the slot shows
// something else. The video player installs itself here when it is made;
// without one no video plays (tests install their own recorder).

#include "core/base/InstalledService.h"
#include "engine/render/VideoPlayerRender.h"

class IVuriviruVideo
{
public:
    virtual ~IVuriviruVideo() = default;
    virtual int CreateInstance(const char* name, bool flag, int value);
    virtual void Play(int id, const SVideoOptionsPlay& options);
    virtual void Pause(int id);
    virtual void DestroyInstance(int id);
    // What the timeline asks of a running video.
    virtual bool IsVideoPlaying(int id);
    virtual bool IsVideoPaused(int id);
    virtual void Resume(int id);
    virtual void Stop(int id, float fade);
    virtual void GoTo(int id, float seconds);
    // Whether a fullscreen video covers the screen.
    virtual bool IsFullscreenVideoPlaying() const;
};

extern constinit TInstalledService<IVuriviruVideo> GVuriviruVideo;

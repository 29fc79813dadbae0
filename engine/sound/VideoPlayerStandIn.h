#pragma once
// Stand-in for the video player until it is built: what start-up, the frame
// and shutdown call, under the real names. Instances get ids but nothing ever
// plays. The video player replaces this file.

#include "core/base/String.h"

struct SVideoOptionsPlay
{
    String m_path;
    float m_numbers[4] = {};
    bool m_flags[6] = {};
};

class CVideoPlayer
{
public:
    void Init() {}
    void Shutdown() {}
    int CreateInstance(const char*, bool, int) { return ++m_lastInstance; }
    void Play(int, const SVideoOptionsPlay&) {}
    bool IsPlaying(int) const { return false; }
    void Stop(int, float) {}
    void SetTimeMultiplier(float) {}
    // Hook for a re-created sound engine.
    void SetSoundSystem() {}
    void GatherRenderListDebug() {}
    // The renderer's lists have just changed sides (both command mutexes held).
    void OnThreadSynch() {}

private:
    int m_lastInstance = 0;
};

inline CVideoPlayer GVideoPlayer;

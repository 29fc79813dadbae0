#pragma once
// CVideoPlayerInstance: one video slot of the video player, on the player's
// render side. It holds the files still to play of its request and opens them
// one after the other, each at the cutscene sound level scaled by the
// video's own ".info" file (section "Main", key "Volume"; 1.0 without one).
//
// Failure: a file that cannot be opened is logged and stops the instance.
// Threads: the render side of the video player alone.

#include "core/base/DynArray.h"
#include "core/base/String.h"

struct VideoPlay;

class CVideoPlayerInstance
{
public:
    CVideoPlayerInstance() = default;
    ~CVideoPlayerInstance();
    CVideoPlayerInstance(const CVideoPlayerInstance&) = delete;
    CVideoPlayerInstance& operator=(const CVideoPlayerInstance&) = delete;

    // Opens the first file of the list and removes it from the list; true
    // when a video is open. A looping request caches the pictures of its last
    // file only (the one opened when it is alone in the list).
    bool BOpenNext();

    // The volume factor of a video's info file ("<folder>\<name>.info").
    static float ReadInfoVolume(const String& file);
    // The info file's path for a video file.
    static String InfoPath(const String& file);

    TDynArray<String> m_files; // still to open; the first is the next
    String m_currentFile;
    VideoPlay* m_video = nullptr;
    bool m_loopVideo = false;
    bool m_stopped = true;
    float m_appliedVolume = 1.0f;
    int m_gotoFrame = -1;
    int m_isLastFrame = 0;
    bool m_wasLastFrame = false;

private:
    // Makes the textures the instance's pictures are drawn from; the
    // instance draws nothing yet, so there are none.
    void CreateTextures() {}
};

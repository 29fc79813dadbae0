#pragma once
// The video layer between the video player and the decoding thread: opens a
// video through the engine's files (or the C library's, without installed
// callbacks), waits for its first picture, paces pictures to the video clock
// (engine/video/VideoClock.h) and skips late ones, keeps every picture of a
// looping file to replay it (up to a bound; a longer loop is logged and
// streamed), seeks by frame, and plays the video's own sound
// through the one sound output of all videos (engine/video/VideoSound.h).
//
// Pictures are IYUV: one block of width x height x 2 bytes holding the Y
// plane (width x height), then U and V (width/2 x height/2 each). The plane
// pointers stay valid until the next update, seek or close.
//
// Failure: VideoOpen is null when the decoder cannot start (logged) or stops
// before its first picture (quiet); the result of opening the sound device
// is not checked (the video then plays silent).
// Threads: everything runs on the thread of the video player's render side;
// only the sound output is shared with SDL's audio thread, which takes the
// sound from the decoder as it comes (the render side's frames do not pace
// it). An open with sound waits for 100 ms of it beyond the first picture.

#include <cstddef>
#include <cstdint>

struct VideoPlay;

// The engine's file callbacks: open(name) gives a handle or null; read gives
// the bytes read, 0 at the end, -1 on error; close ends the handle.
using VideoOpenFunction = void* (*)(const char* name);
using VideoReadFunction = long (*)(void* handle, void* buffer, long length);
using VideoCloseFunction = void (*)(void* handle);

// Installs the callbacks VideoOpen reads through; any null: the C library's.
void VideoSetIO(VideoOpenFunction open, VideoReadFunction read, VideoCloseFunction close);
// Starts SDL's audio subsystem if it does not run.
void VideoInit();
// Closes the sound device (and the audio subsystem when VideoInit started it).
void VideoShutdown();

VideoPlay* VideoOpen(const char* path, bool cacheFrames);
// Closes the video, empties the sound queue (of every video) when it has
// sound, and frees everything.
void VideoClose(VideoPlay* video);

// Advances to the picture due now; true when a new picture is current. The
// first call starts the clock (and the sound).
bool VideoUpdate(VideoPlay* video);
bool VideoIsNextFrameReady(VideoPlay* video);
// True when a picture at the frame is current afterwards.
bool VideoGotoFrame(VideoPlay* video, int frame);
bool VideoIsOnLastFrame(VideoPlay* video);
// Decoding has ended and pictures are not cached (also a loop that grew too
// long to cache: its player opens the file again for the next pass).
bool VideoIsDone(VideoPlay* video);
bool VideoIsPaused(VideoPlay* video);
void VideoPause(VideoPlay* video);
void VideoResume(VideoPlay* video);
// The most pixel bytes a looping file keeps for its replay: 512 MiB, about
// 12 s of 720p. A longer loop stops caching (logged) and plays from its file
// on each pass. Tests lower it.
constexpr size_t VideoDefaultLoopCacheBound = size_t(512) << 20;
void VideoSetLoopCacheBound(size_t bytes);
// The one volume of all video sound, clamped to 0..1.
void VideoSetVolume(float volume);

// The clock's frame: elapsed milliseconds / frame duration.
int VideoGetCurrentFrame(VideoPlay* video);
// 1000 / frame duration.
float VideoGetFPS(VideoPlay* video);
int VideoGetYWidth(VideoPlay* video);
int VideoGetYHeight(VideoPlay* video);
int VideoGetUVWidth(VideoPlay* video);
int VideoGetUVHeight(VideoPlay* video);
const uint8_t* VideoGetYMemory(VideoPlay* video);
const uint8_t* VideoGetUMemory(VideoPlay* video);
const uint8_t* VideoGetVMemory(VideoPlay* video);

#pragma once
// The video sound output shared by every open video: one SDL audio device,
// one queue of sound packets and one volume. The video layer feeds it, and
// the audio callback tops it up straight from the decoders of the videos
// playing, as they decode; SDL's audio thread drains it through the
// callback.
//
// The queue and the volume are shared with the audio thread: every writer
// holds SDL's audio lock (the callback runs under it). The device counts as
// open from the moment it was asked to open, whether or not SDL managed to:
// a device that failed leaves the videos silent. Under SDL's disk and dummy
// drivers, which carry one device, no device is asked for while the rest of
// the program holds SDL's audio (the sound engine's output): the sound event
// layer's mixer plays the queue on that device instead, and the writers hold
// its feed lock as well.

#include "external/theoraplay/theoraplay.h"

#include <SDL.h>

#include <cstdint>

// Starts SDL's audio subsystem unless it runs already.
void VideoSoundInit();
// Opens the device for the packet's rate and channels, paused, unless it is
// open with those already.
void VideoSoundOpenFor(const THEORAPLAY_AudioPacket& packet);
// Appends the packet to the queue, which then owns it; a packet whose node
// cannot be allocated is freed and dropped.
void VideoSoundQueue(const THEORAPLAY_AudioPacket* packet);
// Moves every packet the decoder has ready to the queue, in its order.
void VideoSoundQueueReady(THEORAPLAY_Context* decoder);
// From now on each fill first takes what the decoder has ready: the sound
// joins the queue as it is decoded, however late the render side's next
// update comes. Ended (before the decoder stops) by VideoSoundStopFeedFrom.
void VideoSoundFeedFrom(THEORAPLAY_Context* decoder);
void VideoSoundStopFeedFrom(THEORAPLAY_Context* decoder);
// Frees every queued packet (of every video).
void VideoSoundClearQueue();
// Starts (false) or stops (true) the device under the audio lock.
void VideoSoundPause(bool pause);
bool VideoSoundIsDeviceOpen();
// Closes the device and stops the audio subsystem when this layer started it.
void VideoSoundShutdown();

// The global volume, clamped to 0..1.
void VideoSoundSetVolume(float volume);

// Fills the buffer of 16-bit samples from the queue (after taking what the
// decoders fed from have ready), scaled by the volume and clipped, then
// silence; used up packets are freed. SDL's audio callback (the audio lock
// held).
void VideoSoundFill(uint8_t* stream, int length);

// For inspection: the audio format the device was opened with (valid while
// open) and the number of packets queued.
const SDL_AudioSpec& VideoSoundDeviceSpec();
int VideoSoundQueuedPackets();

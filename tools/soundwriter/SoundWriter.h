#pragma once
// The sound writer: event projects and their sounds as the sound event
// system reads them, for the tests, the fuzz seeds and the sample data.
// A project goes to "<folder>/<file>.fev" and each of its sounds to
// "<folder>/<wave bank>.fsb/<sound file>", Ogg Vorbis made with
// libvorbisenc from float samples.

#include "platform/soundevent/SoundProjectFile.h"

#include <string>
#include <vector>

namespace SoundWriter
{
constexpr int SampleRate = 48000;

// A sound's samples at SampleRate, beside the project's sound record:
// mono, or frames of m_channels interleaved in Vorbis's channel order.
struct SSoundData
{
    std::vector<float> m_samples;
    int m_channels = 1;
};

// frequency Hz at amplitude for seconds (a sine).
SSoundData Tone(float frequency, float amplitude, float seconds);
// White noise at amplitude for seconds, fading out (seeded, so repeatable).
SSoundData NoiseBurst(float amplitude, float seconds, unsigned seed);
// A short click: a decaying pulse.
SSoundData Click(float amplitude);
// Exactly frames samples of silence (for sizes of sample memory).
SSoundData Silence(unsigned frames);

// One sound of the mono sounds as its channels, in order; the shorter ones
// end in silence.
SSoundData Channels(const std::vector<SSoundData>& channels);

// The Ogg Vorbis bytes of sound; empty when libvorbisenc refuses.
std::vector<unsigned char> EncodeVorbis(const SSoundData& sound);

// An empty project named name with the category "master" and one wave bank.
SoundProjectFile::SProject MakeProject(const char* name, const char* waveBank);
// Appends a category under parent (an index; 0 is "master"); its index.
uint32_t AddCategory(SoundProjectFile::SProject& project, const char* name, int32_t parent = 0, float volume = 1.0f);
// Appends a group under parent (-1: top); its index.
uint32_t AddGroup(SoundProjectFile::SProject& project, const char* name, int32_t parent = -1);
// Appends a sound of the first wave bank; its index.
uint32_t AddSound(SoundProjectFile::SProject& project, const char* file);
// Appends an event of group and category playing sound (none when
// sound is negative); the event.
SoundProjectFile::SEvent& AddEvent(SoundProjectFile::SProject& project, const char* name, uint32_t group,
                                   uint32_t category, int sound, bool loop = false);

// Writes "<folder>/<file>" and the sounds (one per sound record, in order);
// false with a message on standard error when a file cannot be written.
bool WriteProject(const SoundProjectFile::SProject& project, const std::vector<SSoundData>& sounds,
                  const std::string& folder, const std::string& file);
} // namespace SoundWriter

#pragma once
// Measures of mixed sound for the tests that listen to it: interleaved
// stereo float frames at 48000 Hz, as the event layer mixes them and as a
// recording of the game's 16-bit output reads back.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace SoundMeasures
{
constexpr int Rate = 48000;

// The peak of both channels (or of one, 0 left and 1 right) over [from, to)
// seconds.
inline float PeakBetween(const std::vector<float>& mix, float from, float to, int channel = -1)
{
    float peak = 0.0f;
    const size_t end = std::min(mix.size(), static_cast<size_t>(std::max(to, 0.0f) * Rate) * 2);
    for (size_t i = static_cast<size_t>(std::max(from, 0.0f) * Rate) * 2; i < end; ++i)
    {
        if (channel < 0 || static_cast<int>(i % 2) == channel)
            peak = std::max(peak, std::fabs(mix[i]));
    }
    return peak;
}

// Full scale in decibels of a peak.
inline float Decibels(float peak) { return 20.0f * std::log10(std::max(peak, 1e-9f)); }

// The decay time of the mix from its start, by backward integration of its
// energy: three times the time it takes from -5 to -25 dB. Negative when it
// never falls that far.
inline float DecayTime(const std::vector<float>& mix)
{
    const size_t frames = mix.size() / 2;
    std::vector<double> energy(frames + 1, 0.0);
    for (size_t f = frames; f-- > 0;)
        energy[f] = energy[f + 1] + mix[f * 2] * mix[f * 2] + mix[f * 2 + 1] * mix[f * 2 + 1];
    if (energy[0] <= 0.0)
        return -1.0f;
    double at5 = -1.0;
    double at25 = -1.0;
    for (size_t f = 0; f < frames && at25 < 0.0; ++f)
    {
        const double level = 10.0 * std::log10(std::max(energy[f], 1e-30) / energy[0]);
        if (at5 < 0.0 && level <= -5.0)
            at5 = static_cast<double>(f) / Rate;
        if (level <= -25.0)
            at25 = static_cast<double>(f) / Rate;
    }
    return at5 >= 0.0 && at25 >= 0.0 ? static_cast<float>(3.0 * (at25 - at5)) : -1.0f;
}

// The amplitude of a tone of hertz in one channel (0 left, 1 right) over the
// frames [from, to) of the mix (Goertzel's); exact for a whole number of its
// periods.
inline double ToneLevel(const std::vector<float>& mix, int channel, double hertz, size_t from, size_t to)
{
    to = std::min(to, mix.size() / 2);
    if (to <= from)
        return 0.0;
    const double coefficient = 2.0 * std::cos(6.283185307179586 * hertz / Rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t f = from; f < to; ++f)
    {
        const double s0 = mix[f * 2 + static_cast<size_t>(channel)] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2);
    return 2.0 * std::sqrt(power) / static_cast<double>(to - from);
}
} // namespace SoundMeasures

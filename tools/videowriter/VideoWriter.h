#pragma once
// The sample video writer: encodes generated pictures and a tone with
// libtheora's and libvorbis's encoders into an Ogg file (.ogv), for the
// tests, the benchmark and the sample data.
//
// The pictures: vertical bars that move one column step a frame over a dark
// ground, the frame number written in binary as a row of light and dark
// blocks at the top, and flat chroma planes whose values change with the
// frame. The tone is a sine of a given pitch at half amplitude on every
// channel. Both are reproducible from the frame or sample index, so a reader
// of the file can compare what it decodes with what was written.

#include <cstdint>
#include <string>
#include <vector>

namespace VideoWriter
{
struct SVideoWriteOptions
{
    // Picture size (even numbers); 0 frames writes a file without a video stream.
    unsigned m_width = 64;
    unsigned m_height = 48;
    unsigned m_frames = 10;
    unsigned m_fpsNumerator = 10;
    unsigned m_fpsDenominator = 1;
    // The stream's header states a frame-rate denominator of 0 (the pictures
    // are encoded at the rate above).
    bool m_zeroFpsDenominator = false;
    // After the picture of this index, the encoder repeats it this many times
    // (duplicate frames of no data).
    unsigned m_repeatAfterFrame = 0;
    unsigned m_repeatCount = 0;
    // Sound: a rate of 0 writes no sound stream. The sound lasts the video's
    // length, or m_soundSeconds when there is no video.
    unsigned m_soundRate = 0;
    unsigned m_soundChannels = 1;
    float m_toneHz = 440.0f;
    float m_soundSeconds = 1.0f;
    // Holds every sound page back until the last picture page is written, as
    // files of writers that never interleave do: a reader meets the whole
    // picture stream before the first sound.
    bool m_soundAfterPictures = false;
    // The sound stream carries its headers and no sound at all.
    bool m_soundHeadersOnly = false;
};

// The frame-number blocks: this many across the top row, each BlockSize
// pixels square, the lowest bit first.
constexpr unsigned NumberBlocks = 8;
constexpr unsigned BlockSize = 8;
constexpr uint8_t LightLuma = 220;
constexpr uint8_t DarkLuma = 30;

// The generated picture of a frame as planes Y, U, V (IYUV: width x height,
// then width/2 x height/2 twice).
std::vector<uint8_t> MakePicture(unsigned frame, unsigned width, unsigned height);
// The generated tone's sample at a frame index (the same on every channel).
float ToneSample(uint64_t frame, unsigned rate, float toneHz);
// The frame number read back from the blocks of a decoded luma plane.
unsigned ReadFrameNumber(const uint8_t* luma, unsigned width);

// The file's bytes; empty when an encoder refuses the options.
std::vector<uint8_t> EncodeVideo(const SVideoWriteOptions& options);
// Writes the file; false when encoding or writing fails.
bool WriteVideo(const std::string& path, const SVideoWriteOptions& options);
} // namespace VideoWriter

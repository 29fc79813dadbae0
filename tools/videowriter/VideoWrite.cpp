// videowrite: writes a sample video (moving bars, the frame number in blocks,
// a 440 Hz tone) as an Ogg file with a Theora and optionally a Vorbis stream.
//
//     videowrite <path> <width> <height> <frames> <fps> <sound rate, 0 for none>
//
// Sizes are even numbers from 16 to 1920 (height 1080), frames 1 to 10000,
// fps 1 to 120, the sound rate 0 or 8000 to 48000 Hz (mono).
//
// Exit status: 0 when the file was written; 1 when encoding or writing failed
// (message on standard error); 2 for a bad command line.

#include "tools/videowriter/VideoWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{
const char* const Usage = "usage: videowrite <path> <width 16-1920> <height 16-1080> <frames 1-10000> <fps 1-120> "
                          "<sound rate 0 or 8000-48000>\n";

bool ParseNumber(const char* text, unsigned low, unsigned high, unsigned& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || parsed < low || parsed > high)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    VideoWriter::SVideoWriteOptions options;
    if (argc != 7 || !ParseNumber(argv[2], 16, 1920, options.m_width) ||
        !ParseNumber(argv[3], 16, 1080, options.m_height) || options.m_width % 2 || options.m_height % 2 ||
        !ParseNumber(argv[4], 1, 10000, options.m_frames) || !ParseNumber(argv[5], 1, 120, options.m_fpsNumerator) ||
        !ParseNumber(argv[6], 0, 48000, options.m_soundRate) ||
        (options.m_soundRate != 0 && options.m_soundRate < 8000))
    {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (!VideoWriter::WriteVideo(argv[1], options))
    {
        std::fprintf(stderr, "videowrite: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

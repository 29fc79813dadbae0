// Ogg Vorbis sounds read from memory: decoded whole into float frames, or
// for a stream decoded block by block while it plays.

#include "platform/soundevent/SoundEventInternal.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace
{
struct SMemoryRead
{
    const LayerVector<uint8_t>* m_bytes;
    size_t m_at = 0;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    auto* read = static_cast<SMemoryRead*>(source);
    const size_t left = read->m_bytes->size() - read->m_at;
    const size_t wanted = size && count <= left / size ? size * count : left - left % (size ? size : 1);
    std::memcpy(buffer, read->m_bytes->data() + read->m_at, wanted);
    read->m_at += wanted;
    return size ? wanted / size : 0;
}

int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* read = static_cast<SMemoryRead*>(source);
    const auto size = static_cast<ogg_int64_t>(read->m_bytes->size());
    ogg_int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<ogg_int64_t>(read->m_at) : size;
    if (offset > size || offset < -size || base + offset < 0 || base + offset > size)
        return -1;
    read->m_at = static_cast<size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<SMemoryRead*>(source)->m_at); }

// The longest sound taken whole: ten minutes of 48 kHz stereo.
constexpr uint64_t MaxSamples = 600ull * 48000 * 2;

// Where each of Vorbis's channels goes in the mixer's order (front left,
// front right, centre, LFE, then the rear and side pairs), by channel
// count; counts the mixer has no layout for are refused.
const int* ChannelOrder(int channels)
{
    static const int Mono[] = {0};
    static const int Stereo[] = {0, 1};
    static const int Quad[] = {0, 1, 2, 3};
    // FL C FR RL RR LFE -> FL FR C LFE RL RR
    static const int Surround51[] = {0, 2, 1, 4, 5, 3};
    // FL C FR SL SR RC LFE -> FL FR C LFE RC SL SR
    static const int Surround61[] = {0, 2, 1, 5, 6, 4, 3};
    // FL C FR SL SR RL RR LFE -> FL FR C LFE RL RR SL SR
    static const int Surround71[] = {0, 2, 1, 6, 7, 4, 5, 3};
    switch (channels)
    {
        case 1: return Mono;
        case 2: return Stereo;
        case 4: return Quad;
        case 6: return Surround51;
        case 7: return Surround61;
        case 8: return Surround71;
        default: return nullptr;
    }
}
} // namespace

namespace SoundEvents
{
struct SStreamDecoder
{
    SMemoryRead m_read{nullptr};
    OggVorbis_File m_file;
    int m_channels = 1;
    const int* m_order = nullptr;
};

FMOD::Result DecodeVorbis(const LayerVector<uint8_t>& bytes, SDecodedSound& sound, bool stream)
{
    SMemoryRead source{&bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        return FMOD::ErrBadFile;
    const vorbis_info* info = ov_info(&file, -1);
    FMOD::Result result = FMOD::OK;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || !ChannelOrder(info->channels) || info->rate < 8000 || info->rate > 192000 || total < 0 ||
        static_cast<uint64_t>(total) * info->channels > MaxSamples)
        result = FMOD::ErrBadFile;
    else
    {
        sound.m_channels = info->channels;
        sound.m_rate = static_cast<int>(info->rate);
        sound.m_stream = stream;
        if (stream)
        {
            sound.m_frames = static_cast<uint32_t>(total);
            sound.m_file = bytes;
        }
        int section = 0;
        float** pcm = nullptr;
        long frames = 0;
        while (!stream && (frames = ov_read_float(&file, &pcm, 4096, &section)) != 0)
        {
            if (frames < 0 || sound.m_samples.size() + static_cast<uint64_t>(frames) * sound.m_channels > MaxSamples)
            {
                result = FMOD::ErrBadFile;
                break;
            }
            const int* order = ChannelOrder(sound.m_channels);
            const size_t at = sound.m_samples.size();
            sound.m_samples.resize(at + static_cast<size_t>(frames) * sound.m_channels);
            for (long f = 0; f < frames; ++f)
            {
                for (int c = 0; c < sound.m_channels; ++c)
                    sound.m_samples[at + static_cast<size_t>(f) * sound.m_channels + order[c]] = pcm[c][f];
            }
        }
        if (!stream)
            sound.m_frames = static_cast<uint32_t>(sound.m_samples.size() / sound.m_channels);
    }
    ov_clear(&file);
    return result;
}

SStreamDecoder* OpenStream(const SDecodedSound& sound)
{
    auto* decoder = SoundEventMemory::Make<SStreamDecoder>();
    if (!decoder)
        return nullptr;
    decoder->m_read = SMemoryRead{&sound.m_file};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&decoder->m_read, &decoder->m_file, nullptr, 0, callbacks) != 0)
    {
        SoundEventMemory::Destroy(decoder);
        return nullptr;
    }
    decoder->m_channels = sound.m_channels;
    decoder->m_order = ChannelOrder(sound.m_channels);
    const vorbis_info* info = ov_info(&decoder->m_file, -1);
    if (!decoder->m_order || !info || info->channels != sound.m_channels)
    {
        CloseStream(decoder);
        return nullptr;
    }
    return decoder;
}

void CloseStream(SStreamDecoder* decoder)
{
    if (!decoder)
        return;
    ov_clear(&decoder->m_file);
    SoundEventMemory::Destroy(decoder);
}

long ReadStream(SStreamDecoder* decoder, float* out, long frames)
{
    long done = 0;
    while (done < frames)
    {
        int section = 0;
        float** pcm = nullptr;
        const long got = ov_read_float(&decoder->m_file, &pcm, static_cast<int>(frames - done), &section);
        if (got <= 0)
            break;
        for (long f = 0; f < got; ++f)
        {
            for (int c = 0; c < decoder->m_channels; ++c)
                out[(done + f) * decoder->m_channels + decoder->m_order[c]] = pcm[c][f];
        }
        done += got;
    }
    return done;
}

bool SeekStream(SStreamDecoder* decoder, uint64_t frame)
{
    return ov_pcm_seek(&decoder->m_file, static_cast<ogg_int64_t>(frame)) == 0;
}
} // namespace SoundEvents

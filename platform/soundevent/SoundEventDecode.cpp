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
} // namespace

namespace SoundEvents
{
struct SStreamDecoder
{
    SMemoryRead m_read{nullptr};
    OggVorbis_File m_file;
    int m_channels = 1;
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
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 8000 || info->rate > 192000 || total < 0 ||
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
            for (long f = 0; f < frames; ++f)
            {
                for (int c = 0; c < sound.m_channels; ++c)
                    sound.m_samples.push_back(pcm[c][f]);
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
                out[(done + f) * decoder->m_channels + c] = pcm[c][f];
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

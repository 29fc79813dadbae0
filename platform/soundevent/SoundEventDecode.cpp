// Ogg Vorbis sounds decoded whole into float frames, read from memory.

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
FMOD::Result DecodeVorbis(const LayerVector<uint8_t>& bytes, SDecodedSound& sound)
{
    SMemoryRead source{&bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0)
        return FMOD::ErrBadFile;
    const vorbis_info* info = ov_info(&file, -1);
    FMOD::Result result = FMOD::OK;
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 8000 || info->rate > 192000)
        result = FMOD::ErrBadFile;
    else
    {
        sound.m_channels = info->channels;
        sound.m_rate = static_cast<int>(info->rate);
        int section = 0;
        float** pcm = nullptr;
        long frames = 0;
        while ((frames = ov_read_float(&file, &pcm, 4096, &section)) != 0)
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
    }
    ov_clear(&file);
    return result;
}
} // namespace SoundEvents

/*
 * Synthesises short sounds as float samples, builds event project records in memory, and writes
 * both to disk. A project starts in MakeProject and grows through the Add functions, which append
 * a record and, except for AddEvent, return its index for later records to refer to. WriteProject
 * then serialises the project and passes each sound through EncodeVorbis into its wave bank's
 * folder. Sound data is matched to sound records by position alone, so both must be added in the
 * same order.
 */
#include "tools/soundwriter/SoundWriter.h"

#include "tools/common/WholeFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace SoundWriter
{
namespace
{
constexpr float TwoPi = 6.283185307179586f;
// The quality of the encoder's variable bit rate (0 to 1).
constexpr float VorbisQuality = 0.6f;

// The header and body of a page are separate buffers owned by the ogg stream, so they are copied
// out before the next call on the stream can reuse them.
void AppendPage(std::vector<unsigned char>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

SSoundData Tone(float frequency, float amplitude, float seconds)
{
    SSoundData sound;
    // The fraction of a frame is cut off: 0.5 seconds gives 24000 frames, and zero seconds gives
    // an empty sound.
    const auto frames = static_cast<size_t>(seconds * SampleRate);
    sound.m_samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        sound.m_samples[i] = amplitude * std::sin(TwoPi * frequency * static_cast<float>(i) / SampleRate);
    return sound;
}

SSoundData NoiseBurst(float amplitude, float seconds, unsigned seed)
{
    SSoundData sound;
    const auto frames = static_cast<size_t>(seconds * SampleRate);
    sound.m_samples.resize(frames);
    // Seeds 0 and 1 give the same noise.
    unsigned state = seed ? seed : 1;
    for (size_t i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state fit a float exactly and map to -1 up to, but not
        // including, 1. With seed 1 the first state is 1015568748, shifted 3967065, which gives
        // about -0.527.
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        // The gain falls in a straight line from 1 at the first frame to 1/frames at the last.
        sound.m_samples[i] = amplitude * white * (1.0f - static_cast<float>(i) / static_cast<float>(frames));
    }
    return sound;
}

SSoundData Click(float amplitude)
{
    SSoundData sound;
    // 960 frames, or 20 ms. The 2000 Hz sine has a period of 24 frames and the envelope shrinks by
    // a factor e every 60, so the end has decayed to about e^-16 and the cut is inaudible.
    constexpr size_t Frames = SampleRate / 50;
    sound.m_samples.resize(Frames);
    for (size_t i = 0; i < Frames; ++i)
        sound.m_samples[i] = amplitude * std::exp(-static_cast<float>(i) / 60.0f) *
                             std::sin(TwoPi * 2000.0f * static_cast<float>(i) / SampleRate);
    return sound;
}

SSoundData Silence(unsigned frames)
{
    SSoundData sound;
    sound.m_samples.assign(frames, 0.0f);
    return sound;
}

// Each input is read as mono; its own m_channels is not looked at. An empty list gives zero
// channels, for which EncodeVorbis returns no bytes.
SSoundData Channels(const std::vector<SSoundData>& channels)
{
    SSoundData sound;
    sound.m_channels = static_cast<int>(channels.size());
    size_t frames = 0;
    for (const SSoundData& channel : channels)
        frames = std::max(frames, channel.m_samples.size());
    // Zero filling up front supplies the silence after shorter channels: {a, b, c} with {x}
    // becomes a x b 0 c 0.
    sound.m_samples.assign(frames * channels.size(), 0.0f);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        for (size_t f = 0; f < channels[c].m_samples.size(); ++f)
            sound.m_samples[f * channels.size() + c] = channels[c].m_samples[f];
    }
    return sound;
}

// Runs the libvorbis analysis chain: samples to blocks, blocks to packets, packets to Ogg pages,
// pages to bytes. A sound with channels but no frames still yields the headers and an ended
// stream.
std::vector<unsigned char> EncodeVorbis(const SSoundData& sound)
{
    std::vector<unsigned char> out;
    if (sound.m_channels < 1)
        return out;
    const auto channels = static_cast<size_t>(sound.m_channels);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, sound.m_channels, SampleRate, VorbisQuality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1); // a fixed serial number keeps the files repeatable
    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the three header packets out now, because Vorbis requires the first audio
    // packet to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    constexpr size_t Chunk = 4096;
    size_t at = 0;
    bool ended = false;
    while (!ended)
    {
        // at and count in frames.
        const size_t count = std::min(Chunk, sound.m_samples.size() / channels - at);
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            // The encoder wants one array per channel, so the interleaved frames are split up
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f)
            {
                for (size_t c = 0; c < channels; ++c)
                    buffer[c][f] = sound.m_samples[(at + f) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // One chunk may complete several blocks or none, so each stage is drained before more
        // samples are submitted.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (count == 0)
        {
            // pageout holds back partly filled pages; the flush writes out whatever is left.
            while (ogg_stream_flush(&stream, &page) != 0)
                AppendPage(out, page);
            ended = true;
        }
    }
    // The states are released in reverse order of set-up, with info last because the dsp state
    // refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

SoundProjectFile::SProject MakeProject(const char* name, const char* waveBank)
{
    SoundProjectFile::SProject project;
    project.m_name = name;
    // The master category must come first: index 0 is AddCategory's default parent, and -1 marks
    // it as having no parent itself.
    project.m_categories.push_back({"master", -1, 1.0f});
    project.m_waveBanks.push_back(waveBank);
    return project;
}

uint32_t AddCategory(SoundProjectFile::SProject& project, const char* name, int32_t parent, float volume)
{
    project.m_categories.push_back({name, parent, volume});
    return static_cast<uint32_t>(project.m_categories.size() - 1);
}

uint32_t AddGroup(SoundProjectFile::SProject& project, const char* name, int32_t parent)
{
    SoundProjectFile::SGroup group;
    group.m_name = name;
    group.m_parent = parent;
    project.m_groups.push_back(std::move(group));
    return static_cast<uint32_t>(project.m_groups.size() - 1);
}

uint32_t AddSound(SoundProjectFile::SProject& project, const char* file)
{
    SoundProjectFile::SSound sound;
    sound.m_file = file;
    project.m_sounds.push_back(std::move(sound));
    return static_cast<uint32_t>(project.m_sounds.size() - 1);
}

// The returned reference points into the project's event list, so finish with it before adding
// another event, which may move the elements.
SoundProjectFile::SEvent& AddEvent(SoundProjectFile::SProject& project, const char* name, uint32_t group,
                                   uint32_t category, int sound, bool loop)
{
    SoundProjectFile::SEvent event;
    event.m_name = name;
    event.m_group = group;
    event.m_category = category;
    if (sound >= 0)
        event.m_sounds.push_back({static_cast<uint32_t>(sound), loop, 1.0f, {}});
    project.m_events.push_back(std::move(event));
    return project.m_events.back();
}

// The project file is written first, then the sounds. The first failure stops the work and leaves
// the files already written in place.
bool WriteProject(const SoundProjectFile::SProject& project, const std::vector<SSoundData>& sounds,
                  const std::string& folder, const std::string& file)
{
    const LayerVector<uint8_t> bytes = SoundProjectFile::Write(project);
    std::error_code made;
    // The error code is not examined: if the folder could not be made, the write below fails and
    // reports it.
    std::filesystem::create_directories(folder, made);
    const std::string path = folder + "/" + file;
    if (!WriteWholeFile(path.c_str(), bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    // Pairs record i with sounds[i] and stops at the end of the shorter list.
    for (size_t i = 0; i < project.m_sounds.size() && i < sounds.size(); ++i)
    {
        const SoundProjectFile::SSound& sound = project.m_sounds[i];
        // Each record names its own bank by index, so the folder is worked out per sound: folder
        // "out", bank "gui" and file "a.ogg" give "out/gui.fsb/a.ogg".
        const std::string bankFolder = folder + "/" + project.m_waveBanks[sound.m_waveBank].c_str() + ".fsb";
        std::error_code error;
        std::filesystem::create_directories(bankFolder, error);
        const std::vector<unsigned char> encoded = EncodeVorbis(sounds[i]);
        const std::string soundPath = bankFolder + "/" + sound.m_file.c_str();
        // An empty result means the encoder refused the sound, which is reported like a failed
        // write.
        if (encoded.empty() || !WriteWholeFile(soundPath.c_str(), encoded.data(), encoded.size()))
        {
            std::fprintf(stderr, "cannot write %s\n", soundPath.c_str());
            return false;
        }
    }
    return true;
}
} // namespace SoundWriter

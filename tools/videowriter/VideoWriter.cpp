// Encodes in step: each picture is followed by the sound up to its end time,
// and both streams are flushed after every picture, sound first, so a
// reader finds the sound of a stretch before or beside its pictures (a
// sound page that waited to fill would trail a queue of pictures, and a
// player that waits for the first sound would wait behind them), unless
// the sound is asked to be held back behind every picture. The three
// header packets of each stream come first: both first packets on pages of
// their own (the stream beginnings), then the rest flushed.

#include "tools/videowriter/VideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace VideoWriter
{
namespace
{
// Light bars at 180 and dark ones at 60 leave room for coding loss, so a decoded bar can still be
// told light from dark.
constexpr uint8_t BarLight = 180;
constexpr uint8_t BarDark = 60;
constexpr unsigned BarPeriod = 16;
// A step of 4 in a period of 16 brings the bars back to the same place after 4 frames, so the bars
// alone can't identify a frame; the number blocks do that.
constexpr unsigned BarStepPerFrame = 4;
constexpr float ToneAmplitude = 0.5f;
constexpr float VorbisQuality = 0.4f;
// Theora's identification header: the frame-rate denominator's offset.
constexpr size_t FpsDenominatorOffset = 26;

// Header and body are separate buffers inside libogg and stay valid only until the stream is next
// used, so both are copied out at once, header first.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Holds the codec and Ogg state for one file. Encode runs once per object: it starts the streams,
// writes the headers, then alternates pictures and sound. The object can't be reused, because the
// sound position and the end-of-stream marks carry over.
class CEncoder
{
public:
    explicit CEncoder(const SVideoWriteOptions& options)
        : m_options(options)
    {
    }
    // Clears only what was really set up: m_theora is null and both flags are false until the
    // matching Start method succeeds, so an Encode that stopped halfway is cleaned up too.
    ~CEncoder()
    {
        if (m_theora)
            th_encode_free(m_theora);
        if (m_hasVideo)
            ogg_stream_clear(&m_videoStream);
        if (m_hasSound)
        {
            // The block and the analysis state refer to the Vorbis info, so they go before it, and
            // the info is cleared last.
            ogg_stream_clear(&m_soundStream);
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
            vorbis_comment_clear(&m_comment);
            vorbis_info_clear(&m_vorbisInfo);
        }
    }
    // A copy would share the codec handles and free them twice.
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;

    bool Encode(std::vector<uint8_t>& out);

private:
    bool StartVideo();
    bool StartSound();
    bool WriteHeaders(std::vector<uint8_t>& out);
    bool EncodePicture(unsigned frame, bool last);
    void EncodeSoundUntil(uint64_t endFrame, bool last);
    void DrainPages(std::vector<uint8_t>& out, bool withSound);

    // A reference, not a copy: the caller's options must outlive the encoder.
    const SVideoWriteOptions& m_options;
    // True once the stream exists; the later steps and the destructor go by these flags rather
    // than by the options.
    bool m_hasVideo = false;
    bool m_hasSound = false;
    th_enc_ctx* m_theora = nullptr;
    th_info m_theoraInfo;
    ogg_stream_state m_videoStream;
    ogg_stream_state m_soundStream;
    vorbis_info m_vorbisInfo;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    // Sound frames (one sample per channel) handed to Vorbis so far. It is also the tone's time,
    // so the sine runs on without a jump from one call to the next.
    uint64_t m_soundFrames = 0;
};

bool CEncoder::StartVideo()
{
    th_info_init(&m_theoraInfo);
    // Theora codes whole 16 x 16 macroblocks, so the coded size is rounded up while the picture
    // size keeps the real one: a height of 1080 gives 1088, and 1072 stays 1072.
    m_theoraInfo.frame_width = (m_options.m_width + 15) & ~15u;
    m_theoraInfo.frame_height = (m_options.m_height + 15) & ~15u;
    m_theoraInfo.pic_width = m_options.m_width;
    m_theoraInfo.pic_height = m_options.m_height;
    m_theoraInfo.fps_numerator = m_options.m_fpsNumerator;
    m_theoraInfo.fps_denominator = m_options.m_fpsDenominator;
    m_theoraInfo.aspect_numerator = 1;
    m_theoraInfo.aspect_denominator = 1;
    m_theoraInfo.colorspace = TH_CS_UNSPECIFIED;
    m_theoraInfo.pixel_fmt = TH_PF_420;
    // The top of Theora's 0 to 63 scale, which keeps the number blocks and bars close to what was
    // drawn.
    m_theoraInfo.quality = 63;
    m_theora = th_encode_alloc(&m_theoraInfo);
    // The encoder keeps its own copy of the settings, so the info can go whether or not the
    // allocation worked.
    th_info_clear(&m_theoraInfo);
    if (!m_theora)
        return false;
    // The serial number must differ from the sound stream's 2, since a reader separates the
    // interleaved pages by it.
    ogg_stream_init(&m_videoStream, 1);
    m_hasVideo = true;
    return true;
}

bool CEncoder::StartSound()
{
    vorbis_info_init(&m_vorbisInfo);
    if (vorbis_encode_init_vbr(&m_vorbisInfo, static_cast<long>(m_options.m_soundChannels),
                               static_cast<long>(m_options.m_soundRate), VorbisQuality) != 0)
    {
        // m_hasSound is still false here, so the destructor won't clear the info; it has to be
        // done on this path.
        vorbis_info_clear(&m_vorbisInfo);
        return false;
    }
    vorbis_comment_init(&m_comment);
    vorbis_analysis_init(&m_dsp, &m_vorbisInfo);
    vorbis_block_init(&m_dsp, &m_block);
    ogg_stream_init(&m_soundStream, 2);
    m_hasSound = true;
    return true;
}

bool CEncoder::WriteHeaders(std::vector<uint8_t>& out)
{
    ogg_page page;
    ogg_packet packet;
    if (m_hasVideo)
    {
        th_comment comment;
        th_comment_init(&comment);
        std::vector<ogg_packet> headers;
        std::vector<std::vector<uint8_t>> bodies;
        while (th_encode_flushheader(m_theora, &comment, &packet) > 0)
        {
            // The packet's memory belongs to the encoder and may be reused by the next call, so
            // the bytes are copied. The stored packets are pointed at these copies further down.
            bodies.emplace_back(packet.packet, packet.packet + packet.bytes);
            headers.push_back(packet);
        }
        th_comment_clear(&comment);
        if (headers.size() != 3)
            return false;
        // Only the written header changes, in its four denominator bytes; the encoder goes on with
        // the real frame rate, so the pictures and their timing are coded as usual.
        if (m_options.m_zeroFpsDenominator)
            std::memset(bodies[0].data() + FpsDenominatorOffset, 0, 4);
        for (size_t i = 0; i < headers.size(); ++i)
        {
            headers[i].packet = bodies[i].data();
            ogg_stream_packetin(&m_videoStream, &headers[i]);
            // Flushing after the first packet keeps it on a page of its own. The other two wait
            // until the sound's first page is out, because Ogg wants all stream beginnings before
            // any other page.
            if (i == 0)
                while (ogg_stream_flush(&m_videoStream, &page) > 0)
                    AppendPage(out, page);
        }
    }
    if (m_hasSound)
    {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&m_soundStream, &identification);
        while (ogg_stream_flush(&m_soundStream, &page) > 0)
            AppendPage(out, page);
        ogg_stream_packetin(&m_soundStream, &comments);
        ogg_stream_packetin(&m_soundStream, &codebooks);
    }
    if (m_hasVideo)
        while (ogg_stream_flush(&m_videoStream, &page) > 0)
            AppendPage(out, page);
    // Flushing here also ends the header page, so the first sound data starts on a fresh one.
    if (m_hasSound)
        while (ogg_stream_flush(&m_soundStream, &page) > 0)
            AppendPage(out, page);
    return true;
}

// Draws, pads and encodes one frame, leaving its packets queued in the video stream for
// DrainPages. Frames must come in order, with last set on the final one so that its packet ends
// the stream.
bool CEncoder::EncodePicture(unsigned frame, bool last)
{
    const unsigned w = m_options.m_width;
    const unsigned h = m_options.m_height;
    const unsigned fw = (w + 15) & ~15u;
    const unsigned fh = (h + 15) & ~15u;
    const std::vector<uint8_t> picture = MakePicture(frame, w, h);
    // The encoder takes whole coded frames; the picture sits at their top left.
    std::vector<uint8_t> luma(static_cast<size_t>(fw) * fh, DarkLuma);
    std::vector<uint8_t> cb(static_cast<size_t>(fw / 2) * (fh / 2), 128);
    std::vector<uint8_t> cr(cb.size(), 128);
    // MakePicture packs the planes without gaps: luma, then the two quarter-size chroma planes.
    // For 32 x 16 they start at 0, 512 and 640.
    const uint8_t* u = picture.data() + static_cast<size_t>(w) * h;
    const uint8_t* v = u + static_cast<size_t>(w / 2) * (h / 2);
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(&luma[static_cast<size_t>(y) * fw], &picture[static_cast<size_t>(y) * w], w);
    for (unsigned y = 0; y < fh / 2; ++y)
        for (unsigned x = 0; x < fw / 2; ++x)
        {
            // Edge values repeat beyond the picture so the chroma stays flat.
            const unsigned sx = x < w / 2 ? x : w / 2 - 1;
            // With a height of 20 the picture has 10 chroma rows and the coded frame 16, so rows
            // 10 to 15 repeat row 9.
            const unsigned sy = y < h / 2 ? y : h / 2 - 1;
            cb[static_cast<size_t>(y) * (fw / 2) + x] = u[static_cast<size_t>(sy) * (w / 2) + sx];
            cr[static_cast<size_t>(y) * (fw / 2) + x] = v[static_cast<size_t>(sy) * (w / 2) + sx];
        }
    th_ycbcr_buffer buffer;
    buffer[0] = {static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fw), luma.data()};
    buffer[1] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), cb.data()};
    buffer[2] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), cr.data()};
    // The duplicate count applies to the next frame submitted, so it is set before the picture
    // goes in. The loop below then collects the extra packets along with the picture's own.
    if (m_options.m_repeatCount > 0 && frame == m_options.m_repeatAfterFrame)
    {
        int count = static_cast<int>(m_options.m_repeatCount);
        if (th_encode_ctl(m_theora, TH_ENCCTL_SET_DUP_COUNT, &count, sizeof(count)) != 0)
            return false;
    }
    if (th_encode_ycbcr_in(m_theora, buffer) != 0)
        return false;
    ogg_packet packet;
    int result;
    while ((result = th_encode_packetout(m_theora, last ? 1 : 0, &packet)) > 0)
        ogg_stream_packetin(&m_videoStream, &packet);
    // Zero means the encoder has no more packets for this frame; a negative result is an error.
    return result == 0;
}

// Brings the sound up to endFrame, an absolute position and not a length; if that point is already
// reached, no samples are added. With last set it also closes the stream, so that call must be the
// final one.
void CEncoder::EncodeSoundUntil(uint64_t endFrame, bool last)
{
    const unsigned channels = m_options.m_soundChannels;
    while (m_soundFrames < endFrame)
    {
        const int count = static_cast<int>(std::min<uint64_t>(endFrame - m_soundFrames, 1024));
        float** buffer = vorbis_analysis_buffer(&m_dsp, count);
        for (int i = 0; i < count; ++i)
        {
            const float sample =
                ToneSample(m_soundFrames + static_cast<uint64_t>(i), m_options.m_soundRate, m_options.m_toneHz);
            for (unsigned c = 0; c < channels; ++c)
                buffer[c][i] = sample;
        }
        vorbis_analysis_wrote(&m_dsp, count);
        m_soundFrames += static_cast<uint64_t>(count);
    }
    // Writing zero samples tells Vorbis that the sound has ended, so the blocks drained below
    // include the tail and the end-of-stream mark.
    if (last)
        vorbis_analysis_wrote(&m_dsp, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1)
    {
        vorbis_analysis(&m_block, nullptr);
        vorbis_bitrate_addblock(&m_block);
        while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
            ogg_stream_packetin(&m_soundStream, &packet);
    }
}

// Flushes rather than waiting for full pages, which keeps the two streams in step at the cost of
// more page headers. With withSound false the sound packets stay queued in their stream until a
// later call takes them.
void CEncoder::DrainPages(std::vector<uint8_t>& out, bool withSound)
{
    ogg_page page;
    if (m_hasSound && withSound)
        while (ogg_stream_flush(&m_soundStream, &page) > 0)
            AppendPage(out, page);
    if (m_hasVideo)
        while (ogg_stream_flush(&m_videoStream, &page) > 0)
            AppendPage(out, page);
}

bool CEncoder::Encode(std::vector<uint8_t>& out)
{
    if (m_options.m_frames > 0 && !StartVideo())
        return false;
    if (m_options.m_soundRate > 0 && !StartSound())
        return false;
    if (!m_hasVideo && !m_hasSound)
        return false;
    if (!WriteHeaders(out))
        return false;
    // EncodeVideo has already turned away a zero numerator or denominator, so neither this
    // division nor the one by fps below can be by zero.
    const double fps = static_cast<double>(m_options.m_fpsNumerator) / m_options.m_fpsDenominator;
    const uint64_t rate = m_options.m_soundRate;
    if (!m_hasVideo)
    {
        // Without pictures the length comes from m_soundSeconds, and the whole tone is encoded in
        // one go.
        EncodeSoundUntil(static_cast<uint64_t>(m_options.m_soundSeconds * static_cast<double>(rate)), true);
        DrainPages(out, true);
        return true;
    }
    unsigned shownFrames = 0;
    for (unsigned frame = 0; frame < m_options.m_frames; ++frame)
    {
        const bool last = frame + 1 == m_options.m_frames;
        if (!EncodePicture(frame, last))
            return false;
        // Counts pictures as shown, not as encoded: a repeat count of 3 makes that frame add 4,
        // and the sound is carried on through the repeats.
        shownFrames +=
            1 + (m_options.m_repeatCount > 0 && frame == m_options.m_repeatAfterFrame ? m_options.m_repeatCount : 0);
        // The end is worked out from the total each time, so rounding never builds up. At 24 fps
        // and 22050 Hz the first picture ends at 918 and the second at 1837, giving 918 and then
        // 919 samples.
        if (m_hasSound && !m_options.m_soundHeadersOnly)
            EncodeSoundUntil(static_cast<uint64_t>(shownFrames / fps * static_cast<double>(rate)), last);
        DrainPages(out, !m_options.m_soundAfterPictures);
    }
    // Writes whatever sound is still queued, which is all of it when the sound was held back
    // behind the pictures.
    DrainPages(out, true);
    return true;
}
} // namespace

// Planar 4:2:0 picture of width * height * 3 / 2 bytes, so both sizes must be even. The same
// arguments give the same bytes, which lets a decoded frame be compared with a freshly made one.
std::vector<uint8_t> MakePicture(unsigned frame, unsigned width, unsigned height)
{
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            uint8_t value;
            if (y < BlockSize)
            {
                const unsigned block = x / BlockSize;
                // The frame number in binary, lowest bit at the left: frame 5 lights blocks 0 and
                // 2. Testing the block index first keeps the shift within the number's bits.
                value = block < NumberBlocks && ((frame >> block) & 1u) ? LightLuma : DarkLuma;
            }
            else
                value = (x + frame * BarStepPerFrame) % BarPeriod < BarPeriod / 2 ? BarLight : BarDark;
            picture[static_cast<size_t>(y) * width + x] = value;
        }
    const size_t chroma = static_cast<size_t>(width / 2) * (height / 2);
    uint8_t* u = picture.data() + static_cast<size_t>(width) * height;
    // The chroma is flat but changes with the frame, within 96 to 159 for the first plane and 97
    // to 160 for the second; frame 10 gives 126 and 110.
    std::memset(u, 96 + static_cast<int>(frame * 3 % 64), chroma);
    std::memset(u + chroma, 160 - static_cast<int>(frame * 5 % 64), chroma);
    return picture;
}

// The sample depends on its position alone, so any stretch can be computed by itself. The phase is
// kept in double so that it stays exact far into the tone. The rate must not be zero.
float ToneSample(uint64_t frame, unsigned rate, float toneHz)
{
    const double phase = 2.0 * M_PI * toneHz * static_cast<double>(frame) / rate;
    return ToneAmplitude * static_cast<float>(std::sin(phase));
}

// Reverses the top row of blocks drawn by MakePicture. The width is also taken as the row stride,
// so padded rows must be packed first. Blocks that don't fit whole in the width are left out, so a
// narrow picture yields only the number's low bits.
unsigned ReadFrameNumber(const uint8_t* luma, unsigned width)
{
    unsigned number = 0;
    for (unsigned block = 0; block < NumberBlocks && (block + 1) * BlockSize <= width; ++block)
    {
        // The middle pixel of the block, clear of the block's edges.
        const uint8_t value = luma[static_cast<size_t>(BlockSize / 2) * width + block * BlockSize + BlockSize / 2];
        // Comparing with the midpoint of the two levels tolerates the small changes that lossy
        // coding makes.
        if (value > (LightLuma + DarkLuma) / 2)
            number |= 1u << block;
    }
    return number;
}

std::vector<uint8_t> EncodeVideo(const SVideoWriteOptions& options)
{
    std::vector<uint8_t> out;
    if (options.m_width == 0 || options.m_height == 0 || options.m_width % 2 || options.m_height % 2 ||
        options.m_fpsNumerator == 0 || options.m_fpsDenominator == 0)
        return {};
    CEncoder encoder(options);
    // Encode may have written some pages before failing; they are dropped, so an empty result is
    // the one sign of failure.
    if (!encoder.Encode(out))
        return {};
    return out;
}

bool WriteVideo(const std::string& path, const SVideoWriteOptions& options)
{
    // Encoding comes before the file is opened, so a failed encode leaves an existing file at the
    // path untouched.
    const std::vector<uint8_t> bytes = EncodeVideo(options);
    if (bytes.empty())
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    // The flush pushes out stdio's buffer while its result can still be checked; a full disk may
    // show up only there.
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}
} // namespace VideoWriter

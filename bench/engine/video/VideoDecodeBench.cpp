// The sample intro's pictures (320 x 180, 45 frames at 30 a second, the
// size and length of the sample data's intro, without its sound so both
// sides decode the same streams) decoded by the decoding thread with its
// conversion to IYUV, all pictures taken off its queue by a consumer that
// waits for the thread's next read when the queue is empty (subject), against a
// plain libtheora loop on the benchmark's thread over the same bytes, which
// reads the picture region of each decoded frame in place (peer). Both
// first give the same pictures (count and a sum over every luma byte of the
// picture region), then run interleaved. Reports the time per whole file.

#include "bench/support/PeerPair.h"
#include "external/theoraplay/theoraplay.h"
#include "tests/support/TheoraMemoryIo.h"
#include "tools/videowriter/VideoWriter.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <string>
#include <vector>

namespace
{
struct SPictureSum
{
    unsigned m_pictures = 0;
    uint64_t m_lumaSum = 0;
    bool operator==(const SPictureSum&) const = default;
};

const std::vector<uint8_t>& SampleIntro()
{
    static const std::vector<uint8_t> bytes = []
    {
        VideoWriter::SVideoWriteOptions options;
        options.m_width = 320;
        options.m_height = 180;
        options.m_frames = 45;
        options.m_fpsNumerator = 30;
        return VideoWriter::EncodeVideo(options);
    }();
    return bytes;
}

// The memory I/O with a condition the consumer waits on: the decoding
// thread queues the pictures of what it has read before it reads again, and
// closes the I/O when it ends, so a picture queued after the consumer's look
// is always followed by a read or the close.
class CSignallingIo
{
public:
    explicit CSignallingIo(const std::vector<uint8_t>& bytes)
        : m_inner(bytes)
    {
        m_io.read = Read;
        m_io.close = Close;
        m_io.userdata = this;
    }

    THEORAPLAY_Io* Io() { return &m_io; }

    // The count of reads and closes so far.
    uint64_t Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    // Returns once there has been a read or a close after the given count;
    // at once after the close (only the thread's last steps remain).
    void WaitPast(uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || m_events != seen; });
    }

    bool Closed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }

private:
    static long Read(THEORAPLAY_Io* io, void* buffer, long length)
    {
        auto* self = static_cast<CSignallingIo*>(io->userdata);
        const long count = SMemoryIo::Read(self->m_inner.Io(), buffer, length);
        self->Signal(false);
        return count;
    }
    static void Close(THEORAPLAY_Io* io)
    {
        auto* self = static_cast<CSignallingIo*>(io->userdata);
        SMemoryIo::Close(self->m_inner.Io());
        self->Signal(true);
    }
    void Signal(bool closed)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_events;
            m_closed = m_closed || closed;
        }
        m_changed.notify_one();
    }

    SMemoryIo m_inner;
    THEORAPLAY_Io m_io;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_events = 0; // guarded by m_mutex
    bool m_closed = false; // guarded by m_mutex
};

SPictureSum DecodeWithThread(const std::vector<uint8_t>& bytes)
{
    SPictureSum sum;
    CSignallingIo io(bytes);
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 30, THEORAPLAY_VIDFMT_IYUV);
    while (THEORAPLAY_isDecoding(decoder))
    {
        const uint64_t seen = io.Events();
        const THEORAPLAY_VideoFrame* picture = THEORAPLAY_getVideo(decoder);
        if (!picture)
        {
            // Between the close and the thread's end nothing more is
            // signalled: that short step is yielded through.
            if (io.Closed())
                sched_yield();
            else
                io.WaitPast(seen);
            continue;
        }
        ++sum.m_pictures;
        const size_t luma = static_cast<size_t>(picture->width) * picture->height;
        for (size_t i = 0; i < luma; ++i)
            sum.m_lumaSum += picture->pixels[i];
        THEORAPLAY_freeVideo(picture);
    }
    THEORAPLAY_stopDecode(decoder);
    return sum;
}

// The plain loop: the whole file into the sync state at once, the one
// Theora stream's headers, then every packet decoded in order.
SPictureSum DecodeWithLibtheora(const std::vector<uint8_t>& bytes)
{
    SPictureSum sum;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    bool streamReady = false;
    th_dec_ctx* decoder = nullptr;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
        if (!streamReady)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamReady = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) > 0)
        {
            if (!decoder)
            {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    continue;
                decoder = th_decode_alloc(&info, setup);
                int level = 0;
                th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
            }
            if (th_decode_packetin(decoder, &packet, nullptr) != 0)
                continue;
            th_ycbcr_buffer ycbcr;
            th_decode_ycbcr_out(decoder, ycbcr);
            ++sum.m_pictures;
            for (unsigned row = 0; row < info.pic_height; ++row)
            {
                const unsigned char* line = ycbcr[0].data + (info.pic_y + row) * ycbcr[0].stride + info.pic_x;
                for (unsigned column = 0; column < info.pic_width; ++column)
                    sum.m_lumaSum += line[column];
            }
        }
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    if (streamReady)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return sum;
}

void BM_VideoDecodeSampleIntro(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = SampleIntro();
    const SPictureSum subject = DecodeWithThread(bytes);
    const SPictureSum peer = DecodeWithLibtheora(bytes);
    if (!PeerPair::SameResult(state, subject == peer && subject.m_pictures == 45,
                              std::to_string(subject.m_pictures) + " pictures against " +
                                  std::to_string(peer.m_pictures)))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(DecodeWithThread(bytes)); },
        [&] { benchmark::DoNotOptimize(DecodeWithLibtheora(bytes)); });
}
BENCHMARK(BM_VideoDecodeSampleIntro)->Unit(benchmark::kMillisecond);
} // namespace

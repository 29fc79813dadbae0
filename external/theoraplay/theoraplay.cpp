// The decoding thread and the queues it fills. The context's lock guards the
// two queues, their counters (pictures queued, sound time queued) and the
// flags the queries read (prepared, has video, has audio, decoding error,
// thread done); the thread takes it for every change of them and the
// caller's functions for every read. The halt request is an atomic the
// caller sets once and the thread polls between steps.

#include "external/theoraplay/theoraplay.h"

#include "external/theoraplay/theoraplay_blocks.h"
#include "external/theoraplay/theoraplay_convert.h"

#include "core/log/Log.h"
#include "core/system/DiskFile.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

// One worker thread per context turns Ogg data from the caller's I/O record into two linked lists,
// converted pictures and interleaved float sound, which the caller's functions pop from the head.
// The worker finds the streams, reads their headers, sets up the decoders, publishes the flags,
// then loops over packets until the end of the data, an error or a halt. The context outlives the
// thread, and the codec state is the worker's own and needs no lock. A start fills the context
// before creating the thread, and a stop joins the thread before freeing anything.
struct THEORAPLAY_Context
{
    int threadCreated;
    pthread_mutex_t lock;
    std::atomic<int> halt;
    int threadDone;
    pthread_t worker;
    // io, maxFrames, format and convert are written before the thread exists and not changed
    // afterwards, so the worker reads them without the lock.
    THEORAPLAY_Io* io;
    unsigned int maxFrames;
    int prepared;
    unsigned int videoFramesQueued;
    unsigned int audioMsQueued;
    int hasVideo;
    int hasAudio;
    int decodeError;
    int format;
    ConvertVideoFrameFn convert;
    // In each list head and tail are both null or both set. An append looks at the tail alone to
    // tell an empty queue, so a take that empties the list must clear the tail too.
    THEORAPLAY_VideoFrame* videoHead;
    THEORAPLAY_VideoFrame* videoTail;
    THEORAPLAY_AudioPacket* audioHead;
    THEORAPLAY_AudioPacket* audioTail;
};

namespace
{
constexpr long ReadBlockSize = 4096;
constexpr int MaxCodedDimension = 99999;
// The most bytes read while the stream headers are looked for: a file (or a
// device such as /dev/zero) that holds no Ogg page would be read for ever.
// Far above the headers of any real video, comments with pictures included.
constexpr unsigned long MaxHeaderBytes = 4ul << 20;
// The decoder sleeps this long between looks at a full picture queue.
constexpr useconds_t FullQueueSleepMicroseconds = 10000;

// Holds the context's lock for a scope. The mutex has default attributes, so a thread that already
// holds it must not make a second one.
class CContextLock
{
public:
    explicit CContextLock(THEORAPLAY_Context* ctx)
        : m_ctx(ctx)
    {
        pthread_mutex_lock(&m_ctx->lock);
    }
    ~CContextLock() { pthread_mutex_unlock(&m_ctx->lock); }
    CContextLock(const CContextLock&) = delete;
    CContextLock& operator=(const CContextLock&) = delete;

private:
    THEORAPLAY_Context* m_ctx;
};

// --- The C library's file as I/O ---
long IoFopenRead(THEORAPLAY_Io* io, void* buffer, long length)
{
    FILE* file = static_cast<FILE*>(io->userdata);
    const size_t count = std::fread(buffer, 1, static_cast<size_t>(length), file);
    // Bytes that arrived before an error are still handed over; -1 is returned only when the
    // failing call delivered nothing.
    if (count == 0 && std::ferror(file))
        return -1;
    return static_cast<long>(count);
}

void IoFopenClose(THEORAPLAY_Io* io)
{
    // The record was allocated by THEORAPLAY_startDecodeFile, so it is freed here with its file
    // and must not be touched after the close.
    std::fclose(static_cast<FILE*>(io->userdata));
    std::free(io);
}

ConvertVideoFrameFn ConversionOf(int format)
{
    switch (format)
    {
        case THEORAPLAY_VIDFMT_YV12: return ConvertVideoFrame420ToYV12;
        case THEORAPLAY_VIDFMT_IYUV: return ConvertVideoFrame420ToIYUV;
        case THEORAPLAY_VIDFMT_RGB: return ConvertVideoFrame420ToRGB;
        case THEORAPLAY_VIDFMT_RGBA: return ConvertVideoFrame420ToRGBA;
    }
    return nullptr;
}

// Everything the worker owns while it decodes.
struct SDecoder
{
    explicit SDecoder(THEORAPLAY_Context* context)
        : ctx(context)
    {
        // These leave every structure in a state its clear function accepts, so the destructor can
        // run after a failure at any step. The stream, dsp and block states are not initialised
        // here and have flags of their own instead.
        ogg_sync_init(&sync);
        vorbis_info_init(&vinfo);
        vorbis_comment_init(&vcomment);
        th_comment_init(&tcomment);
        th_info_init(&tinfo);
    }
    ~SDecoder()
    {
        if (tdec)
            th_decode_free(tdec);
        if (tsetup)
            th_setup_free(tsetup);
        // The block refers to the dsp state and the dsp state to vinfo, so they are cleared in
        // that order: block, dsp, info.
        if (vblockReady)
            vorbis_block_clear(&vblock);
        if (vdspReady)
            vorbis_dsp_clear(&vdsp);
        if (theoraFound)
            ogg_stream_clear(&tstream);
        if (vorbisFound)
            ogg_stream_clear(&vstream);
        th_info_clear(&tinfo);
        th_comment_clear(&tcomment);
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
        ogg_sync_clear(&sync);
    }
    SDecoder(const SDecoder&) = delete;
    SDecoder& operator=(const SDecoder&) = delete;

    bool Halted() const { return ctx->halt.load(std::memory_order_acquire) != 0; }

    // Reads one block into the sync state: the count read, or -1 when the
    // sync state refuses the buffer or the count, or when the headers have
    // not been found within MaxHeaderBytes (a failed read is <= 0).
    long ReadMore()
    {
        // The limit is 4 x 1048576 = 4194304 bytes, which is 1024 full blocks. Short reads count
        // only what they delivered, so they may take more calls to reach it.
        if (readingHeaders && headerBytesRead >= MaxHeaderBytes)
            return -1;
        char* buffer = ogg_sync_buffer(&sync, ReadBlockSize);
        if (!buffer)
            return -1;
        const long count = ctx->io->read(ctx->io, buffer, ReadBlockSize);
        if (count <= 0)
            return count;
        if (ogg_sync_wrote(&sync, count) != 0)
            return -1;
        if (readingHeaders)
            headerBytesRead += static_cast<unsigned long>(count);
        return count;
    }

    void PageToStreams(ogg_page* page)
    {
        // Each page is offered to both streams; libogg refuses a page whose serial number is not
        // the stream's own, so no routing by number is needed here.
        if (theoraFound)
            ogg_stream_pagein(&tstream, page);
        if (vorbisFound)
            ogg_stream_pagein(&vstream, page);
    }

    bool FindStreams();
    bool ReadRemainingHeaders();
    bool SetUpTheora();
    bool SetUpVorbis();
    // False on an error; true at the end of the data or on a halt.
    bool Decode();
    bool DecodeSound(bool& needPages);
    bool DecodePicture(bool& needPages, bool& pictureQueued);
    bool QueuePicture();
    void WaitWhileQueueFull();

    THEORAPLAY_Context* ctx;
    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    ogg_stream_state tstream;
    ogg_stream_state vstream;
    bool theoraFound = false;
    bool vorbisFound = false;
    bool readingHeaders = true; // until every header of the streams found is in
    unsigned long headerBytesRead = 0;
    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    th_info tinfo;
    th_comment tcomment;
    th_setup_info* tsetup = nullptr;
    th_dec_ctx* tdec = nullptr;
    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_dsp_state vdsp;
    vorbis_block vblock;
    bool vdspReady = false;
    bool vblockReady = false;
    double fps = 0.0;
    unsigned long framesCounted = 0;
    unsigned long soundFramesDecoded = 0;
};

bool SDecoder::FindStreams()
{
    for (;;)
    {
        if (ReadMore() <= 0)
            return false;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            // In Ogg the first pages of all streams come before any other page, so the first page
            // without the start flag ends the search. It may already carry the next headers and
            // has to be passed on, not dropped.
            if (!ogg_page_bos(&page))
            {
                PageToStreams(&page);
                return true;
            }
            ogg_stream_state candidate;
            if (ogg_stream_init(&candidate, ogg_page_serialno(&page)) != 0)
                return false;
            // The kind of a stream is known only from its first packet, so a temporary stream
            // state takes the page and each decoder is asked in turn whether the packet is its
            // header.
            ogg_stream_pagein(&candidate, &page);
            const bool gotPacket = ogg_stream_packetout(&candidate, &packet) == 1;
            if (gotPacket && !theoraFound && th_decode_headerin(&tinfo, &tcomment, &tsetup, &packet) >= 0)
            {
                // A plain structure copy hands the candidate's buffers to tstream, so the
                // candidate must not be cleared on this path. Once a stream of a kind is found,
                // later ones of that kind fall through to the clear below.
                tstream = candidate;
                theoraFound = true;
                theoraHeaders = 1;
            }
            else if (gotPacket && !vorbisFound && vorbis_synthesis_headerin(&vinfo, &vcomment, &packet) >= 0)
            {
                vstream = candidate;
                vorbisFound = true;
                vorbisHeaders = 1;
            }
            else
                ogg_stream_clear(&candidate);
        }
    }
}

bool SDecoder::ReadRemainingHeaders()
{
    // Both formats have three header packets, the first of which FindStreams has taken. A stream
    // that was not found is not waited for.
    while ((theoraFound && theoraHeaders < 3) || (vorbisFound && vorbisHeaders < 3))
    {
        while (theoraFound && theoraHeaders < 3 && ogg_stream_packetout(&tstream, &packet) == 1)
        {
            // A positive result means a header was taken, 0 means picture data has begun and a
            // negative one is an error. Data before the third header leaves the decoder without
            // its setup, so 0 fails as well.
            if (th_decode_headerin(&tinfo, &tcomment, &tsetup, &packet) <= 0)
                return false;
            ++theoraHeaders;
        }
        while (vorbisFound && vorbisHeaders < 3 && ogg_stream_packetout(&vstream, &packet) == 1)
        {
            if (vorbis_synthesis_headerin(&vinfo, &vcomment, &packet) != 0)
                return false;
            ++vorbisHeaders;
        }
        // Pages already buffered are used up before another block is read. Only one page is passed
        // on per round, so the packet loops above stop at the third header and leave data packets
        // in the stream for Decode.
        if (ogg_sync_pageout(&sync, &page) > 0)
            PageToStreams(&page);
        else if (ReadMore() <= 0)
            return false;
    }
    return true;
}

bool SDecoder::SetUpTheora()
{
    // The limits apply to the coded frame, whose sides are multiples of 16: a 1920 x 1080 picture
    // is coded as 1920 x 1088. The pictures handed out use the picture region instead.
    bool ok = tinfo.frame_width <= MaxCodedDimension && tinfo.frame_height <= MaxCodedDimension &&
              tinfo.colorspace < TH_CS_NSPACES && tinfo.pixel_fmt == TH_PF_420;
    if (ok)
    {
        // A rate of 30000 / 1001 gives about 29.97. A zero denominator gives 0.0, which
        // QueuePicture takes as an unknown rate.
        fps = tinfo.fps_denominator != 0 ? static_cast<double>(tinfo.fps_numerator) / tinfo.fps_denominator : 0.0;
        tdec = th_decode_alloc(&tinfo, tsetup);
        ok = tdec != nullptr;
    }
    if (ok)
    {
        // Level 0 turns the decoder's post-processing off.
        int level = 0;
        th_decode_ctl(tdec, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
    }
    // The setup data is needed only to allocate the decoder. It is freed on success and failure
    // alike, and the pointer is cleared so that the destructor does not free it again.
    th_setup_free(tsetup);
    tsetup = nullptr;
    return ok;
}

bool SDecoder::SetUpVorbis()
{
    if (vorbis_synthesis_init(&vdsp, &vinfo) != 0)
        return false;
    // Set as soon as the dsp state exists: if the block then fails, the destructor clears the dsp
    // state and leaves the block alone.
    vdspReady = true;
    if (vorbis_block_init(&vdsp, &vblock) != 0)
        return false;
    vblockReady = true;
    return true;
}

bool SDecoder::DecodeSound(bool& needPages)
{
    // Each round first empties the samples that are ready, then feeds one more packet, until the
    // stream has no whole packet left. All the sound at hand is thus queued before the next
    // picture packet is decoded.
    while (!Halted())
    {
        float** pcm = nullptr;
        const int frames = vorbis_synthesis_pcmout(&vdsp, &pcm);
        if (frames > 0)
        {
            auto* item = static_cast<THEORAPLAY_AudioPacket*>(std::calloc(1, sizeof(THEORAPLAY_AudioPacket)));
            if (!item)
                return false;
            const int channels = vinfo.channels;
            // The start time comes from the frames before this packet: at 44100 Hz the first
            // packet gets 0, and one after 1024 frames gets 1024 / 44100 x 1000 = 23.2, cut to 23.
            item->playms = static_cast<unsigned int>(static_cast<double>(soundFramesDecoded) / vinfo.rate * 1000.0);
            item->channels = channels;
            item->freq = static_cast<int>(vinfo.rate);
            item->frames = frames;
            item->samples = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(frames) * channels));
            if (!item->samples)
            {
                std::free(item);
                return false;
            }
            float* out = item->samples;
            // libvorbis gives one array per channel; the packet holds them interleaved, so stereo
            // becomes left 0, right 0, left 1, right 1.
            for (int frame = 0; frame < frames; ++frame)
                for (int channel = 0; channel < channels; ++channel)
                    *out++ = pcm[channel][frame];
            // Tells libvorbis that the samples are used up; without it the next
            // vorbis_synthesis_pcmout would return the same ones again. It has to follow the copy,
            // which reads the library's own buffers.
            vorbis_synthesis_read(&vdsp, frames);
            soundFramesDecoded += static_cast<unsigned long>(frames);

            // The item is complete before the lock is taken, so the caller waits only for the
            // linking and never sees a half-filled packet.
            CContextLock lock(ctx);
            if (ctx->audioTail)
                ctx->audioTail->next = item;
            else
                ctx->audioHead = item;
            ctx->audioTail = item;
            // THEORAPLAY_getAudio subtracts this same value, so the counter is back at 0 when the
            // queue is empty. Change both places together.
            ctx->audioMsQueued += item->playms;
            continue;
        }
        if (ogg_stream_packetout(&vstream, &packet) <= 0)
        {
            // With a picture stream present, that stream alone decides when to read on; otherwise
            // every gap in the sound would pull in more data while picture packets still wait.
            if (!theoraFound)
                needPages = true;
            return true;
        }
        // A packet that libvorbis refuses is skipped and the sound goes on with the next one.
        if (vorbis_synthesis(&vblock, &packet) == 0)
            vorbis_synthesis_blockin(&vdsp, &vblock);
    }
    return true;
}

bool SDecoder::QueuePicture()
{
    th_ycbcr_buffer ycbcr;
    if (th_decode_ycbcr_out(tdec, ycbcr) != 0)
        return true;
    auto* item = static_cast<THEORAPLAY_VideoFrame*>(std::calloc(1, sizeof(THEORAPLAY_VideoFrame)));
    if (!item)
        return false;
    // The count is raised after this call, so the first picture gets 0. At 30 frames a second the
    // second gets 1 / 30 x 1000 = 33.3, cut to 33.
    item->playms = fps == 0.0 ? 0u : static_cast<unsigned int>(static_cast<double>(framesCounted) / fps * 1000.0);
    item->fps = fps;
    item->width = tinfo.pic_width;
    item->height = tinfo.pic_height;
    item->format = ctx->format;
    item->pixels = ctx->convert(&tinfo, ycbcr);
    if (!item->pixels)
    {
        std::free(item);
        return false;
    }
    CContextLock lock(ctx);
    if (ctx->videoTail)
        ctx->videoTail->next = item;
    else
        ctx->videoHead = item;
    ctx->videoTail = item;
    ++ctx->videoFramesQueued;
    return true;
}

bool SDecoder::DecodePicture(bool& needPages, bool& pictureQueued)
{
    // At most one picture packet is decoded per call, so Decode can check the queue's limit after
    // each picture.
    if (ogg_stream_packetout(&tstream, &packet) <= 0)
    {
        needPages = true;
        return true;
    }
    ogg_int64_t granule = 0;
    const int result = th_decode_packetin(tdec, &packet, &granule);
    // A duplicate repeats the picture before it: nothing is queued, but its time passes. At 25
    // frames a second a picture, a duplicate and a picture give play times 0 and 80, with no item
    // for 40.
    if (result == TH_DUPFRAME)
        ++framesCounted;
    else if (result == 0)
    {
        if (!QueuePicture())
            return false;
        pictureQueued = true;
        ++framesCounted;
    }
    return true;
}

void SDecoder::WaitWhileQueueFull()
{
    for (;;)
    {
        {
            CContextLock lock(ctx);
            // Called after an append, so the queue never exceeds a maxFrames of 1 or more. With 2,
            // the second picture makes the thread wait until one is taken. With 0 the comparison
            // cannot hold and only a halt ends the wait.
            if (Halted() || ctx->videoFramesQueued < ctx->maxFrames)
                return;
        }
        // Sleeps outside the inner scope, with the lock released; otherwise the caller could not
        // take the picture that ends the wait.
        usleep(FullQueueSleepMicroseconds);
    }
}

bool SDecoder::Decode()
{
    while (!Halted())
    {
        // A file with neither stream is read to its end and ends normally.
        bool needPages = !theoraFound && !vorbisFound;
        bool pictureQueued = false;
        if (vorbisFound && !DecodeSound(needPages))
            return false;
        if (theoraFound && !Halted() && !DecodePicture(needPages, pictureQueued))
            return false;
        // Pages the header step left in the sync state go to the streams
        // before anything more is read: a short file is read whole by then.
        if (needPages && !Halted() && ogg_sync_pageout(&sync, &page) > 0)
        {
            PageToStreams(&page);
            needPages = false;
        }
        if (needPages && !Halted())
        {
            // ReadMore is not used here because it returns -1 for a refused buffer as well as for
            // a failed read. In this loop the first is an error and the second is the end of the
            // data.
            char* buffer = ogg_sync_buffer(&sync, ReadBlockSize);
            if (!buffer)
                return false;
            const long count = ctx->io->read(ctx->io, buffer, ReadBlockSize);
            if (count <= 0)
                return true;
            if (ogg_sync_wrote(&sync, count) != 0)
                return false;
            // A block may complete several pages or none. With none, the next round finds no
            // packet and reads another block.
            while (!Halted() && ogg_sync_pageout(&sync, &page) > 0)
                PageToStreams(&page);
        }
        // Only pictures hold the thread back; the sound decoded earlier in the round is already
        // queued by then.
        if (pictureQueued)
            WaitWhileQueueFull();
    }
    return true;
}

void* WorkerThread(void* argument)
{
    auto* ctx = static_cast<THEORAPLAY_Context*>(argument);
    bool ok = true;
    {
        // The inner scope destroys the decoder before the I/O is closed.
        SDecoder decoder(ctx);
        // After a halt this early ok stays true and no stream is found, so the steps below pass
        // straight through and no error is recorded.
        if (!decoder.Halted())
            ok = decoder.FindStreams();
        ok = ok && decoder.ReadRemainingHeaders();
        decoder.readingHeaders = false;
        if (ok && decoder.theoraFound)
            ok = decoder.SetUpTheora();
        if (ok && decoder.vorbisFound)
            ok = decoder.SetUpVorbis();
        // The stream flags are set under the same lock as prepared, so a caller who has seen
        // THEORAPLAY_isInitialized return 1 gets final answers about the streams.
        if (ok)
        {
            CContextLock lock(ctx);
            ctx->prepared = 1;
            ctx->hasVideo = decoder.theoraFound ? 1 : 0;
            ctx->hasAudio = decoder.vorbisFound ? 1 : 0;
        }
        if (ok)
            ok = decoder.Decode();
        CContextLock lock(ctx);
        // A failure after a halt is not reported, since the caller has asked for the end. The flag
        // is written before threadDone, so it is settled once the thread counts as done.
        ctx->decodeError = !decoder.Halted() && !ok ? 1 : 0;
    }
    // Closed without the lock, since close is the caller's own code and may take time. It comes
    // before threadDone, so a finished thread means a closed record.
    ctx->io->close(ctx->io);
    CContextLock lock(ctx);
    ctx->threadDone = 1;
    return nullptr;
}

template <typename TItem>
void FreeQueue(TItem* item, void (*freeItem)(const TItem*))
{
    while (item)
    {
        // The link is read first because freeItem releases the node that holds it.
        TItem* next = item->next;
        freeItem(item);
        item = next;
    }
}
} // namespace

THEORAPLAY_Context* THEORAPLAY_startDecode(THEORAPLAY_Io* io, unsigned int maxFrames, int format)
{
    const ConvertVideoFrameFn convert = ConversionOf(format);
    // An unknown format has no converter, so nothing is allocated and it shares the failure path
    // below. calloc gives the empty queues and zero flags the worker starts from.
    auto* ctx = convert ? static_cast<THEORAPLAY_Context*>(std::calloc(1, sizeof(THEORAPLAY_Context))) : nullptr;
    if (!ctx)
    {
        io->close(io);
        return nullptr;
    }
    // calloc gives only raw memory, so the atomic is constructed in place; THEORAPLAY_stopDecode
    // destroys it by hand to match.
    new (&ctx->halt) std::atomic<int>(0);
    ctx->maxFrames = maxFrames;
    ctx->format = format;
    ctx->convert = convert;
    ctx->io = io;
    if (pthread_mutex_init(&ctx->lock, nullptr) != 0)
    {
        io->close(io);
        std::free(ctx);
        return nullptr;
    }
    // From a successful create on, the worker owns the closing of io. Every failure up to here
    // must close it itself, and exactly once.
    if (pthread_create(&ctx->worker, nullptr, WorkerThread, ctx) != 0)
    {
        pthread_mutex_destroy(&ctx->lock);
        io->close(io);
        std::free(ctx);
        return nullptr;
    }
    ctx->threadCreated = 1;
    return ctx;
}

THEORAPLAY_Context* THEORAPLAY_startDecodeFile(const char* path, unsigned int maxFrames, int format)
{
    // Opened as the engine opens its files: anything but a regular file (a
    // FIFO, which would block the open until a writer came, or a device) is
    // refused before it is opened.
    bool notRegular = false;
    FILE* file = path ? QZSys::OpenFile(path, QZSys::EFileMode::Read, &notRegular) : nullptr;
    if (!file)
    {
        if (notRegular)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "theoraplay: '%s' is not a regular file; it is not opened\n", path);
        return nullptr;
    }
    auto* io = static_cast<THEORAPLAY_Io*>(std::malloc(sizeof(THEORAPLAY_Io)));
    // No record exists yet to own the file, so it is closed directly. Once the record is passed to
    // THEORAPLAY_startDecode, that function or the worker closes it, even when the start fails.
    if (!io)
    {
        std::fclose(file);
        return nullptr;
    }
    io->read = IoFopenRead;
    io->close = IoFopenClose;
    io->userdata = file;
    return THEORAPLAY_startDecode(io, maxFrames, format);
}

void THEORAPLAY_stopDecode(THEORAPLAY_Context* ctx)
{
    if (!ctx)
        return;
    if (ctx->threadCreated)
    {
        // The order matters: the halt lets the worker leave its loops, the join waits until it has
        // released the lock for the last time, and only then may the mutex go. A sleeping worker
        // notices within about 10 ms, but a read in progress has to return first.
        ctx->halt.store(1, std::memory_order_release);
        pthread_join(ctx->worker, nullptr);
        pthread_mutex_destroy(&ctx->lock);
    }
    // No lock is needed with the worker gone, but no other call on this context may be running.
    // Items the caller has already taken are not in these lists and stay valid.
    FreeQueue<THEORAPLAY_VideoFrame>(ctx->videoHead, THEORAPLAY_freeVideo);
    FreeQueue<THEORAPLAY_AudioPacket>(ctx->audioHead, THEORAPLAY_freeAudio);
    ctx->halt.~atomic();
    std::free(ctx);
}

int THEORAPLAY_isDecoding(THEORAPLAY_Context* ctx)
{
    if (!ctx)
        return 0;
    CContextLock lock(ctx);
    // The heads and threadDone are read under one lock. As the worker queues nothing after setting
    // threadDone, a 0 here is final.
    return ctx->videoHead || ctx->audioHead || !ctx->threadDone ? 1 : 0;
}

// Each query copies its field while the lock is held, as the lock is released only after the
// return value is made. A null context reads as 0.
#define THEORAPLAY_QUERY(type, name, field) \
    type name(THEORAPLAY_Context* ctx)      \
    {                                       \
        if (!ctx)                           \
            return 0;                       \
        CContextLock lock(ctx);             \
        return ctx->field;                  \
    }
THEORAPLAY_QUERY(int, THEORAPLAY_isThreadDone, threadDone)
THEORAPLAY_QUERY(int, THEORAPLAY_isInitialized, prepared)
THEORAPLAY_QUERY(int, THEORAPLAY_hasVideoStream, hasVideo)
THEORAPLAY_QUERY(int, THEORAPLAY_hasAudioStream, hasAudio)
THEORAPLAY_QUERY(unsigned int, THEORAPLAY_availableVideo, videoFramesQueued)
THEORAPLAY_QUERY(unsigned int, THEORAPLAY_availableAudio, audioMsQueued)
THEORAPLAY_QUERY(int, THEORAPLAY_decodingError, decodeError)
#undef THEORAPLAY_QUERY

const THEORAPLAY_VideoFrame* THEORAPLAY_getVideo(THEORAPLAY_Context* ctx)
{
    if (!ctx)
        return nullptr;
    CContextLock lock(ctx);
    THEORAPLAY_VideoFrame* item = ctx->videoHead;
    if (item)
    {
        ctx->videoHead = item->next;
        // A tail left pointing at the taken item would make the worker append to memory the caller
        // may have freed, and the new picture would be lost to the queue.
        if (!ctx->videoHead)
            ctx->videoTail = nullptr;
        item->next = nullptr;
        --ctx->videoFramesQueued;
    }
    return item;
}

const THEORAPLAY_AudioPacket* THEORAPLAY_getAudio(THEORAPLAY_Context* ctx)
{
    if (!ctx)
        return nullptr;
    CContextLock lock(ctx);
    THEORAPLAY_AudioPacket* item = ctx->audioHead;
    if (item)
    {
        ctx->audioHead = item->next;
        if (!ctx->audioHead)
            ctx->audioTail = nullptr;
        item->next = nullptr;
        // Takes off what DecodeSound added for this packet, so playms must not change while the
        // packet is queued.
        ctx->audioMsQueued -= item->playms;
    }
    return item;
}

void THEORAPLAY_freeVideo(const THEORAPLAY_VideoFrame* item)
{
    if (!item)
        return;
    // The size is worked out again from the frame and decides which later request may reuse the
    // block, so the caller must leave format, width and height as they were. No context is
    // involved, so a frame can be freed after its context has been stopped.
    GiveBackPictureBlock(item->pixels, PictureBytes(item->format, item->width, item->height));
    std::free(const_cast<THEORAPLAY_VideoFrame*>(item));
}

void THEORAPLAY_freeAudio(const THEORAPLAY_AudioPacket* item)
{
    if (!item)
        return;
    std::free(item->samples);
    std::free(const_cast<THEORAPLAY_AudioPacket*>(item));
}

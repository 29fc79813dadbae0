#pragma once
// theoraplay: decodes the first Theora video stream and the first Vorbis
// sound stream of an Ogg file on a thread of its own, and hands out finished
// pictures and sound packets from two queues. A plain function interface over
// libogg, libtheora and libvorbis.
//
// Reading: the library reads through the caller's I/O record, only on its
// decoding thread, in blocks of 4096 bytes, and closes it exactly once: when
// the thread ends, or at once when starting fails.
//
// Failure: a start that cannot be made returns null (the I/O already closed).
// Read errors, malformed headers, unsupported pictures (a coded frame above
// 99999 in either dimension, a colour space other than unspecified, BT.470M
// or BT.470BG, other than 4:2:0 chroma) and failed allocations end the thread
// with the error flag set, unless the caller had asked it to stop; what was
// queued before stays available. A read of 0 or less once decoding has begun
// is the end of the data.
//
// Threads: one decoding thread per context; the caller's threads call the
// functions below. The context's lock guards the queues, their counters and
// the flags the queries return. Items taken off a queue belong to the caller.

typedef struct THEORAPLAY_Io THEORAPLAY_Io;
struct THEORAPLAY_Io
{
    // Bytes read into buffer, 0 at the end, negative on error.
    long (*read)(THEORAPLAY_Io* io, void* buffer, long length);
    void (*close)(THEORAPLAY_Io* io);
    void* userdata;
};

typedef enum THEORAPLAY_VideoFormat
{
    THEORAPLAY_VIDFMT_YV12 = 0, // planes Y, V, U; width x height x 2 bytes
    THEORAPLAY_VIDFMT_IYUV = 1, // planes Y, U, V; width x height x 2 bytes
    THEORAPLAY_VIDFMT_RGB = 2,  // R, G, B per pixel; width x height x 4 bytes
    THEORAPLAY_VIDFMT_RGBA = 3, // R, G, B, 255 per pixel
} THEORAPLAY_VideoFormat;

typedef struct THEORAPLAY_VideoFrame
{
    unsigned int playms; // frames counted so far / fps x 1000, truncated; 0 when fps is 0
    double fps;
    unsigned int width; // the picture region, not the coded frame
    unsigned int height;
    int format;            // a THEORAPLAY_VideoFormat
    unsigned char* pixels; // owned by the frame
    struct THEORAPLAY_VideoFrame* next;
} THEORAPLAY_VideoFrame;

typedef struct THEORAPLAY_AudioPacket
{
    unsigned int playms; // sound frames before this packet / rate x 1000, truncated
    int channels;
    int freq;
    int frames;
    float* samples; // frames x channels, interleaved; owned by the packet
    struct THEORAPLAY_AudioPacket* next;
} THEORAPLAY_AudioPacket;

typedef struct THEORAPLAY_Context THEORAPLAY_Context;

// Starts decoding from io, queueing at most maxFrames pictures converted to
// format (a THEORAPLAY_VideoFormat). Null when the format is unknown or the
// start cannot be made.
THEORAPLAY_Context* THEORAPLAY_startDecode(THEORAPLAY_Io* io, unsigned int maxFrames, int format);
// The same over a file opened with the C library ("rb").
THEORAPLAY_Context* THEORAPLAY_startDecodeFile(const char* path, unsigned int maxFrames, int format);
// Stops the thread and frees the context with everything still queued; null
// is ignored.
void THEORAPLAY_stopDecode(THEORAPLAY_Context* ctx);

// 1 while pictures or packets are queued or the thread still runs.
int THEORAPLAY_isDecoding(THEORAPLAY_Context* ctx);
// 1 once the thread has ended (end of the data, an error or a halt); what it
// queued may still wait to be taken.
int THEORAPLAY_isThreadDone(THEORAPLAY_Context* ctx);
// The headers are read and decoding has begun.
int THEORAPLAY_isInitialized(THEORAPLAY_Context* ctx);
int THEORAPLAY_hasVideoStream(THEORAPLAY_Context* ctx);
int THEORAPLAY_hasAudioStream(THEORAPLAY_Context* ctx);
// Pictures queued.
unsigned int THEORAPLAY_availableVideo(THEORAPLAY_Context* ctx);
// The sum of the play times of the queued packets.
unsigned int THEORAPLAY_availableAudio(THEORAPLAY_Context* ctx);
int THEORAPLAY_decodingError(THEORAPLAY_Context* ctx);

// The oldest picture / packet, taken off its queue; null when none waits.
const THEORAPLAY_VideoFrame* THEORAPLAY_getVideo(THEORAPLAY_Context* ctx);
const THEORAPLAY_AudioPacket* THEORAPLAY_getAudio(THEORAPLAY_Context* ctx);
// Free an item with its pixels or samples; null is ignored.
void THEORAPLAY_freeVideo(const THEORAPLAY_VideoFrame* item);
void THEORAPLAY_freeAudio(const THEORAPLAY_AudioPacket* item);

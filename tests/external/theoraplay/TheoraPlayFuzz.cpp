// Fuzz target of the decoding thread: any bytes decode to their end through
// the caller's I/O, every picture and packet taken and freed, the thread
// joined and the I/O closed once; nothing crashes or hangs.
#include "external/theoraplay/theoraplay.h"
#include "tests/external/theoraplay/TheoraPlayTestSupport.h"
#include "tests/support/TheoraMemoryIo.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SMemoryIo io(data, size);
    THEORAPLAY_Context* decoder = THEORAPLAY_startDecode(io.Io(), 30, THEORAPLAY_VIDFMT_IYUV);
    if (!decoder)
        std::abort();
    {
        SDecoded decoded;
        DrainDecoder(decoder, decoded);
        for (const THEORAPLAY_VideoFrame* picture : decoded.m_pictures)
            if (picture->format != THEORAPLAY_VIDFMT_IYUV || !picture->pixels)
                std::abort();
    }
    THEORAPLAY_stopDecode(decoder);
    if (io.m_closes != 1)
        std::abort();
    return 0;
}

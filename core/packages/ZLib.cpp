/*
 * Converts whole memory blocks to and from zlib streams, one piece of input at a time. Compress
 * serves both to measure and to write, while Uncompress drives a CInflater until it reports the
 * end or damage.
 */
#include "core/packages/ZLib.h"

#include <algorithm>

namespace Packages::ZLib
{
// With out null the stream is produced and counted but not kept. A second call with the same input
// and level then fills a block of exactly that size.
unsigned int Compress(const unsigned char* data, unsigned int size, unsigned int level, unsigned char* out)
{
    z_stream stream{};
    if (deflateInit(&stream, static_cast<int>(level)) != Z_OK)
        return 0;
    unsigned char window[PieceSize];
    unsigned int total = 0;
    unsigned int left = size;
    const unsigned char* next = data;
    for (;;)
    {
        const unsigned int piece = std::min(PieceSize, left);
        // Input of exactly one piece is already the last, so it is finished in this pass; empty
        // input also gets one finishing pass and yields a valid stream.
        const bool last = left <= PieceSize;
        stream.next_in = const_cast<unsigned char*>(next);
        stream.avail_in = piece;
        do
        {
            stream.next_out = window;
            stream.avail_out = PieceSize;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            const unsigned int produced = PieceSize - stream.avail_out;
            if (out)
                std::copy(window, window + produced, out + total);
            // A full window may mean more output is pending, so deflate is called again until it
            // leaves room.
            total += produced;
        } while (stream.avail_out == 0);
        next += piece;
        left -= piece;
        if (last)
            break;
    }
    deflateEnd(&stream);
    return total;
}

int Uncompress(unsigned int size, const unsigned char* data, unsigned int packedSize, unsigned char*& out)
{
    CInflater inflater(out, size);
    unsigned int consumed = 0;
    for (;;)
    {
        const unsigned int piece = std::min(PieceSize, packedSize - consumed);
        // With two and a half pieces of packed data, the third call passes the remaining half and
        // is marked last.
        const bool last = consumed + piece == packedSize;
        switch (inflater.Feed(data + consumed, piece, last, [](uint32_t) {}))
        {
            case CInflater::ENDED: return Z_OK;
            case CInflater::FAILED: return Z_DATA_ERROR;
            case CInflater::MORE:
            case CInflater::WINDOW: break; // Feed never stops at a window
        }
        consumed += piece;
    }
}
} // namespace Packages::ZLib

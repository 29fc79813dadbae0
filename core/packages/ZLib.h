#pragma once
// The zlib side of the package files: compressing a block at a level and
// inflating a package entry, both in 64 KiB pieces.

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace Packages::ZLib
{
// Input and output are handed to zlib in pieces of this many bytes.
inline constexpr uint32_t PieceSize = 65536;
// The level of every compressed package entry.
inline constexpr unsigned int PackageLevel = 4;

// Compresses size bytes at data into one zlib stream at level; writes it
// to out unless out is null (then it only measures). The stream's length.
unsigned int Compress(const unsigned char* data, unsigned int size, unsigned int level, unsigned char* out);
// Inflates the packedSize bytes at data into out, which holds size bytes,
// never writing more. 0 (Z_OK) only when the stream was whole, sound and
// exactly size bytes long; a zlib error code otherwise.
int Uncompress(unsigned int size, const unsigned char* data, unsigned int packedSize, unsigned char*& out);

// Inflates one zlib stream into a block of a known size, fed piece by
// piece; the stream must end exactly at the block's end and at the last
// piece's last byte, or the data counts as damaged.
class CInflater
{
public:
    enum EResult
    {
        MORE,   // the piece is used up; the next one is wanted
        ENDED,  // the stream ended whole and sound
        FAILED, // damaged, too long or cut short
        WINDOW  // from Step only: a window is out and the piece has more
    };

    CInflater(unsigned char* out, uint32_t size)
        : m_out(out)
        , m_size(size)
    {
        m_ok = inflateInit(&m_stream) == Z_OK;
    }
    ~CInflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;

    // Inflates the piece in output windows of PieceSize bytes, calling
    // onProduced(count) after each window that produced bytes.
    template <class TOnProduced>
    EResult Feed(const unsigned char* data, uint32_t length, bool last, TOnProduced onProduced)
    {
        SetPiece(data, length, last);
        EResult result;
        while ((result = Step(onProduced)) == WINDOW)
        {
        }
        return result;
    }

    // The piece that the following steps inflate.
    void SetPiece(const unsigned char* data, uint32_t length, bool last)
    {
        m_stream.next_in = const_cast<unsigned char*>(data);
        m_stream.avail_in = length;
        m_last = last;
    }

    // Inflates one output window of the current piece, of at most
    // windowSize bytes: WINDOW while the piece has more to give, then what
    // Feed returns for the piece.
    template <class TOnProduced>
    EResult Step(TOnProduced onProduced, uint32_t windowSize = PieceSize)
    {
        if (!m_ok)
            return FAILED;
        const uint32_t window = std::min(windowSize, m_size - m_produced);
        const uint32_t inputBefore = m_stream.avail_in;
        m_stream.next_out = m_out + m_produced;
        m_stream.avail_out = window;
        const int result = inflate(&m_stream, m_last ? Z_FINISH : Z_NO_FLUSH);
        const uint32_t got = window - m_stream.avail_out;
        m_produced += got;
        if (got)
            onProduced(got);
        if (result == Z_STREAM_END)
            return m_last && m_stream.avail_in == 0 && m_produced == m_size ? ENDED : FAILED;
        if (result != Z_OK && result != Z_BUF_ERROR)
            return FAILED;
        // No progress (the output is full), or the piece used up with all
        // its output out: this piece is done.
        if (!(got == 0 && m_stream.avail_in == inputBefore) && !(m_stream.avail_in == 0 && m_stream.avail_out != 0))
            return WINDOW;
        return m_stream.avail_in != 0 || m_last ? FAILED : MORE;
    }

    uint32_t GetProduced() const { return m_produced; }

private:
    z_stream m_stream{};
    unsigned char* m_out;
    uint32_t m_size;
    uint32_t m_produced = 0;
    bool m_last = false; // the current piece ends the stream
    bool m_ok = false;
};
} // namespace Packages::ZLib

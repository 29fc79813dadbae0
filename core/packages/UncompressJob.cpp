#include "core/packages/UncompressJob.h"

#include "core/packages/ZLib.h"
#include "core/system/Atomic.h"

#include <algorithm>
#include <thread>

namespace Packages
{
UncompressJob::UncompressJob(unsigned char* output, uint32_t size, unsigned char* packed, uint32_t packedSize,
                             int32_t* progress, int32_t* finished, int32_t* failed, CProgressSignal* signal)
    : m_output(output)
    , m_size(size)
    , m_packedSize(packedSize)
    , m_packed(packed)
    , m_progress(progress)
    , m_finished(finished)
    , m_failed(failed)
    , m_signal(signal)
    , m_chunkCount(static_cast<uint32_t>((uint64_t(packedSize) + ChunkSize - 1) / ChunkSize))
    , m_chunks(new SChunk[m_chunkCount ? m_chunkCount : 1])
    , m_inflater(output, size)
{
}

UncompressJob::~UncompressJob() { delete[] m_chunks; }

uint32_t UncompressJob::ChunkLength(uint32_t i) const
{
    return std::min<uint32_t>(ChunkSize, m_packedSize - i * ChunkSize);
}

void UncompressJob::PublishChunk(const unsigned char* data, uint32_t length)
{
    const int32_t index = QZSys::AtomicLoadRelaxed(&m_ready);
    m_chunks[index] = {data, length};
    QZSys::AtomicIncrement32(&m_ready);
}

void UncompressJob::WaitForChunk(uint32_t i) const
{
    // The reader thread reads the chunks straight after pushing the job:
    // a short spin usually suffices, then yield the core.
    for (uint32_t spins = 0; uint32_t(QZSys::AtomicLoadAcquire(&m_ready)) <= i; ++spins)
    {
        if (spins < 64)
            QZSys::SpinPause();
        else
            std::this_thread::yield();
    }
}

void UncompressJob::Produced(uint32_t count)
{
    if (m_progress)
        QZSys::AtomicAdd32(m_progress, static_cast<int32_t>(count));
    if (m_signal)
        m_signal->Raise(m_inflater.GetProduced());
}

bool UncompressJob::Stop(bool ended)
{
    if (!ended && m_failed)
        QZSys::AtomicExchange32(m_failed, 1);
    if (m_finished)
        QZSys::AtomicExchange32(m_finished, 1);
    m_stopped.store(true, std::memory_order_release);
    if (m_signal)
        m_signal->Raise();
    return false;
}

bool UncompressJob::Step()
{
    if (!m_inPiece)
    {
        const uint32_t i = m_nextChunk;
        if (i == m_chunkCount)
            return Stop(false); // no data at all
        WaitForChunk(i);
        const SChunk chunk = m_chunks[i];
        if (chunk.length != ChunkLength(i))
            return Stop(false); // the package was cut short
        // The whole chunks ready after it that lie straight behind it join
        // the piece: every piece costs the stream a call and a window copy.
        const uint32_t ready = uint32_t(QZSys::AtomicLoadAcquire(&m_ready));
        uint32_t length = chunk.length;
        uint32_t next = i + 1;
        for (; next < ready && m_chunks[next].data == chunk.data + length && m_chunks[next].length == ChunkLength(next);
             ++next)
            length += m_chunks[next].length;
        m_nextChunk = next;
        m_inflater.SetPiece(chunk.data, length, m_nextChunk == m_chunkCount);
        m_inPiece = true;
    }
    // Windows grow from a piece to MaxWindowSize: the first bytes come out
    // soon, and a long entry is inflated in few calls.
    const uint32_t window = m_window;
    m_window = std::min(2 * m_window, MaxWindowSize);
    switch (m_inflater.Step([this](uint32_t count) { Produced(count); }, window))
    {
        case ZLib::CInflater::WINDOW: return true;
        case ZLib::CInflater::MORE: m_inPiece = false; return true;
        case ZLib::CInflater::ENDED: return Stop(true);
        case ZLib::CInflater::FAILED: break;
    }
    return Stop(false);
}

bool UncompressJob::Help(uint32_t level)
{
    if (m_stopped.load(std::memory_order_acquire) || !TryHold())
        return false;
    while (m_inflater.GetProduced() < level && Step())
    {
    }
    LetGo();
    return true;
}

bool UncompressJob::Process()
{
    // Naps are short: a reader that stops reading leaves the rest of the
    // entry to this worker again soon.
    constexpr long NapLimit = 1000000; // nanoseconds
    for (;;)
    {
        const uint32_t seen = m_signal ? m_signal->Read() : 0;
        if (m_stopped.load(std::memory_order_acquire))
            break;
        if (m_helpers.load() != 0 || !TryHold())
        {
            if (m_signal)
                m_signal->Sleep(seen, CProgressSignal::Any, NapLimit);
            else
                std::this_thread::yield();
            continue;
        }
        const bool more = Step();
        LetGo();
        if (!more)
            break;
        // A reader asked for the stream during this window and may be
        // asleep until its bytes come: wake it to take over.
        if (m_helpers.load() != 0 && m_signal)
            m_signal->Raise();
    }
    // The reader publishes every chunk, also after a failure: the job
    // must outlive those writes. The signal outlives the job: its owner
    // frees the job only once the job is no longer active.
    if (m_chunkCount > 0)
        WaitForChunk(m_chunkCount - 1);
    return true;
}
} // namespace Packages

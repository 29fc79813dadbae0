#include "core/packages/UncompressJob.h"

#include "core/packages/ZLib.h"
#include "core/system/Atomic.h"

#include <algorithm>
#include <thread>

namespace Packages
{
UncompressJob::UncompressJob(unsigned char* output, uint32_t size, uint32_t packedSize, int32_t* progress,
                             int32_t* finished, int32_t* failed, CProgressSignal* signal)
    : m_output(output)
    , m_size(size)
    , m_packedSize(packedSize)
    , m_packed(new unsigned char[packedSize])
    , m_progress(progress)
    , m_finished(finished)
    , m_failed(failed)
    , m_signal(signal)
    , m_chunkCount(static_cast<uint32_t>((uint64_t(packedSize) + ChunkSize - 1) / ChunkSize))
    , m_chunks(new SChunk[m_chunkCount ? m_chunkCount : 1])
{
}

UncompressJob::~UncompressJob()
{
    delete[] m_packed;
    delete[] m_chunks;
}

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

bool UncompressJob::Process()
{
    ZLib::CInflater inflater(m_output, m_size);
    ZLib::CInflater::EResult result = ZLib::CInflater::FAILED;
    for (uint32_t i = 0; i < m_chunkCount; ++i)
    {
        WaitForChunk(i);
        const SChunk chunk = m_chunks[i];
        if (chunk.length != ChunkLength(i))
            break; // the package was cut short
        result = inflater.Feed(chunk.data, chunk.length, i + 1 == m_chunkCount,
                               [this, &inflater](uint32_t count)
                               {
                                   if (m_progress)
                                       QZSys::AtomicAdd32(m_progress, static_cast<int32_t>(count));
                                   if (m_signal)
                                       m_signal->Raise(inflater.GetProduced());
                               });
        if (result != ZLib::CInflater::MORE)
            break;
    }
    // The reader publishes every chunk, also after a failure: the job
    // must outlive those writes.
    if (m_chunkCount > 0)
        WaitForChunk(m_chunkCount - 1);
    if (result != ZLib::CInflater::ENDED && m_failed)
        QZSys::AtomicExchange32(m_failed, 1);
    if (m_finished)
        QZSys::AtomicExchange32(m_finished, 1);
    // The signal outlives the job: its owner frees the job only once the
    // job is no longer active.
    if (m_signal)
        m_signal->Raise();
    return true;
}
} // namespace Packages

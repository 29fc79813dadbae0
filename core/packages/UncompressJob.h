#pragma once
// Packages::UncompressJob: inflates one compressed package entry while its
// compressed bytes are still being read. The reading thread fills the packed
// block in 64 KiB chunks and raises the ready count after each; the job
// inflates each chunk as soon as it is ready and publishes how many bytes of
// the output are complete.

#include "core/packages/PackageJobs.h"
#include "core/packages/ProgressSignal.h"

#include <cstdint>

namespace Packages
{
class UncompressJob : public CPackageJob
{
public:
    struct SChunk
    {
        const unsigned char* data;
        uint32_t length;
    };

    // output holds size bytes (not owned); progress, when not null, is
    // raised by every amount inflated; finished, when not null, is set to
    // 1 once the job stops (failed first set to 1 when the data was
    // damaged); signal, when not null, is raised after each of these, for
    // threads that sleep on them.
    UncompressJob(unsigned char* output, uint32_t size, uint32_t packedSize, int32_t* progress, int32_t* finished,
                  int32_t* failed, CProgressSignal* signal = nullptr);
    ~UncompressJob() override;

    bool Process() override;
    const char* GetName() const override { return "UncompressJob"; }
    uint32_t GetColor() const override { return 0xFFFFA07Au; }

    // --- The reading side ---
    // Where chunk i's bytes go.
    unsigned char* ChunkTarget(uint32_t i) const { return m_packed + uint64_t(i) * ChunkSize; }
    uint32_t ChunkLength(uint32_t i) const;
    uint32_t GetChunkCount() const { return m_chunkCount; }
    // Records the next chunk and lets the job start on it.
    void PublishChunk(const unsigned char* data, uint32_t length);
    // Reads every chunk through read(target, length) → bytes read,
    // publishing each; a short read publishes what came.
    // The last publish may let the job finish and be deleted: nothing of
    // the job is touched after it.
    template <class TRead>
    void ReadChunks(TRead read)
    {
        const uint32_t count = m_chunkCount;
        for (uint32_t i = 0; i < count; ++i)
        {
            unsigned char* target = ChunkTarget(i);
            const uint32_t got = read(target, ChunkLength(i));
            PublishChunk(target, got);
        }
    }

    static constexpr uint32_t ChunkSize = 65536;

private:
    // Blocks in a friendly way until chunk i is ready.
    void WaitForChunk(uint32_t i) const;

    unsigned char* m_output;
    uint32_t m_size;
    uint32_t m_packedSize;
    unsigned char* m_packed; // owned
    int32_t* m_progress;
    int32_t* m_finished;
    int32_t* m_failed;
    CProgressSignal* m_signal;
    uint32_t m_chunkCount;
    SChunk* m_chunks;    // owned
    int32_t m_ready = 0; // shared: raised by the reader (atomic), read by the job (acquire)
};
} // namespace Packages

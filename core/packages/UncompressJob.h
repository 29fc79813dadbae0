#pragma once
// Packages::UncompressJob: inflates one compressed package entry while its
// compressed bytes are still being read. The reading thread fills the packed
// block in 64 KiB chunks and raises the ready count after each; the job
// inflates each chunk as soon as it is ready (every chunk then ready in one
// piece) and publishes how many bytes of the output are complete.
//
// A reader that waits on the output may inflate the next windows itself
// (Help) instead of sleeping until the job's worker gets there: one thread
// drives the stream at a time, and the worker steps aside between windows
// while a reader wants it, napping until none does. A reader in small pieces
// then neither sleeps nor wakes per piece, and copies out bytes it has just
// inflated.

#include "core/packages/PackageJobs.h"
#include "core/packages/ProgressSignal.h"
#include "core/packages/ZLib.h"

#include <atomic>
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

    // output holds size bytes and packed packedSize bytes, which the
    // reading side fills (neither owned); progress, when not null, is
    // raised by every amount inflated; finished, when not null, is set to
    // 1 once the job stops (failed first set to 1 when the data was
    // damaged); signal, when not null, is raised after each of these, for
    // threads that sleep on them.
    UncompressJob(unsigned char* output, uint32_t size, unsigned char* packed, uint32_t packedSize, int32_t* progress,
                  int32_t* finished, int32_t* failed, CProgressSignal* signal = nullptr);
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
    // The largest output window inflated in one step.
    static constexpr uint32_t MaxWindowSize = 1u << 22;

    // --- A waiting reader's side ---
    // A reader that would rather inflate than sleep announces itself for
    // the time of its wait; the worker then leaves the stream to it.
    void AddHelper() { m_helpers.fetch_add(1); }
    void RemoveHelper() { m_helpers.fetch_sub(1); }
    // Inflates on the calling thread until level bytes are out (or, for
    // CProgressSignal::Any, until the stream stops); false, having done
    // nothing, while another thread drives the stream or it has stopped.
    bool Help(uint32_t level);

private:
    // Blocks in a friendly way until chunk i is ready.
    void WaitForChunk(uint32_t i) const;
    bool TryHold() { return m_held.exchange(1, std::memory_order_acquire) == 0; }
    void LetGo() { m_held.store(0, std::memory_order_release); }
    // Inflates one output window, feeding the next chunk when the last is
    // used up; false once the stream has stopped. The caller holds it.
    bool Step();
    // Publishes the end of the stream, sound or not; returns false.
    bool Stop(bool ended);
    void Produced(uint32_t count);

    unsigned char* m_output;
    uint32_t m_size;
    uint32_t m_packedSize;
    unsigned char* m_packed;
    int32_t* m_progress;
    int32_t* m_finished;
    int32_t* m_failed;
    CProgressSignal* m_signal;
    uint32_t m_chunkCount;
    SChunk* m_chunks;    // owned
    int32_t m_ready = 0; // shared: raised by the reader (atomic), read by the job (acquire)

    // Driven only by the thread holding the stream (m_held).
    ZLib::CInflater m_inflater;
    uint32_t m_nextChunk = 0;            // the chunk fed next
    uint32_t m_window = ZLib::PieceSize; // the size of the next output window
    bool m_inPiece = false;              // the inflater still has input or output of the last chunk fed

    std::atomic<uint32_t> m_held{0};    // shared: 1 while a thread drives the stream
    std::atomic<uint32_t> m_helpers{0}; // shared: readers waiting to drive it
    std::atomic<bool> m_stopped{false}; // shared: the stream has ended, well or not
};
} // namespace Packages

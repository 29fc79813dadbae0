#include "core/packages/AsyncReader.h"

#include "core/base/DynArray.h"
#include "core/log/Log.h"
#include "core/packages/PackageJobs.h"
#include "core/packages/UncompressJob.h"
#include "core/system/Atomic.h"
#include "core/system/Mutex.h"
#include "core/system/Semaphore.h"
#include "core/system/SystemHandles.h"
#include "core/system/SystemThread.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

namespace Packages::Async
{
namespace
{
struct ReadOp
{
    Package* package = nullptr; // null while free; guarded by the context lock
    int32_t entry = -1;         // -1 while free
    // Owned: the inflated entry, then its packed bytes; kept for the next
    // open when closed, so neither part is allocated (and faulted in) again.
    unsigned char* buffer = nullptr;
    uint64_t capacity = 0; // bytes of buffer
    uint32_t size = 0;
    int32_t produced = 0;         // shared: bytes inflated at the front of buffer (atomic)
    int32_t finished = 0;         // shared: 1 once inflating has stopped, for good or not
    int32_t failed = 0;           // shared: 1 when the entry cannot be inflated whole
    int32_t reported = 0;         // shared: 1 once the damage is logged (atomic exchange)
    UncompressJob* job = nullptr; // shared: set by the reader thread (atomic pointer)
    CProgressSignal signal;       // raised by the job whenever produced or finished changes
};

// Closed slots keep their buffers for the next open, up to this many bytes
// in all, so reading file after file does not allocate (and fault in) a
// fresh block each time.
constexpr uint64_t RetainedBufferBytes = 64ull * 1024 * 1024;

struct ReadContext
{
    ReadContext();
    ~ReadContext();

    ReadOp slots[SlotCount];
    TDynArray<int> pending; // slot numbers waiting for the reader thread; newest served first
    QZSys::ThreadHandle thread{};
    CSemaphore wakeUp{0, nullptr};
    CMutex lock;
    int32_t quit = 0;      // shared: set at Shutdown (atomic exchange)
    int32_t running = 0;   // shared: 1 from a successful Init to Shutdown; changed under lock
    uint64_t retained = 0; // bytes of the buffers kept by closed slots; guarded by lock
};

ReadContext readContext;

bool NoHelp() { return false; }

// Waits until done() holds. Spins a moment, then lets help() do the
// awaited work on this thread (true when it did some), else runs queued
// jobs of the package priority and above on this thread (the job it waits
// for may be one of them, and this thread may be the only one free to run
// it); when there is none it sleeps on signal until the job has raised it
// to level (bytes inflated; Any: until it ends), or without a signal
// yields the core. A sleep ends after at most a millisecond to look for a
// queued job again: the job it waits for may be queued only later, with
// no worker free to run it.
template <class TDone, class THelp = bool (*)()>
void WaitUntil(CProgressSignal* signal, uint32_t level, TDone done, THelp help = NoHelp)
{
    constexpr long SleepLimit = 1000000; // nanoseconds
    for (uint32_t pass = 0;; ++pass)
    {
        const uint32_t seen = signal ? signal->Read() : 0;
        if (done())
            return;
        if (pass == 0)
        {
            for (int i = 0; i < 64; ++i)
                QZSys::SpinPause();
            continue;
        }
        if (help())
            continue;
        if (GPackageJobs.Get().RunQueuedJob())
            continue;
        if (signal)
            signal->Sleep(seen, level, SleepLimit);
        else
            std::this_thread::yield();
    }
}

// A reader's offer to inflate its slot's entry while it waits, made to the
// slot's job once the reader thread has made one, and withdrawn at the end
// of the wait.
class CSlotHelper
{
public:
    explicit CSlotHelper(ReadOp& op)
        : m_op(op)
    {
    }
    ~CSlotHelper()
    {
        if (m_job)
            m_job->RemoveHelper();
    }
    CSlotHelper(const CSlotHelper&) = delete;
    CSlotHelper& operator=(const CSlotHelper&) = delete;

    bool operator()(uint32_t level)
    {
        if (!m_job)
        {
            m_job = QZSys::AtomicLoadAcquire(&m_op.job);
            if (!m_job)
                return false;
            m_job->AddHelper();
        }
        return m_job->Help(level);
    }

private:
    ReadOp& m_op;
    UncompressJob* m_job = nullptr;
};

// Until the job is neither queued nor running; at once for null.
void WaitForJob(const CPackageJob* job)
{
    IPackageJobs& queue = GPackageJobs.Get();
    if (job)
        WaitUntil(nullptr, CProgressSignal::Any, [&] { return !queue.IsJobActive(*job); });
}

// Reads every chunk of the job's entry from the package; the caller
// holds the package's lock and has positioned it at the entry.
void ReadChunks(Package& package, UncompressJob& job)
{
    job.ReadChunks(
        [&package](unsigned char* target, uint32_t count)
        {
            const uint32_t read = QZSys::ReadFile(package.handle, target, count);
            package.position += read;
            return read;
        });
}

void LogDamaged(const Package& package, uint32_t entry)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Package %s: entry %s is damaged; its reads fail\n", package.name.c_str(),
                      package.entries[entry].path.AsString().c_str());
}

// Whether the slot's entry is still sound; logs the damage the first
// time it is seen.
bool IsSound(ReadOp& op)
{
    if (!QZSys::AtomicLoadAcquire(&op.failed))
        return true;
    if (QZSys::AtomicExchange32(&op.reported, 1) == 0 && op.package)
        LogDamaged(*op.package, static_cast<uint32_t>(op.entry));
    return false;
}

void FailSlot(ReadOp& op)
{
    QZSys::AtomicExchange32(&op.failed, 1);
    QZSys::AtomicExchange32(&op.finished, 1);
    op.signal.Raise();
}

void LogNotRunning(const Package& package, uint32_t entry)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR,
                      "Package %s: the reader of compressed entries is not running; %s not opened\n",
                      package.name.c_str(), package.entries[entry].path.AsString().c_str());
}

ReadOp* FindSlot(int slot) { return slot >= 0 && slot < SlotCount ? &readContext.slots[slot] : nullptr; }

int _FindFreeReadOpSlot()
{
    for (int i = 0; i < SlotCount; ++i)
    {
        if (!readContext.slots[i].package && readContext.slots[i].entry == -1)
            return i;
    }
    return -1;
}

void _ReleaseReadOpSlot(int slot)
{
    readContext.slots[slot].package = nullptr;
    readContext.slots[slot].entry = -1;
}

// Frees the slot, which keeps its buffer for the next open while the kept
// buffers stay within their bound; otherwise the buffer is handed back for
// the caller to release outside the lock. The caller holds the lock.
unsigned char* FreeSlot(int slot)
{
    ReadOp& op = readContext.slots[slot];
    unsigned char* dropped = nullptr;
    if (readContext.retained + op.capacity <= RetainedBufferBytes)
        readContext.retained += op.capacity;
    else
    {
        dropped = op.buffer;
        op.buffer = nullptr;
        op.capacity = 0;
    }
    op.size = 0;
    _ReleaseReadOpSlot(slot);
    return dropped;
}

// One pass of the reader thread: serves the newest request.
void _ReadUpdate()
{
    readContext.wakeUp.Acquire();
    if (QZSys::AtomicLoadAcquire(&readContext.quit))
        return;
    int slot;
    {
        CMutex::CScopedLock lock(&readContext.lock);
        if (readContext.pending.Count() == 0)
            return;
        slot = readContext.pending[readContext.pending.Count() - 1];
        readContext.pending.PopBack();
    }
    ReadOp* op = FindSlot(slot);
    if (!op)
        return;
    Package& package = *op->package;
    const uint32_t entry = static_cast<uint32_t>(op->entry);

    CMutex::CScopedLock packageLock(package.lock);
    SeekFile(package, entry, 0);
    UncompressJob* job =
        new UncompressJob(op->buffer, op->size, op->buffer + op->size, package.entries[entry].packedSize, &op->produced,
                          &op->finished, &op->failed, &op->signal);
    QZSys::AtomicStoreRelease(&op->job, job);
    GPackageJobs.Get().PushJob(*job, PACKAGE_JOB_GROUP_UNCOMPRESS);
    ReadChunks(package, *job);
}

// The thread's per-thread set-up of higher layers (the physics kit's
// memory) comes from the thread hooks that they register.
int ReadThread(void*)
{
    while (!QZSys::AtomicLoadAcquire(&readContext.quit))
        _ReadUpdate();
    return 0;
}

ReadContext::ReadContext() { QZSys::AtomicExchange32(&quit, 0); }

ReadContext::~ReadContext()
{
    for (ReadOp& op : slots)
    {
        delete op.job;
        delete[] op.buffer;
        op.buffer = nullptr;
    }
}
} // namespace

bool Init()
{
    if (!GetPackageJobs("reading compressed entries"))
        return false;
    QZSys::AtomicExchange32(&readContext.quit, 0);
    if (!QZSys::CreateThread(readContext.thread, nullptr, ReadThread, nullptr, "AsyncPackages",
                             EngineThreadAttr::AsyncPackages))
        return false;
    CMutex::CScopedLock lock(&readContext.lock);
    QZSys::AtomicExchange32(&readContext.running, 1);
    return true;
}

void Shutdown()
{
    {
        CMutex::CScopedLock lock(&readContext.lock);
        QZSys::AtomicExchange32(&readContext.quit, 1);
        QZSys::AtomicExchange32(&readContext.running, 0);
    }
    readContext.wakeUp.Release(1);
    if (readContext.thread)
    {
        QZSys::JoinThread(readContext.thread, 0);
        QZSys::ForceTerminate(readContext.thread); // frees the joined thread's record
    }
    readContext.thread = QZSys::NullThreadHandle;

    // Requests the thread never served fail, so that no reader waits on them.
    CMutex::CScopedLock lock(&readContext.lock);
    for (int slot : readContext.pending)
    {
        if (ReadOp* op = FindSlot(slot))
            FailSlot(*op);
    }
    readContext.pending.Clear();
}

int OpenFile(Package& package, unsigned int entry)
{
    if (entry >= package.entries.Count())
        return -1;
    const uint32_t size = package.entries[entry].size;
    const uint64_t blockSize = uint64_t(size) + package.entries[entry].packedSize;
    int slot;
    ReadOp* op;
    unsigned char* kept;
    uint64_t keptCapacity;
    {
        CMutex::CScopedLock lock(&readContext.lock);
        const bool running = QZSys::AtomicLoadAcquire(&readContext.running) != 0;
        slot = running ? _FindFreeReadOpSlot() : -1;
        if (slot < 0)
        {
            if (!running)
                LogNotRunning(package, entry);
            return -1;
        }
        // Taken now; the reader thread sees it only once it is queued.
        op = &readContext.slots[slot];
        op->package = &package;
        op->entry = static_cast<int32_t>(entry);
        kept = op->buffer;
        keptCapacity = op->capacity;
        op->buffer = nullptr;
        op->capacity = 0;
        readContext.retained -= keptCapacity;
    }
    // A kept buffer serves when it is large enough. Reads never pass what
    // the job has inflated of this entry, so what the buffer held before
    // is never handed out.
    if (!kept || keptCapacity < blockSize)
    {
        delete[] kept;
        kept = new unsigned char[blockSize];
        keptCapacity = blockSize;
    }
    bool queued = false;
    unsigned char* dropped = nullptr;
    {
        CMutex::CScopedLock lock(&readContext.lock);
        op->buffer = kept;
        op->capacity = keptCapacity;
        // Shutdown may have come in between: nothing would serve the slot.
        if (!QZSys::AtomicLoadAcquire(&readContext.running))
        {
            LogNotRunning(package, entry);
            dropped = FreeSlot(slot);
        }
        else
        {
            op->size = size;
            QZSys::AtomicExchange32(&op->produced, 0);
            QZSys::AtomicExchange32(&op->finished, 0);
            QZSys::AtomicExchange32(&op->failed, 0);
            QZSys::AtomicExchange32(&op->reported, 0);
            QZSys::AtomicStoreRelease(&op->job, static_cast<UncompressJob*>(nullptr));
            readContext.pending.PushBack(slot);
            queued = true;
        }
    }
    delete[] dropped;
    if (!queued)
        return -1;
    readContext.wakeUp.Release(1);
    return slot;
}

unsigned int ReadFile(int slot, Package&, unsigned int, unsigned char* buffer, unsigned int capacity,
                      unsigned int position)
{
    ReadOp* op = FindSlot(slot);
    if (!op || !IsSound(*op) || position >= op->size)
        return 0;
    const uint32_t n = std::min(op->size - position, capacity);
    const uint32_t wanted = position + n;
    // The stream checks out only at its end: a read of the last bytes
    // waits for that, so a whole read never hands out damaged bytes.
    const bool toTheEnd = wanted == op->size;
    const uint32_t level = toTheEnd ? CProgressSignal::Any : wanted;
    {
        CSlotHelper helper(*op);
        WaitUntil(
            &op->signal, level,
            [&]
            {
                return QZSys::AtomicLoadAcquire(&op->finished) ||
                       (!toTheEnd && uint32_t(QZSys::AtomicLoadAcquire(&op->produced)) >= wanted);
            },
            [&] { return helper(level); });
    }
    if (!IsSound(*op))
        return 0;
    const uint32_t produced = uint32_t(QZSys::AtomicLoadAcquire(&op->produced));
    const uint32_t available = produced > position ? std::min(n, produced - position) : 0;
    std::memcpy(buffer, op->buffer + position, available);
    return available;
}

bool IsFailed(int slot)
{
    ReadOp* op = FindSlot(slot);
    return op && !IsSound(*op);
}

void CloseFile(int slot, Package&, unsigned int entry)
{
    ReadOp* op = FindSlot(slot);
    if (entry == InvalidEntry || !op)
        return;
    {
        CSlotHelper helper(*op);
        WaitUntil(
            &op->signal, CProgressSignal::Any, [&] { return QZSys::AtomicLoadAcquire(&op->finished) != 0; },
            [&] { return helper(CProgressSignal::Any); });
    }
    IsSound(*op);
    UncompressJob* job = QZSys::AtomicLoadAcquire(&op->job);
    WaitForJob(job);
    delete job;

    unsigned char* dropped;
    {
        CMutex::CScopedLock lock(&readContext.lock);
        dropped = FreeSlot(slot);
        QZSys::AtomicStoreRelease(&op->job, static_cast<UncompressJob*>(nullptr));
    }
    delete[] dropped;
}
} // namespace Packages::Async

namespace Packages
{
unsigned int ReadFileMT(Package& package, unsigned int entry, unsigned char* buffer, unsigned int capacity,
                        unsigned int position)
{
    if (entry >= package.entries.Count())
        return 0;
    const PackageEntry& record = package.entries[entry];
    if (position >= record.size)
        return 0;
    IPackageJobs* queue = GetPackageJobs("reading a compressed entry");
    if (!queue)
        return 0;
    const uint32_t n = std::min(record.size - position, capacity);
    unsigned char* output = new unsigned char[uint64_t(record.size) + record.packedSize];
    int32_t finished = 0;
    int32_t failed = 0;
    CProgressSignal signal;
    UncompressJob* job = new UncompressJob(output, record.size, output + record.size, record.packedSize, nullptr,
                                           &finished, &failed, &signal);
    {
        CMutex::CScopedLock lock(package.lock);
        SeekFile(package, entry, 0);
        queue->PushJob(*job, PACKAGE_JOB_GROUP_UNCOMPRESS);
        Async::ReadChunks(package, *job);
    }
    // Waits for this job rather than the whole group, running jobs
    // meanwhile, so a caller on the only free thread still gets through.
    Async::WaitUntil(&signal, CProgressSignal::Any, [&] { return QZSys::AtomicLoadAcquire(&finished) != 0; });
    Async::WaitForJob(job);
    const bool sound = !QZSys::AtomicLoadAcquire(&failed);
    delete job;
    if (sound)
        std::memcpy(buffer, output + position, n);
    else
        Async::LogDamaged(package, entry);
    delete[] output;
    return sound ? n : 0;
}
} // namespace Packages

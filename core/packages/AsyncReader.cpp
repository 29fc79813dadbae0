#include "core/packages/AsyncReader.h"

#include "core/system/Atomic.h"
#include "core/system/SystemThread.h"
#include "engine/jobs/JobSystem.h"
#include "platform/havok/HavokThreadMemory.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace Packages::Async
{
    ReadContext readContext;

    namespace
    {
        // Waits until done() holds. Spins briefly, then runs queued jobs of
        // the package priority and above on this thread (the job it waits for
        // may be one of them, and this thread may be the only one free to run
        // it), and yields the core when there is none.
        template <class TDone>
        void WaitUntil(TDone done)
        {
            CJobHistory history;
            for (uint32_t pass = 0; !done(); ++pass)
            {
                if (pass < 16)
                {
                    for (int i = 0; i < 256; ++i)
                        QZSys::SpinPause();
                    continue;
                }
                if (!GJobSystem.TryDoJob(JOB_PRIORITY_NORMAL, history))
                    std::this_thread::yield();
            }
        }

        bool IsJobActive(const IJob* job)
        {
            const EJobState state = job->GetState();
            return state == JOB_STATE_SUBMITTED || state == JOB_STATE_RUNNING;
        }

        // Reads every chunk of the job's entry from the package; the caller
        // holds the package's lock and has positioned it at the entry.
        void ReadChunks(Package& package, UncompressJob& job)
        {
            job.ReadChunks([&package](unsigned char* target, uint32_t count) {
                const uint32_t read = QZSys::ReadFile(package.handle, target, count);
                package.position += read;
                return read;
            });
        }

        void FailSlot(ReadOp& op)
        {
            QZSys::AtomicExchange32(&op.failed, 1);
            QZSys::AtomicExchange32(&op.finished, 1);
        }
    } // namespace

    void WaitForJob(const IJob* job)
    {
        if (job)
            WaitUntil([job] { return !IsJobActive(job); });
    }

    ReadContext::ReadContext()
    {
        QZSys::AtomicExchange32(&quit, 0);
    }

    ReadContext::~ReadContext()
    {
        for (ReadOp& op : slots)
        {
            delete op.job;
            delete[] op.buffer;
        }
    }

    bool Init()
    {
        QZSys::AtomicExchange32(&readContext.quit, 0);
        return QZSys::CreateThread(readContext.thread, nullptr, ReadThread, nullptr, "AsyncPackages",
                                   EngineThreadAttr::AsyncPackages);
    }

    void Shutdown()
    {
        {
            CMutex::CScopedLock lock(&readContext.lock);
            QZSys::AtomicExchange32(&readContext.quit, 1);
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
            if (slot >= 0)
                FailSlot(readContext.slots[slot]);
        }
        readContext.pending.Clear();
    }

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

    int OpenFile(Package& package, unsigned int entry)
    {
        if (entry >= package.entries.Count())
            return -1;
        const uint32_t size = package.entries[entry].size;
        unsigned char* buffer = new unsigned char[size];
        int slot;
        {
            CMutex::CScopedLock lock(&readContext.lock);
            slot = QZSys::AtomicLoadAcquire(&readContext.quit) ? -1 : _FindFreeReadOpSlot();
            if (slot < 0)
            {
                delete[] buffer;
                return -1;
            }
            ReadOp& op = readContext.slots[slot];
            op.package = &package;
            op.entry = static_cast<int32_t>(entry);
            op.buffer = buffer;
            op.size = size;
            QZSys::AtomicExchange32(&op.produced, 0);
            QZSys::AtomicExchange32(&op.finished, 0);
            QZSys::AtomicExchange32(&op.failed, 0);
            QZSys::AtomicStoreRelease(&op.job, static_cast<UncompressJob*>(nullptr));
            readContext.pending.PushBack(slot);
        }
        readContext.wakeUp.Release(1);
        return slot;
    }

    unsigned int ReadFile(int slot, Package&, unsigned int, unsigned char* buffer, unsigned int capacity,
                          unsigned int position)
    {
        if (slot < 0 || slot >= SlotCount)
            return 0;
        ReadOp& op = readContext.slots[slot];
        if (position >= op.size)
            return 0;
        const uint32_t n = std::min(op.size - position, capacity);
        const uint32_t wanted = position + n;
        WaitUntil([&] {
            return uint32_t(QZSys::AtomicLoadAcquire(&op.produced)) >= wanted ||
                   QZSys::AtomicLoadAcquire(&op.finished);
        });
        if (QZSys::AtomicLoadAcquire(&op.failed))
            return 0;
        const uint32_t produced = uint32_t(QZSys::AtomicLoadAcquire(&op.produced));
        const uint32_t available = produced > position ? std::min(n, produced - position) : 0;
        std::memcpy(buffer, op.buffer + position, available);
        return available;
    }

    void CloseFile(int slot, Package&, unsigned int entry)
    {
        if (entry == InvalidEntry || slot < 0 || slot >= SlotCount)
            return;
        ReadOp& op = readContext.slots[slot];
        WaitUntil([&] { return QZSys::AtomicLoadAcquire(&op.finished) != 0; });
        UncompressJob* job = QZSys::AtomicLoadAcquire(&op.job);
        WaitForJob(job);

        CMutex::CScopedLock lock(&readContext.lock);
        delete job;
        delete[] op.buffer;
        op.buffer = nullptr;
        op.size = 0;
        QZSys::AtomicStoreRelease(&op.job, static_cast<UncompressJob*>(nullptr));
        _ReleaseReadOpSlot(slot);
    }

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
        if (slot < 0 || slot >= SlotCount)
            return;
        ReadOp& op = readContext.slots[slot];
        Package& package = *op.package;
        const uint32_t entry = static_cast<uint32_t>(op.entry);

        CMutex::CScopedLock packageLock(package.lock);
        SeekFile(package, entry, 0);
        UncompressJob* job = new UncompressJob(op.buffer, op.size, package.entries[entry].packedSize, &op.produced,
                                               &op.finished, &op.failed);
        QZSys::AtomicStoreRelease(&op.job, job);
        GJobSystem.PushJob(job, JOB_PRIORITY_NORMAL, JOB_GROUP_PACKAGE_UNCOMPRESS);
        ReadChunks(package, *job);
    }

    int ReadThread(void*)
    {
        hkMemoryRouter router;
        hkMemorySystem::threadInit(router, "Async Packages thread", 3);
        hkBaseSystem::initThread(&router);
        while (!QZSys::AtomicLoadAcquire(&readContext.quit))
            _ReadUpdate();
        hkBaseSystem::quitThread();
        hkMemorySystem::threadQuit(router, 3);
        return 0;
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
        const uint32_t n = std::min(record.size - position, capacity);
        unsigned char* output = new unsigned char[record.size];
        int32_t finished = 0;
        int32_t failed = 0;
        UncompressJob* job = new UncompressJob(output, record.size, record.packedSize, nullptr, &finished, &failed);
        {
            CMutex::CScopedLock lock(package.lock);
            SeekFile(package, entry, 0);
            GJobSystem.PushJob(job, JOB_PRIORITY_NORMAL, JOB_GROUP_PACKAGE_UNCOMPRESS);
            Async::ReadChunks(package, *job);
        }
        // Waits for this job rather than the whole group, running jobs
        // meanwhile, so a caller on the only free thread still gets through.
        Async::WaitForJob(job);
        const bool sound = !QZSys::AtomicLoadAcquire(&failed);
        delete job;
        if (sound)
            std::memcpy(buffer, output + position, n);
        delete[] output;
        return sound ? n : 0;
    }
} // namespace Packages

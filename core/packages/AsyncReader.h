#pragma once
// Packages::Async: the background reader of compressed package entries.
// Opening a compressed entry takes one of 32 read slots and queues it; the
// "AsyncPackages" thread reads the entry's compressed bytes in 64 KiB chunks
// and hands them at once to an UncompressJob, which inflates into the slot's
// buffer and publishes how many bytes are ready. A read waits only until the
// bytes it asks for are ready, so a consumer starts on the front of a large
// file while the rest is still being inflated.
//
// Never hangs: an open after Shutdown fails; requests still queued at
// Shutdown fail; a waiting thread runs queued jobs itself (so a wait
// succeeds even when it is the only thread that could inflate) and otherwise
// yields. Damaged compressed data fails the slot: reads then return 0.
//
// Thread safety: any thread may open, read and close; a slot is used by one
// file object at a time. The context lock guards the slots' free/used state
// and the pending list; a slot's progress is published atomically.

#include "core/base/DynArray.h"
#include "core/packages/Package.h"
#include "core/packages/UncompressJob.h"
#include "core/system/Mutex.h"
#include "core/system/Semaphore.h"
#include "core/system/SystemHandles.h"

#include <cstdint>

namespace Packages::Async
{
    inline constexpr int SlotCount = 32;

    struct ReadOp
    {
        Package* package = nullptr; // null while free; guarded by the context lock
        int32_t entry = -1;         // -1 while free
        unsigned char* buffer = nullptr; // owned, the entry's size
        uint32_t size = 0;
        int32_t produced = 0;       // shared: bytes inflated at the front of buffer (atomic)
        int32_t finished = 0;       // shared: 1 once inflating has stopped, for good or not
        int32_t failed = 0;         // shared: 1 when the entry cannot be inflated whole
        UncompressJob* job = nullptr; // shared: set by the reader thread (atomic pointer)
    };

    struct ReadContext
    {
        ReadContext();
        ~ReadContext();

        ReadOp slots[SlotCount];
        TDynArray<int> pending; // slot numbers waiting for the reader thread; newest served first
        QZSys::ThreadHandle thread{};
        CSemaphore wakeUp{0, nullptr};
        CMutex lock;
        int32_t quit = 0; // shared: set at Shutdown (atomic exchange)
    };

    extern ReadContext readContext;

    // Starts the reader thread; false when it cannot be started.
    bool Init();
    // Stops and joins the reader thread; requests it did not serve fail.
    void Shutdown();

    // A slot for the compressed entry, queued for the reader thread; -1 when
    // every slot is in use or the reader is shut down.
    int OpenFile(Package& package, unsigned int entry);
    // Up to capacity bytes of the entry from position, once they are
    // inflated; 0 at or past the end or when the slot failed.
    unsigned int ReadFile(int slot, Package& package, unsigned int entry, unsigned char* buffer, unsigned int capacity,
                          unsigned int position);
    // Waits until the entry is inflated and its job done, then frees the
    // slot. Does nothing for entry -1.
    void CloseFile(int slot, Package& package, unsigned int entry);

    // Until the job is neither submitted nor running, running queued jobs
    // meanwhile; at once for null.
    void WaitForJob(const IJob* job);

    int _FindFreeReadOpSlot();
    void _ReleaseReadOpSlot(int slot);
    // One pass of the reader thread: serves the newest request.
    void _ReadUpdate();
    int ReadThread(void*);
} // namespace Packages::Async

namespace Packages
{
    // Reads from a compressed entry, inflating it on a job while this thread
    // reads the compressed bytes. 0 when the data is damaged.
    unsigned int ReadFileMT(Package& package, unsigned int entry, unsigned char* buffer, unsigned int capacity,
                            unsigned int position);
} // namespace Packages

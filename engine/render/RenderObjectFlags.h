#pragma once
// The two flags every render-side object of the renderer's tables carries.
// In use: 1 from the moment the main thread takes the slot until the object
// is discarded; a slot whose in-use flag is 0 may be handed to another
// resource. Live: set by the render job when it has processed the object's
// creation, cleared by the discard.
//
// Thread-safety: the main thread and the render job both read the flags, so
// every write is an atomic exchange and every read an atomic load.

#include "core/system/Atomic.h"

#include <cstdint>

struct SRenderObjectFlags
{
    int32_t m_inUse = 1;
    int32_t m_live = 0;

    bool IsInUse() const { return QZSys::AtomicLoadAcquire(&m_inUse) != 0; }
    bool IsLive() const { return QZSys::AtomicLoadAcquire(&m_live) != 0; }
    void MarkLive() { QZSys::AtomicExchange32(&m_live, 1); }
    // Live first, so a reader that sees the slot free never sees it live.
    void Discard()
    {
        QZSys::AtomicExchange32(&m_live, 0);
        QZSys::AtomicExchange32(&m_inUse, 0);
    }
};

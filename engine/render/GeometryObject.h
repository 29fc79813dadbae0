#pragma once
// CGeometryObject: the renderer's side of one geometry stream: its vertex
// and index buffers and, for geometry written every frame (dynamic), two CPU
// byte arrays that take turns. Writers fill the back array between TryLockBuf
// and UnlockBuf; once per frame the main thread swaps it to the front
// (PreRender) and the render job uploads the front (UploadGPUData).
//
// Failure: TryLockBuf answers null when the frame's data would pass the
// capacity; the writer drops that geometry for the frame.
//
// Thread-safety: the back array is guarded by the mutex (dynamic objects
// only), which TryLockBuf takes and UnlockBuf releases, so one writer holds
// it at a time. PreRender runs on the main thread between two render jobs,
// UploadGPUData on the render job; neither runs while a writer holds the back
// array. A stream reserved whole also hands out ranges that their writers
// fill after the mutex is given back (TryTakeRange): the array cannot move
// under them, and the ranges are disjoint. The in-use and live flags are
// atomic (RenderObjectFlags.h).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/RenderObjectFlags.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

// The back array's mutex. A writer holds it only while it reserves and
// writes one batch, so it is taken with one atomic exchange and given back
// with one release store (a batch is many times cheaper than a system lock
// would make it); a writer that finds it held spins a little, then yields
// its time slice until it is free. Not recursive: a holder must not take it
// again.
class CStreamMutex
{
public:
    void Lock()
    {
        if (QZSys::AtomicExchange32(&m_held, 1) != 0)
            LockContended();
    }
    void Unlock() { QZSys::AtomicStoreRelease(&m_held, 0); }

private:
    void LockContended();

    int32_t m_held = 0; // 1 while a writer holds it; atomic only
};

// What the loader made of one geometry load on its thread: owned by the
// loader's operation until the render job installs or destroys it.
struct SGeometryUpload
{
    CVertexBufferOpenGL m_vertexBuffer;
    CIndexBufferOpenGL m_indexBuffer;
};

class CGeometryObject
{
public:
    using ByteArray = TDynArray<uint8_t, TaggedAllocator<MEMTAG_RENDER>>;

    CGeometryObject() = default;
    // Frees the CPU copies and arrays still held; the GPU buffers are the
    // renderer's to destroy before.
    ~CGeometryObject();
    CGeometryObject(const CGeometryObject&) = delete;
    CGeometryObject& operator=(const CGeometryObject&) = delete;

    // For a dynamic stream: the mutex and the two arrays, each reserved at a
    // quarter of the capacity. The description (stride, capacity) is set.
    void CreateDynamicData();

    // Reserves vertexCount vertices at the end of the back array and returns
    // where to write them, the first one's number in firstVertex; null when
    // the frame would pass the capacity. The mutex stays held until UnlockBuf.
    uint8_t* TryLockBuf(unsigned vertexCount, unsigned* firstVertex);
    // The same without clearing the reserved vertices first, for a writer
    // that writes each of them or gives it back.
    uint8_t* TryLockBufForOverwrite(unsigned vertexCount, unsigned* firstVertex);
    // Ends a write, giving back the reserved vertices that were not written.
    void UnlockBuf(unsigned unusedVertices);
    // Reserves both arrays at the whole capacity, for good, so that the back
    // array never moves while a frame is written: what is then taken with
    // TryTakeRange stays in place after the lock is given back.
    void ReserveWhole();
    // For a stream reserved whole: takes vertexCount vertices under the
    // mutex, uncleared, and returns where they lie; the range is the
    // caller's to write without the mutex until the generation changes.
    // Null when the frame would pass the capacity.
    uint8_t* TryTakeRange(unsigned vertexCount, unsigned* firstVertex);
    // Main thread, between two render jobs: the back array becomes the front
    // one and the new back array is emptied.
    void PreRender();
    // Empties the back array.
    void Restart();
    // Render job: writes the front array into the next of the vertex
    // buffer's four buffers; nothing when the front array is empty.
    void UploadGPUData();
    // Deletes the CPU copies, both arrays and the mutex.
    void DiscardCPUData();
    // Frees the slot: in use and release requested cleared. The buffers are
    // the renderer's to destroy before.
    void Discard()
    {
        m_releaseRequested = 0;
        m_flags.Discard();
    }

    CVertexBufferOpenGL m_vertexBuffer;
    CIndexBufferOpenGL m_indexBuffer;
    ByteArray* m_frontData = nullptr; // the previous frame's vertices, to upload
    ByteArray* m_backData = nullptr;  // the vertices being written this frame
    uint32_t m_indexBytes = 0;
    uint32_t m_capacityBytes = 0; // vertex capacity x stride: one frame's most, and each GPU buffer's size
    uint32_t m_stride = 0;
    uint8_t m_format = VF_COUNT;
    unsigned short* m_indexData = nullptr;     // CPU copy, new[]; kept until DiscardCPUData
    uint8_t* m_vertexData = nullptr;           // CPU copy, new[]; kept until DiscardCPUData
    const unsigned short* m_indices = nullptr; // a stream's indices, owned by its creator
    String m_name;                             // the raw file a mesh loads from; a stream's name
    uint8_t m_dynamic = 0;
    uint8_t m_renderSideOnly = 0;   // a stream the render job writes, swaps and uploads itself
    uint8_t m_releaseRequested = 0; // set by the release handler until the slot is freed
    SRenderObjectFlags m_flags;
    bool m_ready = false;  // the GPU buffers exist; only ready objects are drawn
    bool m_locked = false; // a writer holds the back array
    // Counts the back array's emptyings (PreRender, Restart), which run while
    // no writer works; a range taken in one generation is void in the next.
    uint32_t m_generation = 0;
    CStreamMutex* m_mutex = nullptr; // dynamic objects only

private:
    // Both locks; cleared: the reserved vertices zeroed first.
    uint8_t* Lock(unsigned vertexCount, unsigned* firstVertex, bool cleared);
};

#pragma once
// CAsyncIO (global GAsyncIO): reads and uploads geometry and texture data on
// the "AsyncIO" thread. The render job hands it requests (stubs); the thread
// turns each into an operation in one of 128 slots per kind, newest request
// first, reads the file, has the render side create the GPU objects under the
// shared context (ResourceRender.h) and marks the slot done; once per frame
// the render job collects done slots (TickCompletedOps) and the render side
// moves their objects into its own. Streaming
// requests (the full file of a texture showing its thumbnail) share the
// texture slots and are served by priority, only when no plain request can
// be.
//
// Failure: a file that cannot be opened or read whole, or texture data that
// does not decode, completes its slot with empty GPU objects and a log line
// ("FAILED to load ... data", "FAILED to read ... data"); a cancelled load
// still runs, and only its result is dropped at completion.
//
// Thread-safety: the render job adds, cancels and completes operations; the
// loader thread fetches and runs them; the main thread starts and shuts the
// thread down. Each stub queue has its own mutex, held only while a stub is
// added, removed or chosen together with a free slot. A slot's m_state
// changes only by atomic exchange: 0 to 1 and 1 to 2 by the loader (after the
// fields or the GPU objects are in place), 2 to 0 by the render job (after
// collecting them); its other fields are read across threads only after the
// state was seen. m_cancelled belongs to the render job.

#include "core/base/DynArray.h"
#include "core/system/Mutex.h"
#include "core/system/Semaphore.h"
#include "core/system/SystemHandles.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/VertexFormats.h"

#include <atomic>
#include <cstdint>

class CFileReaderContainer;
// What the render side made of a load on the loader thread: its GPU objects,
// of the render side's own types. The loader only passes them on.
struct SGeometryUpload;
struct STextureUpload;

struct SGeometryStub
{
    uint16_t m_index;   // the geometry object's slot in the renderer's table
    const char* m_path; // owned by the renderer's object until completion or cancel
    uint32_t m_vertexBytes;
    uint32_t m_vertexStride;
    uint32_t m_indexBytes;  // 16-bit indices
    uint8_t m_vertexFormat; // EVertexFormat
};

struct STextureStub
{
    uint16_t m_index;
    const char* m_path;
    int64_t m_userImageHandle; // -1 for files
    uint8_t m_artbook;         // carried, not used
    uint8_t m_gpuFormat;       // EGPUFormat the renderer recorded
    bool m_thumbnail;          // load the thumbnail file instead
    uint8_t m_mipSkip;         // largest mip levels to leave out
};

struct STextureStreamingStub
{
    uint16_t m_index;
    const char* m_path;
    float m_priority; // smaller is served first
    uint8_t m_mipSkip;
};

struct SAsyncGeometryOp
{
    int32_t m_state = 0; // 0 free, 1 loading, 2 done; atomic exchange only
    bool m_cancelled = false;
    uint16_t m_index = 0;
    const char* m_path = nullptr;
    uint32_t m_vertexBytes = 0;
    uint32_t m_vertexStride = 0;
    uint32_t m_indexBytes = 0;
    uint8_t m_vertexFormat = 0;
    SGeometryUpload* m_upload = nullptr; // null until the render side made something
};

struct SAsyncTextureOp
{
    int32_t m_state = 0;
    bool m_cancelled = false;
    uint16_t m_index = 0;
    const char* m_path = nullptr;
    int64_t m_userImageHandle = -1;
    uint8_t m_artbook = 0;
    uint8_t m_gpuFormat = 0;
    bool m_thumbnail = false;
    bool m_streaming = false; // serves a streaming request
    uint8_t m_mipSkip = 0;
    STextureUpload* m_upload = nullptr; // null until the render side made something
};

class CAsyncIO
{
public:
    static constexpr unsigned OpSlotCount = 128;
    static constexpr uint32_t ScratchSize = 0x610000;
    enum EOpState : int32_t
    {
        OpFree = 0,
        OpLoading = 1,
        OpDone = 2,
    };

    CAsyncIO();
    // Frees the scratch block and the queues; what the render side made for
    // slots not yet collected is not released.
    ~CAsyncIO();
    CAsyncIO(const CAsyncIO&) = delete;
    CAsyncIO& operator=(const CAsyncIO&) = delete;

    // Starts the "AsyncIO" thread; m_threadCreated tells whether it runs.
    void Init();
    void ThreadSpawn();
    bool IsThreadCreated() const { return m_threadCreated; }

    // One round of the loader: waits for work, then serves requests until
    // none can be served.
    void Update();

    // --- Requests (render job) ---
    void AddGeometryOp(const SGeometryStub& stub);
    void AddTextureOp(const STextureStub& stub);
    // Replaces the streaming queue with the stubs, leaving out textures whose
    // streaming load is in a slot already; a count of 0 keeps the queue.
    void AddTextureStreamingOps(const STextureStreamingStub* stubs, unsigned count);
    // True when a queued request was dropped or a running plain load was
    // flagged, so the caller counts one load less.
    bool CancelTextureOp(unsigned short index);
    bool CancelGeometryOp(unsigned short index);
    // Moves the results of done slots to the renderer and frees the slots.
    void TickCompletedOps();

    int GetFreeGeometryOpSlot() const;
    int GetFreeTextureOpSlot() const;

    // --- Scratch memory (loader thread, one block at a time) ---
    void* AllocScratchMem(unsigned size);
    void FreeScratchMem(void* block);

    // --- Lifecycle ---
    // Parks the loader after the round it is in; returns once it is parked.
    void Pause();
    void Resume();
    // Ends the thread after its current round and waits for it (main thread).
    void Shutdown();

    // A slot as it stands; its fields beyond m_state are settled once the
    // state was read as done.
    const SAsyncGeometryOp& GetGeometryOp(unsigned slot) const { return m_geometryOps[slot]; }
    const SAsyncTextureOp& GetTextureOp(unsigned slot) const { return m_textureOps[slot]; }
    static int32_t GetState(const int32_t& state) { return __atomic_load_n(&state, __ATOMIC_ACQUIRE); }

private:
    static int AsyncIOThread(void* self);
    bool FetchGeometryOp();
    bool FetchTextureOp();
    bool FetchTextureStreamOp();
    void CreateGeometry(SAsyncGeometryOp& op);
    void CreateTexture(SAsyncTextureOp& op);
    // Reads the user image or the file of the path into op's texture; false
    // when there was no data.
    bool UploadUserImage(SAsyncTextureOp& op);
    bool UploadFile(SAsyncTextureOp& op, const char* path);
    // size bytes of the reader into scratch memory; null, with a log line and
    // nothing held, on a short read.
    void* ReadBlock(CFileReaderContainer& reader, uint32_t size, const char* kind, const char* path);
    bool IsStreamingInFlight(uint16_t index) const;

    TDynArray<SGeometryStub, TaggedAllocator<MEMTAG_RENDER>> m_geometryStubs;          // under m_geometryMutex
    TDynArray<STextureStub, TaggedAllocator<MEMTAG_RENDER>> m_textureStubs;            // under m_textureMutex
    TDynArray<STextureStreamingStub, TaggedAllocator<MEMTAG_RENDER>> m_streamingStubs; // under m_streamingMutex
    CMutex m_geometryMutex;
    CMutex m_textureMutex;
    CMutex m_streamingMutex;
    SAsyncGeometryOp m_geometryOps[OpSlotCount];
    SAsyncTextureOp m_textureOps[OpSlotCount];
    bool m_threadCreated = false;
    QZSys::ThreadHandle m_thread = nullptr;
    CSemaphore m_updateSemaphore;
    CSemaphore m_unpauseSemaphore;
    int32_t m_pauseRequest = 0;        // atomic exchange only
    std::atomic<bool> m_paused{false}; // the loader is parked
    std::atomic<bool> m_shutdown{false};
    void* m_scratch = nullptr;
    uint32_t m_scratchSize = ScratchSize;
};

extern CAsyncIO GAsyncIO;

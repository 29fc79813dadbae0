/*
 * Loads geometry and textures away from the render job: requests wait as stubs in three queues, a
 * loader thread copies them into operation slots, reads their bytes and passes them to
 * ResourceRender() for upload. Each Add call fills a queue under its mutex and then releases
 * m_updateSemaphore, which wakes Update to serve the queues. A finished slot stays OpDone until
 * TickCompletedOps hands over or drops its result and frees it. The slot state is the handover
 * between the two threads, so a slot's fields are written before the state that announces them.
 */
#include "engine/resource/AsyncIO.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/system/Atomic.h"
#include "core/system/SystemThread.h"
#include "engine/console/CVar.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ResourceVars.h"
#include "engine/resource/ThumbPath.h"
#include "platform/havok/KitBaseSystem.h"
#include "platform/steam/UsersSteam.h"

#include <cfloat>

CAsyncIO GAsyncIO;

namespace
{
// Raw geometry files of these formats open with a 16-byte header.
constexpr uint32_t GeometryHeaderSize = 16;

// Whatever a new state vouches for has to be written before this call, since the other thread
// reads it as soon as GetState shows the value.
void SetOpState(int32_t& state, int32_t value) { QZSys::AtomicExchange32(&state, value); }

// The lowest slot whose state is free, or -1.
template <class TOp>
int LowestFreeSlot(const TOp (&ops)[CAsyncIO::OpSlotCount])
{
    // On the loader thread a slot found free stays free, because only the loader moves slots out
    // of OpFree. On another thread the answer is a snapshot.
    for (unsigned i = 0; i < CAsyncIO::OpSlotCount; ++i)
    {
        if (CAsyncIO::GetState(ops[i].m_state) == CAsyncIO::OpFree)
            return static_cast<int>(i);
    }
    return -1;
}

// Copies only the request. The cancel flag is not touched here; TickCompletedOps has cleared it
// before the slot became free.
void CopyStub(SAsyncGeometryOp& op, const SGeometryStub& stub)
{
    op.m_index = stub.m_index;
    op.m_path = stub.m_path;
    op.m_vertexBytes = stub.m_vertexBytes;
    op.m_vertexStride = stub.m_vertexStride;
    op.m_indexBytes = stub.m_indexBytes;
    op.m_vertexFormat = stub.m_vertexFormat;
}

void CopyStub(SAsyncTextureOp& op, const STextureStub& stub)
{
    op.m_index = stub.m_index;
    op.m_path = stub.m_path;
    op.m_userImageHandle = stub.m_userImageHandle;
    op.m_artbook = stub.m_artbook;
    op.m_gpuFormat = stub.m_gpuFormat;
    op.m_thumbnail = stub.m_thumbnail;
    // Plain and streaming loads share these slots, so the mark of an earlier streaming load must
    // go. Left true, it would make CancelTextureOp leave this load out of its result.
    op.m_streaming = false;
    op.m_mipSkip = stub.m_mipSkip;
}

// Under the queue's mutex: the newest stub moves into the lowest free slot,
// which becomes loading; null when the queue is empty or no slot is free.
template <class TStubs, class TOp>
TOp* TakeNewest(CMutex& mutex, TStubs& stubs, TOp (&ops)[CAsyncIO::OpSlotCount])
{
    // Held over the choice, the copy and the removal, so a request is either in the queue or in a
    // busy slot. The cancel methods search the queue first and the slots second, and rely on this
    // to find it.
    CMutex::CScopedLock lock(&mutex);
    const int slot = LowestFreeSlot(ops);
    if (stubs.Empty() || slot < 0)
        return nullptr;
    TOp& op = ops[slot];
    // Back() refers into the queue, so the copy has to come before PopBack.
    CopyStub(op, stubs.Back());
    SetOpState(op.m_state, CAsyncIO::OpLoading);
    stubs.PopBack();
    return &op;
}

// Removes the first queued stub for the texture or geometry index (the last
// stub takes its place); whether there was one.
template <class TStubs>
bool RemoveQueued(TStubs& stubs, unsigned short index)
{
    for (uint32_t i = 0; i < stubs.Count(); ++i)
    {
        if (stubs[i].m_index == index)
        {
            // The swap can change the serving order: with A, B, C queued, removing A leaves C, B,
            // and B is then taken as the newest.
            stubs.RemoveAtSwap(i);
            return true;
        }
    }
    return false;
}

// The first busy slot serving the index, or null.
template <class TOp>
TOp* BusySlotFor(TOp (&ops)[CAsyncIO::OpSlotCount], unsigned short index)
{
    for (TOp& op : ops)
    {
        // The state test keeps out free slots, whose index is 0 and would otherwise match object
        // 0.
        if (CAsyncIO::GetState(op.m_state) != CAsyncIO::OpFree && op.m_index == index)
            return &op;
    }
    return nullptr;
}
} // namespace

// Both semaphores start at 0, so the loader sleeps until something is requested, and a parked
// loader sleeps until Resume.
CAsyncIO::CAsyncIO()
    : m_updateSemaphore(0, "AsyncIOUpdate")
    , m_unpauseSemaphore(0, "AsyncIOUnpause")
{
    m_scratch = GMallocTagged(m_scratchSize, MEMTAG_RENDER);
}

CAsyncIO::~CAsyncIO() { GFree(m_scratch); }

// --- Thread ---

void CAsyncIO::Init() { ThreadSpawn(); }

void CAsyncIO::ThreadSpawn()
{
    // The result is kept because Pause and Shutdown must not wait for a thread that was never
    // created.
    m_threadCreated =
        QZSys::CreateThread(m_thread, nullptr, &CAsyncIO::AsyncIOThread, this, "AsyncIO", EngineThreadAttr::AsyncIO);
}

int CAsyncIO::AsyncIOThread(void* self)
{
    CAsyncIO& loader = *static_cast<CAsyncIO*>(self);
    hkMemoryRouter router;
    // Havok needs its memory set up per thread, so this precedes the first round, and the two quit
    // calls undo it in reverse order after the last.
    hkMemorySystem::getInstance().threadInit(router, "Async IO thread", 3);
    hkBaseSystem::initThread(&router);
    // The flag is tested after a round, so the round that a shutdown wakes still serves whatever
    // requests it can.
    do
    {
        loader.Update();
    } while (!loader.m_shutdown.load());
    hkBaseSystem::quitThread();
    hkMemorySystem::getInstance().threadQuit(router, 3);
    return 0;
}

void CAsyncIO::Update()
{
    // One token starts one round, but a round may serve many requests. Tokens left over from
    // requests already served just start rounds that find nothing.
    m_updateSemaphore.Acquire();
    // The exchange reads and clears the request in one step, so one request parks the loader once.
    if (QZSys::AtomicExchange32(&m_pauseRequest, 0) != 0)
    {
        // Set before blocking, because Pause spins until it sees this flag. Loads run inside a
        // round, so none is half done here.
        m_paused.store(true);
        m_unpauseSemaphore.Acquire();
    }
    // Geometry is tried again before every further texture; streaming only
    // when no plain request can be served.
    while (FetchGeometryOp() || FetchTextureOp() ||
           (VAsyncIOEnableTextureStreaming.GetInt() != 0 && FetchTextureStreamOp()))
    {
    }
    ResourceRender().EndUploadRound();
}

void CAsyncIO::Pause()
{
    // Without a thread nothing would ever park.
    if (m_paused.load() || !m_threadCreated)
        return;
    // The request goes in before the token, so the loader woken by the token finds it. A loader in
    // mid-round finishes that round first, and the token then lets its next Acquire through.
    QZSys::AtomicExchange32(&m_pauseRequest, 1);
    m_updateSemaphore.Release(1);
    while (!m_paused.load())
        QZSys::Sleep(0);
}

// Pairs with a Pause that parked the loader. Without one, the token would remain and end the next
// park at once.
void CAsyncIO::Resume()
{
    m_paused.store(false);
    m_unpauseSemaphore.Release(1);
}

void CAsyncIO::Shutdown()
{
    // Set before the wake-up, so a loader sleeping in Acquire runs one more round and then sees
    // it.
    m_shutdown.store(true);
    m_updateSemaphore.Release(1);
    if (!m_threadCreated)
        return;
    QZSys::JoinThread(m_thread, 0xFFFFFFFFu);
    QZSys::ForceTerminate(m_thread);
    // With the handle and the flag cleared, a later Shutdown returns before the join and a later
    // Pause does nothing.
    m_thread = nullptr;
    m_threadCreated = false;
}

// --- Requests ---

void CAsyncIO::AddGeometryOp(const SGeometryStub& stub)
{
    {
        CMutex::CScopedLock lock(&m_geometryMutex);
        m_geometryStubs.PushBack(stub);
    }
    m_updateSemaphore.Release(1);
}

void CAsyncIO::AddTextureOp(const STextureStub& stub)
{
    {
        CMutex::CScopedLock lock(&m_textureMutex);
        m_textureStubs.PushBack(stub);
    }
    m_updateSemaphore.Release(1);
}

bool CAsyncIO::IsStreamingInFlight(uint16_t index) const
{
    for (const SAsyncTextureOp& op : m_textureOps)
    {
        // A slot that is done but not collected still counts. A plain load of the same texture
        // does not, so a thumbnail on its way does not hold back the full file.
        if (GetState(op.m_state) != OpFree && op.m_streaming && op.m_index == index)
            return true;
    }
    return false;
}

void CAsyncIO::AddTextureStreamingOps(const STextureStreamingStub* stubs, unsigned count)
{
    if (count == 0)
        return;
    {
        // The loader fills streaming slots under this same mutex, so no stub can slip into a slot
        // between the in-flight test and the push.
        CMutex::CScopedLock lock(&m_streamingMutex);
        m_streamingStubs.Clear();
        for (unsigned i = 0; i < count; ++i)
        {
            if (!IsStreamingInFlight(stubs[i].m_index))
                m_streamingStubs.PushBack(stubs[i]);
        }
    }
    m_updateSemaphore.Release(1);
}

bool CAsyncIO::CancelTextureOp(unsigned short index)
{
    bool result = false;
    {
        CMutex::CScopedLock lock(&m_textureMutex);
        result = RemoveQueued(m_textureStubs, index);
    }
    {
        CMutex::CScopedLock lock(&m_streamingMutex);
        // The outcome is ignored on purpose: a queued streaming request, like a running one, is
        // not part of the caller's count.
        RemoveQueued(m_streamingStubs, index);
    }
    if (SAsyncTextureOp* op = BusySlotFor(m_textureOps, index))
    {
        op->m_cancelled = true;
        // A streaming load was never counted as a load in flight.
        if (!op->m_streaming)
            result = true;
    }
    return result;
}

bool CAsyncIO::CancelGeometryOp(unsigned short index)
{
    bool result = false;
    {
        CMutex::CScopedLock lock(&m_geometryMutex);
        result = RemoveQueued(m_geometryStubs, index);
    }
    // This also catches a slot that is done but not collected; the flag then makes
    // TickCompletedOps destroy the uploads instead of handing them over.
    if (SAsyncGeometryOp* op = BusySlotFor(m_geometryOps, index))
    {
        op->m_cancelled = true;
        result = true;
    }
    return result;
}

int CAsyncIO::GetFreeGeometryOpSlot() const { return LowestFreeSlot(m_geometryOps); }

int CAsyncIO::GetFreeTextureOpSlot() const { return LowestFreeSlot(m_textureOps); }

// --- Completion (render job) ---

void CAsyncIO::TickCompletedOps()
{
    // One token is enough however many slots are freed, since a round goes on until nothing more
    // can be served.
    bool freed = false;
    for (SAsyncGeometryOp& op : m_geometryOps)
    {
        if (GetState(op.m_state) != OpDone)
            continue;
        if (op.m_cancelled)
            ResourceRender().DestroyUploads(op);
        else
            ResourceRender().OnGeometryOpCompleted(op);
        op.m_index = 0;
        // Cleared before the slot is freed, because the loader may take it at once and does not
        // reset the flag itself. A leftover true would drop the next load's result.
        op.m_cancelled = false;
        SetOpState(op.m_state, OpFree);
        freed = true;
    }
    for (SAsyncTextureOp& op : m_textureOps)
    {
        if (GetState(op.m_state) != OpDone)
            continue;
        if (op.m_cancelled)
            ResourceRender().DestroyUploads(op);
        else
            ResourceRender().OnTextureOpCompleted(op);
        op.m_index = 0;
        op.m_cancelled = false;
        SetOpState(op.m_state, OpFree);
        freed = true;
    }
    // Requests that found every slot taken can be served now.
    if (freed)
        m_updateSemaphore.Release(1);
}

// --- Fetching (loader thread) ---

bool CAsyncIO::FetchGeometryOp()
{
    // Null means an empty queue or no free slot. In the second case the stub stays queued until
    // TickCompletedOps frees a slot and wakes the loader.
    SAsyncGeometryOp* op = TakeNewest(m_geometryMutex, m_geometryStubs, m_geometryOps);
    if (!op)
        return false;
    CreateGeometry(*op);
    return true;
}

bool CAsyncIO::FetchTextureOp()
{
    SAsyncTextureOp* op = TakeNewest(m_textureMutex, m_textureStubs, m_textureOps);
    if (!op)
        return false;
    CreateTexture(*op);
    return true;
}

bool CAsyncIO::FetchTextureStreamOp()
{
    SAsyncTextureOp* op = nullptr;
    {
        CMutex::CScopedLock lock(&m_streamingMutex);
        // The smallest priority, the last of equals; not-a-number and
        // infinity never compare as small enough.
        int chosen = -1;
        float best = FLT_MAX;
        // With priorities 0.5, 0.2 and 0.2, chosen goes 0, 1, 2: the test is "less or equal", so
        // the last of the two equals wins.
        for (uint32_t i = 0; i < m_streamingStubs.Count(); ++i)
        {
            if (m_streamingStubs[i].m_priority <= best)
            {
                best = m_streamingStubs[i].m_priority;
                chosen = static_cast<int>(i);
            }
        }
        // Plain loads take slots from the same array under another mutex, but on this same thread,
        // so they cannot claim this one in between.
        const int slot = GetFreeTextureOpSlot();
        if (chosen < 0 || slot < 0)
            return false;
        const STextureStreamingStub& stub = m_streamingStubs[chosen];
        op = &m_textureOps[slot];
        op->m_index = stub.m_index;
        op->m_path = stub.m_path;
        // With no user image and no thumbnail, CreateTexture reads the full file at m_path.
        op->m_userImageHandle = -1;
        op->m_artbook = 0;
        op->m_gpuFormat = GPU_FORMAT_NONE;
        op->m_thumbnail = false;
        op->m_streaming = true;
        op->m_mipSkip = stub.m_mipSkip;
        SetOpState(op->m_state, OpLoading);
        // The removal comes last, because stub refers to the very element that the swap
        // overwrites.
        m_streamingStubs.RemoveAtSwap(static_cast<uint32_t>(chosen));
    }
    CreateTexture(*op);
    return true;
}

// --- Loading (loader thread) ---

void* CAsyncIO::AllocScratchMem(unsigned size)
{
    // Up to 0x610000 (6356992) bytes the one lasting block is lent out; a single byte more gets
    // its own allocation. Two small blocks held at once would share the same memory.
    if (size <= m_scratchSize)
        return m_scratch;
    return GMallocTagged(size, MEMTAG_RENDER);
}

void CAsyncIO::FreeScratchMem(void* block)
{
    // The address tells the lasting block from a one-off allocation. Null is accepted, so callers
    // can pass on the result of a failed ReadBlock.
    if (block && block != m_scratch)
        GFree(block);
}

void* CAsyncIO::ReadBlock(CFileReaderContainer& reader, uint32_t size, const char* kind, const char* path)
{
    void* block = AllocScratchMem(size);
    const uint32_t read = reader.Read(block, size);
    if (read == size)
        return block;
    // What the block held before must not reach the GPU.
    GLogSystem.PrintF(nullptr, LOG_WARNING, "FAILED to read %s data (%s): %u of %u bytes\n", kind, path, read, size);
    FreeScratchMem(block);
    return nullptr;
}

void CAsyncIO::CreateGeometry(SAsyncGeometryOp& op)
{
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> reader =
        GFileSystem.OpenFileForRead(String(op.m_path), false);
    if (!reader->GetFile()->IsValid())
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "FAILED to load geometry data (%s)\n", op.m_path);
    }
    else
    {
        if (op.m_vertexFormat == VF_MESH || op.m_vertexFormat == VF_WATER)
            reader->Seek(GeometryHeaderSize, 1);
        // Starts true so that geometry without vertex bytes still gets its indices. A failed
        // vertex read turns it false, and the indices are not read.
        bool complete = true;
        if (op.m_vertexBytes != 0)
        {
            void* vertices = ReadBlock(*reader, op.m_vertexBytes, "geometry", op.m_path);
            complete = vertices != nullptr;
            if (vertices)
                ResourceRender().UploadVertices(op, vertices);
            // Given back before the index read, which may be lent the same scratch block.
            FreeScratchMem(vertices);
        }
        if (complete && op.m_indexBytes != 0)
        {
            void* indices = ReadBlock(*reader, op.m_indexBytes, "geometry", op.m_path);
            if (indices)
                ResourceRender().UploadIndices(op, static_cast<const uint16_t*>(indices));
            else
                ResourceRender().DestroyUploads(op); // half a mesh is no mesh
            FreeScratchMem(indices);
        }
    }
    // Reached on failure too, so the slot can be collected and reused. From here on the render job
    // may take the operation, and the loader must not touch it.
    SetOpState(op.m_state, OpDone);
}

void CAsyncIO::CreateTexture(SAsyncTextureOp& op)
{
    bool hadData = false;
    // A user image handle goes before the thumbnail flag; the path then serves only the warning.
    if (op.m_userImageHandle != -1)
    {
        hadData = UploadUserImage(op);
    }
    else if (!op.m_thumbnail)
    {
        hadData = UploadFile(op, op.m_path);
    }
    else
    {
        // A path without a thumbnail (no folder or extension, or too long
        // for the buffer) fails like a missing thumbnail file.
        char thumbPath[1024];
        if (RUtils::GetThumbPath(thumbPath, sizeof(thumbPath), op.m_path))
            hadData = UploadFile(op, thumbPath);
    }
    if (!hadData)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "FAILED to load texture data (%s %d)\n", op.m_path,
                          static_cast<int>(op.m_userImageHandle));
    SetOpState(op.m_state, OpDone);
}

bool CAsyncIO::UploadUserImage(SAsyncTextureOp& op)
{
    void* pixels = nullptr;
    unsigned size = 0;
    unsigned width = 0;
    unsigned height = 0;
    const bool held = GUsers.GetHandleData(op.m_userImageHandle, pixels, size) &&
                      GUsers.GetImageSize(op.m_userImageHandle, width, height);
    // User images are raw RGBA rows at the size the service recorded.
    const bool usable = held && size != 0 && size == width * height * 4;
    // A 64 by 64 image needs 16384 bytes. An empty 0 by 0 image would satisfy the product as well,
    // hence the separate test for a size of 0.
    if (usable)
        ResourceRender().UploadTexturePixels(op, width, height, pixels, size);
    // Runs on each outcome, and after the upload call that was given the pixels.
    GUsers.ReleaseHandle(op.m_userImageHandle);
    return usable;
}

bool CAsyncIO::UploadFile(SAsyncTextureOp& op, const char* path)
{
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> reader = GFileSystem.OpenFileForRead(String(path), false);
    if (!reader->GetFile()->IsValid())
        return false;
    // The size is signed, so it is tested before the cast: -1 would turn into a request for
    // 4294967295 bytes.
    const int32_t size = reader->GetFile()->GetSize();
    if (size <= 0)
        return false;
    void* data = ReadBlock(*reader, static_cast<uint32_t>(size), "texture", op.m_path);
    // True here keeps CreateTexture from logging a second warning for the same load.
    if (!data)
        return true; // the short read was logged
    // Files are always decoded, whatever their size.
    ResourceRender().UploadTextureFile(op, data, static_cast<unsigned>(size));
    FreeScratchMem(data);
    return true;
}

// The skinned-decal manager: the record pool, the per-mesh lists and the age
// list, the budget with its fades, clones, deletion with the meshes, the
// commands, and the vertex arena.
//
// Lists: every decal is in exactly one mesh's list (m_next, m_prev) and in
// the age list (m_ageNext, m_agePrev, oldest first) from ScheduleDecalSpawn
// or its clone until it is destroyed; m_count is the age list's length.
#include "engine/effects/DecalManager.h"

#include "core/log/Log.h"
#include "engine/jobs/JobSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// Keeps decals in preallocated storage and removes them by age, with their mesh or after a failed
// job. A decal takes a pooled record, is linked by ScheduleDecalSpawn, receives its vertices
// through CopyVertices and becomes drawable when Update deletes its job. DestroyDecal is the
// common way out: it unlinks the mesh list and deletes the job, then the destructor gives back the
// block, the textures and the age link. m_job doubles as the state: while it is set, drawing,
// cloning and DeleteDecals pass the decal over.
CDecalManager GDecalManager;

namespace
{
// Alpha steps of the ten oldest decals at a full budget.
constexpr float FadeSteps = 10.0f;

void DrawNoSkinnedDecal(CFragmentListMT&, const CEntity*, uint16_t, CSkinnedDecal*) {}
} // namespace

constinit TInstalledService<FDrawSkinnedDecal> GSkinnedDecalDrawer{DrawNoSkinnedDecal};

// --- CDecalMemory ---

CDecalMemory::CDecalMemory(uint32_t blockCount, uint32_t vertexCapacity)
    : m_blockCount(blockCount)
    , m_vertexCapacity(vertexCapacity)
    , m_blockBytes(vertexCapacity * uint32_t(sizeof(SkinnedVertex)))
    , m_totalBytes(size_t(blockCount) * m_blockBytes)
    , m_freeBytes(m_totalBytes)
{
}

CDecalMemory::~CDecalMemory() { std::free(m_arena); }

void CDecalMemory::Carve()
{
    if (m_arena)
        return;
    // Each block has one slot more than its vertices, the first, for its header: 101 blocks of
    // 10000 vertices take 101 x 10001 = 1010101 slots, and block 2 starts at slot 20002.
    const size_t slots = size_t(m_blockCount) * (m_vertexCapacity + 1);
    m_arena = static_cast<SkinnedVertex*>(std::calloc(slots, sizeof(SkinnedVertex)));
    // The stack is popped from its end: the last pushed block goes first.
    for (uint32_t i = m_blockCount; i-- > 0;)
        m_free.PushBack(::new (static_cast<void*>(m_arena + size_t(i) * (m_vertexCapacity + 1))) SDecalDataHeader());
}

SkinnedVertex* CDecalMemory::Allocate(uint32_t bytes, SDecalDataHeader** header)
{
    CMutex::CScopedLock lock(&m_mutex);
    Carve();
    if (m_free.Count() == 0 || bytes > m_blockBytes)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CDecalMemory::Allocate no block for %u bytes\n", bytes);
        *header = nullptr;
        return nullptr;
    }
    SDecalDataHeader* block = m_free[m_free.Count() - 1];
    m_free.PopBack();
    block->m_size = bytes;
    block->m_refCount = 1;
    block->m_hash = block->CalcHash();
    m_freeBytes -= bytes;
    *header = block;
    return reinterpret_cast<SkinnedVertex*>(block) + 1;
}

// The caller holds m_mutex. The size is added back to the free bytes before it is cleared; the
// other way round the counter would shrink with every decal.
void CDecalMemory::FreeLocked(SDecalDataHeader* header)
{
    m_freeBytes += header->m_size;
    header->m_refCount = 0;
    header->m_size = 0;
    m_free.PushBack(header);
}

void CDecalMemory::Free(SkinnedVertex*, SDecalDataHeader* header)
{
    CMutex::CScopedLock lock(&m_mutex);
    FreeLocked(header);
}

void CDecalMemory::AddRef(SDecalDataHeader* header)
{
    CMutex::CScopedLock lock(&m_mutex);
    ++header->m_refCount;
}

void CDecalMemory::Release(SkinnedVertex*, SDecalDataHeader* header)
{
    CMutex::CScopedLock lock(&m_mutex);
    if (--header->m_refCount <= 0)
        FreeLocked(header);
}

uint32_t CDecalMemory::GetFreeBlocks()
{
    CMutex::CScopedLock lock(&m_mutex);
    return m_arena ? m_free.Count() : m_blockCount;
}

void CDecalMemory::DumpInfo()
{
    CMutex::CScopedLock lock(&m_mutex);
    constexpr double MB = 1024.0 * 1024.0;
    GLogSystem.PrintF(nullptr, LOG_INFO, "Decal memory ( free / total ): %.2f MB / %.2f MB, items %d / %d\n",
                      double(m_freeBytes) / MB, double(m_totalBytes) / MB, int(m_arena ? m_free.Count() : m_blockCount),
                      int(m_blockCount));
}

// --- CSkinnedDecal ---

void* CSkinnedDecal::operator new(size_t) { return GDecalManager.TakeRecord(); }

void CSkinnedDecal::operator delete(void* record) { GDecalManager.ReturnRecord(record); }

CSkinnedDecal::~CSkinnedDecal()
{
    if (m_vertices)
        GDecalManager.GetMemory().Release(m_vertices, m_header);
    m_common.Release();
    GDecalManager.OnDeleteDecal(this);
}

bool CSkinnedDecal::JobFinished() const
{
    if (!m_job)
        return true;
    const int32_t state = m_job->GetState();
    return state == JOB_STATE_DONE || state == JOB_STATE_FAILED;
}

void CSkinnedDecal::DeleteJob()
{
    if (!m_job)
        return;
    // A job nobody waits for may still run on a worker: it goes only once
    // it is done. A job never pushed has nothing to wait for.
    const int32_t state = m_job->GetState();
    if (state == JOB_STATE_SUBMITTED || state == JOB_STATE_RUNNING)
        GJobSystem.WaitActive(m_job);
    delete m_job;
    m_job = nullptr;
}

// The clone starts with no job and both flags at 0, so it can be drawn once it is linked. Its
// destructor releases the block and the textures like that of any decal, so it takes a reference
// of its own to each; without them the source would lose both when the clone goes.
CSkinnedDecal* CSkinnedDecal::Clone(const CEntity* to) const
{
    auto* clone = new CSkinnedDecal();
    clone->m_mesh = to;
    clone->m_vertices = m_vertices;
    clone->m_header = m_header;
    clone->m_vertexCount = m_vertexCount;
    clone->m_chunkStarts = m_chunkStarts;
    clone->m_common = m_common;
    clone->m_size = m_size;
    clone->m_id = m_id;
    clone->m_common.AddTextureRefs();
    if (m_header)
        GDecalManager.GetMemory().AddRef(m_header);
    return clone;
}

float CSkinnedDecal::Command1F(const char* command, float value)
{
    if (std::strcmp(command, "PauseAnimation") == 0)
    {
        m_common.m_animationPaused = value > 0.0f;
        return 1.0f;
    }
    GLogSystem.PrintF(nullptr, LOG_ERROR, "CSkinnedDecal::Command1F unknown command %s\n", command);
    return -1.0f;
}

void CSkinnedDecal::CopyVertices(const SkinnedVertex* vertices, uint32_t count)
{
    // Both sides raise their own flag before they read the other's: here updating, then drawing;
    // in DrawDecalsMT drawing, then updating. With sequentially consistent atomics at least one
    // side sees the other, so either the drawer skips the decal or this loop waits for it. Testing
    // before raising would let the block be released in the middle of a draw.
    m_updating.exchange(1);
    while (m_drawing.load() == 1)
        std::this_thread::yield();
    if (m_vertices)
        GDecalManager.GetMemory().Release(m_vertices, m_header);
    // Cleared before a new block is asked for: when Allocate fails, or count is 0, the decal is
    // left empty and does not point at the released block.
    m_vertices = nullptr;
    m_header = nullptr;
    m_vertexCount = 0;
    if (count > 0)
    {
        m_vertices = GDecalManager.GetMemory().Allocate(count * uint32_t(sizeof(SkinnedVertex)), &m_header);
        if (m_vertices)
        {
            std::memcpy(m_vertices, vertices, count * sizeof(SkinnedVertex));
            m_vertexCount = count;
        }
    }
    m_updating.exchange(0);
}

// --- CDecalManager ---

CDecalManager::CDecalManager()
    : m_memory(POOL_SIZE, MAX_VERTICES)
{
    // Pushed in reverse so that m_pool[0] is taken first. The one record above the budget serves
    // the newcomer, which is constructed before ScheduleDecalSpawn removes the oldest: at 100
    // decals it is briefly the 101st.
    for (uint32_t i = POOL_SIZE; i-- > 0;)
        m_freeRecords[m_freeCount++] = m_pool[i];
}

// The body runs before the members are destroyed, so the decals can still return their blocks to
// m_memory and their records to m_pool.
CDecalManager::~CDecalManager() { Shutdown(); }

void* CDecalManager::TakeRecord()
{
    // The budget keeps at most POOL_SIZE records in use; beyond that (a
    // caller outside the budget) a record comes from the heap.
    if (m_freeCount == 0)
        return ::operator new(sizeof(CSkinnedDecal));
    return m_freeRecords[--m_freeCount];
}

void CDecalManager::ReturnRecord(void* record)
{
    const auto* bytes = static_cast<unsigned char*>(record);
    if (bytes < &m_pool[0][0] || bytes >= &m_pool[0][0] + sizeof(m_pool))
    {
        ::operator delete(record);
        return;
    }
    m_freeRecords[m_freeCount++] = record;
}

// At the budget the next ScheduleDecalSpawn destroys the oldest decal, which waits if its job
// still runs. Asking here first avoids that stall; a job that is done but not yet deleted by
// Update still counts as occupied.
bool CDecalManager::CanSpawnDecal() const { return m_count < MAX_DECALS || !m_oldest || !m_oldest->m_job; }

void CDecalManager::AppendToMesh(SDecals& decals, CSkinnedDecal* decal)
{
    decal->m_next = nullptr;
    decal->m_prev = decals.m_last;
    if (decals.m_last)
        decals.m_last->m_next = decal;
    else
        decals.m_first = decal;
    decals.m_last = decal;
    ++decals.m_count;
}

void CDecalManager::AppendToAge(CSkinnedDecal* decal)
{
    decal->m_ageNext = nullptr;
    decal->m_agePrev = m_newest;
    if (m_newest)
        m_newest->m_ageNext = decal;
    else
        m_oldest = decal;
    m_newest = decal;
    decal->m_inAgeList = true;
    ++m_count;
}

void CDecalManager::OnDeleteDecal(CSkinnedDecal* decal)
{
    // A decal that was never linked also ends up here through its destructor and must not lower
    // m_count.
    if (!decal->m_inAgeList)
        return;
    (decal->m_agePrev ? decal->m_agePrev->m_ageNext : m_oldest) = decal->m_ageNext;
    (decal->m_ageNext ? decal->m_ageNext->m_agePrev : m_newest) = decal->m_agePrev;
    decal->m_inAgeList = false;
    --m_count;
}

void CDecalManager::DestroyDecal(SDecals& decals, CSkinnedDecal* decal)
{
    (decal->m_prev ? decal->m_prev->m_next : decals.m_first) = decal->m_next;
    (decal->m_next ? decal->m_next->m_prev : decals.m_last) = decal->m_prev;
    --decals.m_count;
    // The job writes into the decal, so it has to be gone before the decal is. The age list is
    // left in the destructor, through OnDeleteDecal.
    decal->DeleteJob();
    delete decal;
}

void CDecalManager::RemoveOldest()
{
    CSkinnedDecal* oldest = m_oldest;
    auto entry = m_decals.find(oldest->m_mesh);
    if (entry != m_decals.end())
        DestroyDecal(entry->second, oldest);
}

uint16_t CDecalManager::ScheduleDecalSpawn(const CEntity* mesh, CSkinnedDecal* decal)
{
    if (m_count >= MAX_DECALS && m_oldest)
        RemoveOldest();
    decal->m_id = m_nextId++;
    decal->m_mesh = mesh;
    AppendToMesh(m_decals[mesh], decal);
    AppendToAge(decal);
    return decal->m_id;
}

void CDecalManager::CloneDecals(const CEntity* from, const CEntity* to)
{
    auto source = m_decals.find(from);
    if (source == m_decals.end() || source->second.m_count == 0)
        return;
    SDecals cloned;
    // At a full budget a clone costs the oldest decal. With this mesh's built A, B and C the
    // oldest of all, A is passed over, cloning B removes A and cloning C removes B: C and the two
    // clones remain. What is removed lies behind the loop, so decal->m_next stays valid.
    for (CSkinnedDecal* decal = source->second.m_first; decal; decal = decal->m_next)
    {
        if (!decal->m_vertices || decal->m_job)
            continue;
        if (m_count >= MAX_DECALS && m_oldest)
        {
            if (m_oldest == decal)
                continue;
            if (!m_oldest->JobFinished())
            {
                GLogSystem.PrintF(nullptr, LOG_WARNING,
                                  "CDecalManager::CloneDecals last decal spawn in progress, cannot clone\n");
                continue;
            }
            m_oldest->DeleteJob();
            RemoveOldest();
        }
        CSkinnedDecal* clone = decal->Clone(to);
        AppendToMesh(cloned, clone);
        AppendToAge(clone);
    }
    m_decals[to] = cloned;
}

void CDecalManager::DeleteDecals(const CEntity* mesh)
{
    auto entry = m_decals.find(mesh);
    if (entry == m_decals.end())
        return;
    SDecals& decals = entry->second;
    for (CSkinnedDecal* decal = decals.m_first; decal;)
    {
        CSkinnedDecal* next = decal->m_next;
        // A decal with a job stays linked, as destroying it here could wait for a worker. The mark
        // set below makes Update destroy it when the job ends and then erase the entry.
        if (!decal->m_job)
            DestroyDecal(decals, decal);
        decal = next;
    }
    decals.m_meshDeleted = true;
}

void CDecalManager::Update(float dt)
{
    int k = 0;
    for (CSkinnedDecal* decal = m_oldest; decal; decal = decal->m_ageNext, ++k)
    {
        // k is the decal's rank by age. With 100 decals the caps run from 0 to 0.9 over the ten
        // oldest and reach 1 at the eleventh; with 95 the oldest is capped at 0.5, and with 90 or
        // fewer every cap is at least 1. min can only lower, so this line does not restore a faded
        // decal when the count drops.
        decal->m_common.m_alpha = std::min(decal->m_common.m_alpha, float(MAX_DECALS + k - m_count) / FadeSteps);
        decal->Tick(dt);
    }
    for (auto entry = m_decals.begin(); entry != m_decals.end();)
    {
        SDecals& decals = entry->second;
        for (CSkinnedDecal* decal = decals.m_first; decal;)
        {
            CSkinnedDecal* next = decal->m_next;
            if (decal->m_job && decal->JobFinished())
            {
                // Read before DeleteJob, which destroys the job that holds the state.
                const bool failed = decal->m_job->GetState() == JOB_STATE_FAILED;
                decal->DeleteJob();
                if (decals.m_meshDeleted || failed)
                    DestroyDecal(decals, decal);
            }
            decal = next;
        }
        if (decals.m_meshDeleted && decals.m_count == 0)
            entry = m_decals.erase(entry);
        else
            ++entry;
    }
}

void CDecalManager::DrawDecalsMT(CFragmentListMT& list, const CEntity* mesh, uint16_t boneBuffer) const
{
    const SDecals* decals = FindDecals(mesh);
    if (!decals)
        return;
    FDrawSkinnedDecal& draw = GSkinnedDecalDrawer.Get();
    for (CSkinnedDecal* decal = decals->m_first; decal; decal = decal->m_next)
    {
        if (decal->m_job)
            continue;
        decal->m_drawing.exchange(1);
        if (decal->m_updating.load() == 0)
            draw(list, mesh, boneBuffer, decal);
        decal->m_drawing.exchange(0);
    }
}

float CDecalManager::Command1F(const CEntity* mesh, int id, const char* command, float value)
{
    // Tested before the cast below: as 16 bits -1 becomes 65535, an id that m_nextId does reach.
    if (id == -1)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "CDecalManager::Command1F invalid decal id\n");
        return -1.0f;
    }
    auto entry = m_decals.find(mesh);
    if (entry == m_decals.end())
        return -1.0f;
    for (CSkinnedDecal* decal = entry->second.m_first; decal; decal = decal->m_next)
        if (decal->m_id == uint16_t(id))
            return decal->Command1F(command, value);
    return -1.0f;
}

void CDecalManager::Shutdown()
{
    for (auto& entry : m_decals)
        while (CSkinnedDecal* decal = entry.second.m_first)
            DestroyDecal(entry.second, decal);
    m_decals.clear();
}

// The pointer stays good while decals of other meshes are added, since map nodes do not move; it
// ends when Update erases the entry or Shutdown clears the map.
const CDecalManager::SDecals* CDecalManager::FindDecals(const CEntity* mesh) const
{
    auto entry = m_decals.find(mesh);
    return entry == m_decals.end() ? nullptr : &entry->second;
}

/*
 * Keeps world matrices in step with local transforms and tells the owners about it. Invalidation
 * sets dirty bits down a subtree; Update collects the topmost dirty ids as roots, lists every
 * dirty id that has an owner as changed, and lets jobs recompute the subtrees. The tick functions
 * then walk the changed list and empty it, so they belong after Update. The forced updates do the
 * same work for single ids on the spot and feed the same list. All of it rests on one rule: below
 * a dirty id, everything is dirty too.
 */
#include "engine/world/TransformManager.h"

#include "core/log/Assert.h"
#include "core/memory/Memory.h"
#include "engine/jobs/JobSystem.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/Entity.h"

#include <bit>
#include <cmath>
#include <new>
#include <utility>

// --- Job storage ---

template <class T>
CTransformManager::TJobArray<T>::~TJobArray()
{
    DestroyAll();
    if (m_storage)
        GFree(m_storage);
}

template <class T>
void CTransformManager::TJobArray<T>::Reserve(uint32_t n)
{
    if (n <= m_capacity)
        return;
    // Jobs are destroyed after every wait, so there is nothing to carry over.
    if (m_storage)
        GFree(m_storage);
    m_storage = GMallocAllignTagged(alignof(T), sizeof(T) * n, MEMTAG_TRANSFORM_MGR);
    m_capacity = n;
}

// Does not check the capacity: Reserve must already have made room for the whole batch. The job
// system holds pointers to the jobs pushed so far, so the storage must not move while a batch is
// being filled.
template <class T>
template <class... A>
T* CTransformManager::TJobArray<T>::Emplace(A&&... args)
{
    T* job = new ((*this)[m_count]) T(std::forward<A>(args)...);
    ++m_count;
    return job;
}

template <class T>
void CTransformManager::TJobArray<T>::DestroyAll()
{
    for (uint32_t i = 0; i < m_count; ++i)
        (*this)[i]->~T();
    m_count = 0;
}

// --- Maths ---

void CTransformManager::ComputeWorld(Matrix& out, const Vec3& position, const Quaternion& rotation,
                                     const Matrix* parentWorld)
{
    const Matrix local = rotation.ToMatrix();
    if (!parentWorld)
    {
        out = local;
        out.SetTranslation(position);
        return;
    }
    // out must not be the parent's own matrix, which is still being read while out is written.
    // Example for the last row: position (1, 0, 0) under a parent with row 0 = (0, 1, 0) and
    // translation (5, 0, 0) gives (5, 1, 0).
    const Matrix& p = *parentWorld;
    // Whole rows: out row r = sum over k of local(r, k) · parent row k.
    for (int r = 0; r < 3; ++r)
    {
        const float a = local(r, 0), b = local(r, 1), c = local(r, 2);
        for (int col = 0; col < 4; ++col)
            out(r, col) = a * p(0, col) + b * p(1, col) + c * p(2, col);
    }
    for (int col = 0; col < 4; ++col)
        out(3, col) = position.x * p(0, col) + position.y * p(1, col) + position.z * p(2, col) + p(3, col);
}

// Transposes the rotation and carries the negated translation through it, which inverts only a
// matrix without scale or shear. With rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) and translation (5, 1,
// 0), the inverse translation is (-1, 5, 0). out and world must be different matrices.
void CTransformManager::ComputeRigidInverse(Matrix& out, const Matrix& world)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            out(r, c) = world(c, r);
        out(r, 3) = 0.0f;
    }
    const Vec3 t = world.GetTranslation();
    for (int c = 0; c < 3; ++c)
        out(3, c) = -(t.x * world(c, 0) + t.y * world(c, 1) + t.z * world(c, 2));
    out(3, 3) = 1.0f;
}

// --- Jobs ---

bool CTransformManager::CTransformUpdateJob::Process()
{
    for (uint32_t i = m_first; i < m_end; ++i)
        UpdateParent(m_roots[i]);
    return true;
}

void CTransformManager::CTransformUpdateJob::UpdateParent(int id)
{
    // Cleared before the local values are read, so that a mark set on this id during the
    // computation stays for the next update.
    m_dirty.ClearIndex(static_cast<uint32_t>(id));
    STransformData& data = m_data[id];
    // The parent's matrix can be read without a check: Update picks an id as root only if it has
    // no parent or a clean one.
    const int parent = m_links[id].m_parent;
    ComputeWorld(data.m_world, data.m_localPosition, data.m_localRotation,
                 parent == InvalidId ? nullptr : &m_data[parent].m_world);
    ComputeRigidInverse(data.m_inverseWorld, data.m_world);
    // Goes down without looking at the children's bits, since dirty children of a dirty id are not
    // in the root list and are reached only from here.
    for (int child = m_links[id].m_firstChild; child != InvalidId; child = m_links[child].m_nextSibling)
        UpdateChild(child, data.m_world);
}

void CTransformManager::CTransformUpdateJob::UpdateChild(int id, const Matrix& parentWorld)
{
    m_dirty.ClearIndex(static_cast<uint32_t>(id));
    STransformData& data = m_data[id];
    ComputeWorld(data.m_world, data.m_localPosition, data.m_localRotation, &parentWorld);
    ComputeRigidInverse(data.m_inverseWorld, data.m_world);
    for (int child = m_links[id].m_firstChild; child != InvalidId; child = m_links[child].m_nextSibling)
        UpdateChild(child, data.m_world);
}

bool CTransformManager::CTransformTickPrepareJob::Process()
{
    for (uint32_t i = m_first; i < m_end; ++i)
    {
        // The owner is null when the id was freed after it had been put on the changed list.
        CEntity* owner = m_owners[m_changed[i]];
        if (owner && (!m_paused || IsPausedOwner(owner)))
            owner->TransformTickPrepareMT();
    }
    return true;
}

bool CTransformManager::CTransformTickJob::Process()
{
    for (uint32_t i = m_first; i < m_end; ++i)
    {
        CEntity* owner = m_owners[m_changed[i]];
        if (owner && (!m_paused || IsPausedOwner(owner)))
            owner->TransformTickMT();
    }
    return true;
}

// --- Manager ---

CTransformManager::~CTransformManager()
{
    m_updateJobs.DestroyAll();
    m_tickJobs.DestroyAll();
    m_tickPrepareJobs.DestroyAll();
}

bool CTransformManager::IsPausedOwner(const CEntity* owner) { return owner->m_pausedSlot != -1; }

void CTransformManager::ResetId(int id)
{
    STransformData& data = m_data[id];
    data.m_world = Matrix::Identity();
    data.m_inverseWorld = Matrix::Identity();
    data.m_localPosition = Vec3(0.0f, 0.0f, 0.0f);
    data.m_localRotation = Quaternion::Identity();
    m_links[id] = STransformLink();
    m_owners[id] = nullptr;
    m_dirty.ClearIndex(static_cast<uint32_t>(id));
}

int CTransformManager::GetTransformId(CEntity* owner)
{
    int id;
    if (!m_free.Empty())
    {
        id = m_free.Back();
        m_free.PopBack();
        // A freed slot stays as FreeTransformId left it until it is handed out.
        IRONVALE_ASSERT(!m_owners[id] && m_links[id].m_parent == InvalidId && m_links[id].m_firstChild == InvalidId &&
                        m_links[id].m_nextSibling == InvalidId);
    }
    else
    {
        id = static_cast<int>(m_data.Count());
        // The data, links, owners and stamps arrays are indexed by the same id and have to grow
        // together; the dirty set must have room before its bit is touched.
        m_data.PushBack(
            STransformData{Matrix::Identity(), Matrix::Identity(), Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity()});
        m_links.PushBack(STransformLink());
        m_owners.PushBack(nullptr);
        m_stamps.PushBack(0);
        m_dirty.Reserve(m_data.Count());
        m_dirty.ClearIndex(static_cast<uint32_t>(id));
    }
    // One behind the counter, so that MarkChanged does not take the new owner for one already
    // listed. A reused slot may still carry the current stamp from its former owner, because
    // ResetId leaves stamps alone.
    m_stamps[id] = static_cast<uint16_t>(m_updateCounter - 1);
    m_owners[id] = owner;
    return id;
}

// Clears only this slot's own links. A parent or child still joined to it would go on naming an id
// that the next GetTransformId hands to another owner.
void CTransformManager::FreeTransformId(int id)
{
    m_free.PushBack(id);
    ResetId(id);
}

void CTransformManager::Unlink(int id)
{
    const int parent = m_links[id].m_parent;
    if (parent != InvalidId)
        Break(id, parent);
}

// parent must not lie inside the id's own subtree; Join asserts only that it is not the id itself.
// Giving the same parent again moves the id to the head of the child list.
void CTransformManager::SetParent(int id, int parent)
{
    Unlink(id);
    if (parent != InvalidId)
        Join(id, parent);
    // InvalidateRecursiveMT stops at an id that is already dirty, so the bit is cleared first to
    // make it walk the children.
    m_dirty.ClearIndex(static_cast<uint32_t>(id));
    InvalidateRecursiveMT(id);
}

void CTransformManager::Break(int id, int parent)
{
    m_links[id].m_parent = InvalidId;
    // Walks the links rather than the ids, so the first child needs no case of its own. With
    // children 4, 7, 9, breaking 7 stops at the sibling link of 4 and writes 9 into it.
    int* link = &m_links[parent].m_firstChild;
    while (*link != InvalidId && *link != id)
        link = &m_links[*link].m_nextSibling;
    if (*link == InvalidId)
        return;
    *link = m_links[id].m_nextSibling;
    m_links[id].m_nextSibling = InvalidId;
}

void CTransformManager::Join(int id, int parent)
{
    // Unlinked first (SetParent), and never its own parent.
    IRONVALE_ASSERT(id != parent && m_links[id].m_parent == InvalidId && m_links[id].m_nextSibling == InvalidId);
    m_links[id].m_parent = parent;
    m_links[id].m_nextSibling = m_links[parent].m_firstChild;
    m_links[parent].m_firstChild = id;
}

// Only the bits are atomic. The links are read without a lock, so the hierarchy must not change
// while another thread is in here.
void CTransformManager::InvalidateRecursiveMT(int id)
{
    if (m_dirty.GetIndex(static_cast<uint32_t>(id)))
        return; // the whole subtree is dirty already
    m_dirty.SetIndex(static_cast<uint32_t>(id));
    for (int child = m_links[id].m_firstChild; child != InvalidId; child = m_links[child].m_nextSibling)
        InvalidateRecursiveMT(child);
}

void CTransformManager::MarkChanged(int id)
{
    if (!m_owners[id] || m_stamps[id] == m_updateCounter)
        return;
    m_stamps[id] = m_updateCounter;
    m_changed.PushBack(id);
}

// The scan has to end before any job starts: jobs clear bits, and a child whose parent was already
// cleared would pass for a root. The changed list is also filled here because it has no lock.
void CTransformManager::Update()
{
    const uint32_t words = m_dirty.GetWordCount();
    for (uint32_t w = 0; w < words; ++w)
    {
        uint64_t bits = m_dirty.GetWord(w);
        while (bits)
        {
            // Takes the lowest set bit, and the next line removes it: bits 3 and 5 of word 1 give
            // ids 67 and 69.
            const int id = static_cast<int>(w * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
            bits &= bits - 1;
            const int parent = m_links[id].m_parent;
            if (parent == InvalidId || !m_dirty.GetIndex(static_cast<uint32_t>(parent)))
                m_roots.PushBack(id);
            MarkChanged(id);
        }
    }
    TransformUpdateMT();
    m_roots.Resize(0);
    ++m_updateCounter;
    // The counter starts at 0xFFFF, so the very first Update already comes through here.
    if (m_updateCounter == 0)
    {
        // The 16-bit counter has gone round: a stamp left from the last round
        // could equal it again and keep its owner off the changed list. Every
        // stamp becomes 0, a value the counter skips from now on.
        m_updateCounter = 1;
        for (uint16_t& stamp : m_stamps)
            stamp = 0;
    }
}

void CTransformManager::TransformUpdateMT()
{
    const uint32_t roots = m_roots.Count();
    // 23 roots make three jobs, [0, 10), [10, 20) and [20, 23). No roots still make one job, with
    // an empty range.
    const uint32_t count = roots <= UpdateBatch ? 1 : (roots + UpdateBatch - 1) / UpdateBatch;
    m_updateJobs.Reserve(count);
    SJobBatch batch = GJobSystem.BeginBatchPush(count, JOB_PRIORITY_HIGHEST, JOB_GROUP_TRANSFORM_UPDATE);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t first = i * UpdateBatch < roots ? i * UpdateBatch : roots;
        const uint32_t end = first + UpdateBatch < roots ? first + UpdateBatch : roots;
        GJobSystem.BatchPush(batch, m_updateJobs.Emplace(m_roots, m_links, m_data, m_dirty, first, end));
    }
    GJobSystem.EndBatchPush(batch);
    GJobSystem.WaitActive(JOB_GROUP_TRANSFORM_UPDATE);
    m_updateJobs.DestroyAll();
}

void CTransformManager::UpdateResursive(int id)
{
    if (m_dirty.GetIndex(static_cast<uint32_t>(id)))
        UpdateResursiveNoCheck(id);
}

// Works upwards only. In a dirty chain A, B, C a call for B computes A, then B, and leaves C
// dirty; with B now clean, C becomes a root of the next Update.
void CTransformManager::UpdateResursiveNoCheck(int id)
{
    m_dirty.ClearIndex(static_cast<uint32_t>(id));
    const int parent = m_links[id].m_parent;
    if (parent != InvalidId && m_dirty.GetIndex(static_cast<uint32_t>(parent)))
        UpdateResursiveNoCheck(parent);
    STransformData& data = m_data[id];
    ComputeWorld(data.m_world, data.m_localPosition, data.m_localRotation,
                 parent == InvalidId ? nullptr : &m_data[parent].m_world);
    ComputeRigidInverse(data.m_inverseWorld, data.m_world);
    MarkChanged(id);
}

// Sets the bits on the way down and computes at the leaves, each of which pulls in its dirty
// ancestors. For id 1 with children 2 and 3, leaf 2 computes 1 and 2, and leaf 3 then finds 1
// clean and computes only itself.
void CTransformManager::ForceUpdateWithAllDescendants(int id)
{
    m_dirty.SetIndex(static_cast<uint32_t>(id));
    const int firstChild = m_links[id].m_firstChild;
    if (firstChild == InvalidId)
    {
        UpdateResursiveNoCheck(id);
        return;
    }
    for (int child = firstChild; child != InvalidId; child = m_links[child].m_nextSibling)
        ForceUpdateWithAllDescendants(child);
}

void CTransformManager::RunMainTransformTicks(bool paused)
{
    // Owners may change transforms while they tick: the count is read again.
    for (uint32_t i = 0; i < m_changed.Count(); ++i)
    {
        CEntity* owner = m_owners[m_changed[i]];
        if (owner && (!paused || IsPausedOwner(owner)))
            owner->TransformTick();
    }
}

template <class T>
void CTransformManager::RunTickJobs(TJobArray<T>& jobs, EJobGroup group, bool paused)
{
    // Read once, unlike in the main-thread pass: the jobs share the list by reference, so it must
    // not grow until the wait below is over. 120 changed ids make the ranges [0, 50), [50, 100)
    // and [100, 120).
    const uint32_t changed = m_changed.Count();
    const uint32_t count = changed <= TickBatch ? 1 : (changed + TickBatch - 1) / TickBatch;
    jobs.Reserve(count);
    SJobBatch batch = GJobSystem.BeginBatchPush(count, JOB_PRIORITY_HIGHEST, group);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t first = i * TickBatch < changed ? i * TickBatch : changed;
        const uint32_t end = first + TickBatch < changed ? first + TickBatch : changed;
        GJobSystem.BatchPush(batch, jobs.Emplace(m_changed, m_owners, first, end, paused));
    }
    GJobSystem.EndBatchPush(batch);
    GJobSystem.WaitActive(group);
    jobs.DestroyAll();
}

void CTransformManager::TransformTickPrepareMT(bool paused)
{
    RunTickJobs(m_tickPrepareJobs, JOB_GROUP_TRANSFORM_TICK_PREPARE, paused);
}

void CTransformManager::TransformTickMT(bool paused) { RunTickJobs(m_tickJobs, JOB_GROUP_TRANSFORM_TICK, paused); }

void CTransformManager::TransformTick()
{
    // Runs first because it may still lengthen the changed list, which the jobs need settled. Each
    // job pass waits for its end, so every prepare call is done before the first TransformTickMT.
    RunMainTransformTicks(false);
    if (m_renderScene)
        m_renderScene->MarkForRead();
    TransformTickPrepareMT(false);
    TransformTickMT(false);
    if (m_renderScene)
    {
        m_renderScene->UnmarkForRead();
        m_renderScene->MarkForWrite();
        m_renderScene->FlushVisGridUpdates();
        m_renderScene->UnmarkForWrite();
    }
    m_changed.Resize(0);
}

void CTransformManager::PausedTransformTick()
{
    RunMainTransformTicks(true);
    TransformTickPrepareMT(true);
    TransformTickMT(true);
    if (m_renderScene)
        m_renderScene->FlushVisGridUpdates();
    // Drops the ids of owners that were passed over as well; they are not held back for a later
    // unpaused tick.
    m_changed.Resize(0);
}

// --- Reading ---

void CTransformManager::GetWorldTransform(int id, Vec3& position, Quaternion& rotation) const
{
    position = m_data[id].m_world.GetTranslation();
    rotation = GetWorldRotation(id);
}

namespace
{
Vec3 NormalizedOrX(const Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length < 1e-7f)
        return Vec3(1.0f, 0.0f, 0.0f);
    return Vec3(v.x / length, v.y / length, v.z / length);
}
} // namespace

// Row 2 is rebuilt as the cross product of rows 0 and 1, never read, so scale and mirroring do not
// reach the quaternion.
Quaternion CTransformManager::GetWorldRotation(int id) const
{
    const Matrix& world = m_data[id].m_world;
    const Vec3 r0 = NormalizedOrX(Vec3(world(0, 0), world(0, 1), world(0, 2)));
    const Vec3 r1 = NormalizedOrX(Vec3(world(1, 0), world(1, 1), world(1, 2)));
    const Vec3 r2 =
        NormalizedOrX(Vec3(r0.y * r1.z - r0.z * r1.y, r0.z * r1.x - r0.x * r1.z, r0.x * r1.y - r0.y * r1.x));
    const float m[3][3] = {{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}};
    // Inverse of Quaternion::ToMatrix: m[1][0] - m[0][1] = 4wz and so on.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        return Quaternion(0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s);
    }
    // With a trace of zero or less w may be near zero, so the largest diagonal element picks the
    // component to divide by. A half turn about z has the diagonal (-1, -1, 1): i = 2, s = 4, q[2]
    // = 1 and w = 0.
    int i = 0;
    if (m[1][1] > m[0][0])
        i = 1;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f) * 2.0f; // 4·q[i]
    float q[3];
    q[i] = 0.25f * s;
    q[j] = (m[i][j] + m[j][i]) / s;
    q[k] = (m[i][k] + m[k][i]) / s;
    const float w = (m[k][j] - m[j][k]) / s;
    return Quaternion(w, q[0], q[1], q[2]);
}

#pragma once
// CTransformManager: the world's transform hierarchy. One slot per transform
// id holds a local position and rotation, the links to the parent, the next
// sibling and the first child, the world matrix and its rigid inverse, the
// owner entity, a change stamp and a dirty bit. Local setters only write the
// local values and dirty the subtree; world matrices are recomputed once per
// world tick by parallel jobs over the dirty subtree roots, after which every
// owner whose transform changed receives its transform ticks.
//
// Everything runs on the main thread except InvalidateRecursiveMT, which any
// thread may call, and the jobs, which each touch only their own subtrees or
// owners. Nothing throws; ids are not range-checked.
//
// Matrices are row-vector transforms (p·M): rows 0 to 2 are the rotated axes,
// row 3 the translation; a child's world matrix is local·parent.

#include "core/base/DynArray.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "core/system/AtomicBitSet.h"
#include "engine/jobs/Job.h"

#include <cstdint>

class CEntity;
class CRenderScene;

class CTransformManager
{
public:
    static constexpr int InvalidId = -1;
    static constexpr uint32_t UpdateBatch = 10; // dirty subtree roots per update job
    static constexpr uint32_t TickBatch = 50;   // changed ids per transform tick job

    struct STransformData
    {
        Matrix m_world;
        Matrix m_inverseWorld; // always the rigid inverse of m_world
        Vec3 m_localPosition;
        Quaternion m_localRotation;
    };

    struct STransformLink
    {
        int32_t m_parent = InvalidId;
        int32_t m_nextSibling = InvalidId;
        int32_t m_firstChild = InvalidId;
    };

    // Recomputes the subtrees of the roots [m_first, m_end) of the root list.
    class CTransformUpdateJob : public IJob
    {
    public:
        CTransformUpdateJob(const TDynArray<int>& roots, const TDynArray<STransformLink>& links,
                            TDynArray<STransformData>& data, CAtomicBitSet& dirty, uint32_t first, uint32_t end)
            : m_roots(roots)
            , m_links(links)
            , m_data(data)
            , m_dirty(dirty)
            , m_first(first)
            , m_end(end)
        {
        }
        bool Process() override;
        const char* GetName() const override { return "CTransformUpdateJob"; }
        uint32_t GetColor() const override { return 0xFFF0FFFF; }

    private:
        void UpdateParent(int id);
        void UpdateChild(int id, const Matrix& parentWorld);

        const TDynArray<int>& m_roots;
        const TDynArray<STransformLink>& m_links;
        TDynArray<STransformData>& m_data;
        CAtomicBitSet& m_dirty;
        uint32_t m_first;
        uint32_t m_end;
    };

    // Calls TransformTickPrepareMT on the owners of the changed ids
    // [m_first, m_end); while paused only on owners in the paused tick list.
    class CTransformTickPrepareJob : public IJob
    {
    public:
        CTransformTickPrepareJob(const TDynArray<int>& changed, const TDynArray<CEntity*>& owners, uint32_t first,
                                 uint32_t end, bool paused)
            : m_changed(changed)
            , m_owners(owners)
            , m_first(first)
            , m_end(end)
            , m_paused(paused)
        {
        }
        bool Process() override;
        const char* GetName() const override { return "CTransformTickPrepareJob"; }
        uint32_t GetColor() const override { return 0xFF808000; }

    protected:
        const TDynArray<int>& m_changed;
        const TDynArray<CEntity*>& m_owners;
        uint32_t m_first;
        uint32_t m_end;
        bool m_paused;
    };

    // As the prepare job, calling TransformTickMT.
    class CTransformTickJob : public CTransformTickPrepareJob
    {
    public:
        using CTransformTickPrepareJob::CTransformTickPrepareJob;
        bool Process() override;
        const char* GetName() const override { return "CTransformTickJob"; }
        uint32_t GetColor() const override { return 0xFF808000; }
    };

    CTransformManager() = default;
    ~CTransformManager();
    CTransformManager(const CTransformManager&) = delete;
    CTransformManager& operator=(const CTransformManager&) = delete;

    // The render scene the transform ticks mark and flush; null: none.
    void SetRenderScene(CRenderScene* scene) { m_renderScene = scene; }

    // --- Ids (main thread) ---
    // A fresh id (identity, no links, not dirty), the last freed one first.
    int GetTransformId(CEntity* owner);
    // Resets the id and puts it on the free list. The caller unlinks it first.
    void FreeTransformId(int id);

    // --- Hierarchy ---
    // Moves the id under parent (InvalidId: to the top) and dirties its subtree.
    void SetParent(int id, int parent);
    // Unlinks the id from parent's child list / links it at its head; neither
    // dirties anything.
    void Break(int id, int parent);
    void Join(int id, int parent);
    // Dirties the id and its subtree; any thread.
    void InvalidateRecursiveMT(int id);

    // --- Updates (main thread) ---
    // Once per world tick: the changed list, the update jobs, the counter.
    void Update();
    void TransformUpdateMT();
    // A fresh world matrix for the id now, its dirty ancestors first.
    void UpdateResursive(int id);
    void UpdateResursiveNoCheck(int id);
    // Recomputes the id and its whole subtree now.
    void ForceUpdateWithAllDescendants(int id);

    // --- Transform ticks of the changed owners (main thread) ---
    void TransformTick();
    void PausedTransformTick();
    void TransformTickPrepareMT(bool paused);
    void TransformTickMT(bool paused);

    // --- Reading ---
    // Neither getter checks the dirty bit.
    void GetWorldTransform(int id, Vec3& position, Quaternion& rotation) const;
    Quaternion GetWorldRotation(int id) const;
    const Matrix& GetWorldMatrix(int id) const { return m_data[id].m_world; }
    const Matrix& GetInverseWorldMatrix(int id) const { return m_data[id].m_inverseWorld; }
    const Vec3& GetLocalPosition(int id) const { return m_data[id].m_localPosition; }
    const Quaternion& GetLocalRotation(int id) const { return m_data[id].m_localRotation; }
    // Store the local values only; the caller invalidates.
    void SetLocalPosition(int id, const Vec3& position) { m_data[id].m_localPosition = position; }
    void SetLocalRotation(int id, const Quaternion& rotation) { m_data[id].m_localRotation = rotation; }
    int GetParent(int id) const { return m_links[id].m_parent; }
    int GetFirstChild(int id) const { return m_links[id].m_firstChild; }
    int GetNextSibling(int id) const { return m_links[id].m_nextSibling; }
    CEntity* GetOwner(int id) const { return m_owners[id]; }
    bool IsDirty(int id) const { return m_dirty.GetIndex(static_cast<uint32_t>(id)); }
    uint32_t GetIdCount() const { return m_data.Count(); }
    uint16_t GetUpdateCounter() const { return m_updateCounter; }
    // The ids whose owners receive transform ticks, in order.
    const TDynArray<int>& GetChangedList() const { return m_changed; }

    // The world matrix of a local transform under parentWorld (null: none),
    // and the rigid inverse of a world matrix.
    static void ComputeWorld(Matrix& out, const Vec3& position, const Quaternion& rotation, const Matrix* parentWorld);
    static void ComputeRigidInverse(Matrix& out, const Matrix& world);

private:
    // Jobs built in place in storage kept between frames.
    template <class T>
    class TJobArray
    {
    public:
        TJobArray() = default;
        ~TJobArray();
        TJobArray(const TJobArray&) = delete;
        TJobArray& operator=(const TJobArray&) = delete;
        // Room for n jobs; only while the array is empty.
        void Reserve(uint32_t n);
        template <class... A>
        T* Emplace(A&&... args);
        void DestroyAll();
        uint32_t Count() const { return m_count; }
        T* operator[](uint32_t i) { return reinterpret_cast<T*>(m_storage) + i; }

    private:
        void* m_storage = nullptr;
        uint32_t m_capacity = 0;
        uint32_t m_count = 0;
    };

    void ResetId(int id);
    void Unlink(int id);
    // Stamps the id and appends it to the changed list, once per update.
    void MarkChanged(int id);
    // Step 1 of the transform ticks: TransformTick of the changed owners.
    void RunMainTransformTicks(bool paused);
    template <class T>
    void RunTickJobs(TJobArray<T>& jobs, EJobGroup group, bool paused);
    static bool IsPausedOwner(const CEntity* owner);

    uint16_t m_updateCounter = 0xFFFF;
    TDynArray<STransformData> m_data;
    TDynArray<STransformLink> m_links;
    TDynArray<CEntity*> m_owners;
    TDynArray<uint16_t> m_stamps;
    CAtomicBitSet m_dirty; // shared: set and cleared atomically from jobs and the main thread
    TDynArray<int> m_changed;
    TDynArray<int> m_free;
    TDynArray<int> m_roots;
    TJobArray<CTransformUpdateJob> m_updateJobs;
    TJobArray<CTransformTickJob> m_tickJobs;
    TJobArray<CTransformTickPrepareJob> m_tickPrepareJobs;
    CRenderScene* m_renderScene = nullptr; // not owned
};

// The world's transform manager, set and cleared with GWorld: never null
// while the game runs (see GWorld); whatever holds a transform id relies on it.
inline CTransformManager* GTransformManager = nullptr;

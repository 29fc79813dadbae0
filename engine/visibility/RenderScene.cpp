// The render scene's registration on its three grids, its queries and its
// occluder store.
#include "engine/visibility/RenderScene.h"

#include "core/log/Log.h"
#include "engine/jobs/JobSystem.h"

namespace
{
// A write to the grids or the visible lists first lets the visibility, node
// and gather jobs that read them finish; a write to the occluder BSP lets the
// occluder jobs finish. Without jobs in flight the waits return at once.
void WaitForGridReaders()
{
    GJobSystem.WaitActive(JOB_GROUP_VISIBILITY);
    GJobSystem.WaitActive(JOB_GROUP_GATHER_RENDER_LIST);
}

void WaitForBSPReaders() { GJobSystem.WaitActive(JOB_GROUP_OCCLUDERS); }
} // namespace

// The returned grid index is the entity's handle for RemoveEntity, UpdateEntityMT and GetEntity.
// RemoveEntity also has to be told the level, which it hands on to the grid along with the index.
uint16_t CRenderScene::AddEntity(void* object, uint16_t chunk, const Box& box, float visibilityDistance,
                                 EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    return m_entityGrid.Insert(object, chunk, box, visibilityDistance, level);
}

void CRenderScene::RemoveEntity(uint16_t index, EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    m_entityGrid.Remove(index, level);
}

void CRenderScene::UpdateEntityMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level)
{
    // Unlike AddEntity and RemoveEntity, this does not wait for the grid readers. The wait comes
    // in FlushVisGridUpdates, before the grids flush their pending updates.
    m_entityGrid.UpdateMT(index, box, visibilityDistance, level);
}

uint16_t CRenderScene::AddLight(void* light, uint16_t id, const Box& box, float visibilityDistance,
                                EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    return m_lightGrid.Insert(light, id, box, visibilityDistance, level);
}

void CRenderScene::RemoveLight(uint16_t index, EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    m_lightGrid.Remove(index, level);
}

void CRenderScene::UpdateLightMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level)
{
    m_lightGrid.UpdateMT(index, box, visibilityDistance, level);
}

// -2: no distance limit.
uint16_t CRenderScene::AddEnvMap(void* envMap, uint16_t id, const Box& box, EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    return m_envMapGrid.Insert(envMap, id, box, -2.0f, level);
}

void CRenderScene::RemoveEnvMap(uint16_t index, EAlwaysVisibleLevel level)
{
    WaitForGridReaders();
    m_envMapGrid.Remove(index, level);
}

void CRenderScene::UpdateEnvMapMT(uint16_t index, const Box& box, EAlwaysVisibleLevel level)
{
    // An update passes the distance anew, so the -2 from AddEnvMap has to be repeated here to keep
    // the map free of a distance limit.
    m_envMapGrid.UpdateMT(index, box, -2.0f, level);
}

void CRenderScene::FlushVisGridUpdates()
{
    // One wait serves all three grids, as the job groups are not split by grid. No new reader job
    // may start until the last grid is flushed.
    WaitForGridReaders();
    m_entityGrid.FlushPendingUpdates();
    m_lightGrid.FlushPendingUpdates();
    m_envMapGrid.FlushPendingUpdates();
}

void CRenderScene::Merge()
{
    WaitForGridReaders();
    m_entityGrid.MergeRecursive(0);
    m_lightGrid.MergeRecursive(0);
    m_envMapGrid.MergeRecursive(0);
}

void CRenderScene::UpdateSectors()
{
    WaitForGridReaders();
    m_entityGrid.UpdateSectors();
    m_lightGrid.UpdateSectors();
    m_envMapGrid.UpdateSectors();
}

void CRenderScene::GetEntity(uint32_t index, void*& object, uint32_t& chunk) const
{
    // The index must belong to an entity still registered in the grid. The record holds a const
    // pointer, so the cast gives back the mutable one that AddEntity took.
    const CVisGrid::SObject& record = m_entityGrid.m_objects[index];
    object = const_cast<void*>(record.m_object);
    chunk = record.m_id;
}

void CRenderScene::GetLight(uint32_t index, CEntityLight*& light) const
{
    // The cast from void* is only valid if AddLight was given a CEntityLight pointer; a pointer to
    // another base of the same object could come back with the wrong address.
    light = static_cast<CEntityLight*>(const_cast<void*>(m_lightGrid.m_objects[index].m_object));
}

void CRenderScene::GetEnvMap(uint32_t index, CEntityEnvMap*& envMap) const
{
    envMap = static_cast<CEntityEnvMap*>(const_cast<void*>(m_envMapGrid.m_objects[index].m_object));
}

void CRenderScene::GetObjectsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const
{
    // The results are grid indices, which GetEntity turns into the object and its chunk.
    m_entityGrid.GetObjectIntersectingBox(box, out);
}

void CRenderScene::GetLightsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const
{
    m_lightGrid.GetObjectIntersectingBox(box, out);
}

void CRenderScene::GetEnvMapsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const
{
    m_envMapGrid.GetObjectIntersectingBox(box, out);
}

TDynArray<uint16_t>& CRenderScene::GetTempGatherIndices(uint32_t fragmentList)
{
    // The caller gets the scene's own array for this fragment list, so a second call with the same
    // list empties what the first caller still holds.
    TDynArray<uint16_t>& indices = m_tempGatherIndices[fragmentList];
    indices.Clear();
    return indices;
}

bool CRenderScene::WasEntityVisibleLastFrame(uint16_t index) const
{
    // The size test must come first: with 96 bits stored, index 100 yields false without reading
    // past the set.
    return index < m_visibleLastFrame.GetBitCount() && m_visibleLastFrame.GetIndex(index);
}

uint32_t CRenderScene::AddConvex(CVisConvex& polygon, const char* name)
{
    uint32_t slot;
    // The slot released last is reused first. With slots 0 to 2 filled, removing 1 makes the next
    // call return 1 and the one after it 3. The BSP takes in the polygon at the next UpdateBSP.
    if (!m_freeConvexSlots.Empty())
    {
        slot = m_freeConvexSlots.Back();
        m_freeConvexSlots.PopBack();
        m_convexes[slot].Clear();
        m_convexNames[slot] = String();
    }
    else
    {
        slot = m_convexes.Count();
        m_convexes.PushBack(CVisConvex());
        m_convexNames.PushBack(String());
    }
    m_convexes[slot] = polygon;
    m_convexNames[slot] = String(name);
    return slot;
}

// A slot pushed twice would later hand two polygons one slot, and a slot
// from before ClearBSP would be written past the store; both are refused.
void CRenderScene::RemoveConvex(uint32_t slot)
{
    if (slot >= m_convexes.Count() || m_freeConvexSlots.Contains(static_cast<uint16_t>(slot)))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CRenderScene::RemoveConvex: slot %u is not in use\n", slot);
        return;
    }
    // Only the free list changes here. The polygon keeps its slot until AddConvex overwrites it,
    // and UpdateBSP leaves it out of the next build.
    m_freeConvexSlots.PushBack(static_cast<uint16_t>(slot));
}

bool CRenderScene::UpdateBSP()
{
    WaitForBSPReaders();
    TDynArray<uint8_t> released;
    released.Resize(m_convexes.Count());
    for (uint16_t slot : m_freeConvexSlots)
        released[slot] = 1;
    // The tree is rebuilt in full from the slots in use: with four slots and 1 and 3 on the free
    // list, only 0 and 2 are added.
    m_bsp.Clear();
    for (uint32_t slot = 0; slot < m_convexes.Count(); ++slot)
        if (!released[slot])
            m_bsp.Add(m_convexes[slot], m_convexNames[slot]);
    return m_bsp.Build();
}

void CRenderScene::ClearBSP()
{
    WaitForBSPReaders();
    m_convexes.Clear();
    m_convexNames.Clear();
    // The free list has to go with the store. A leftover slot 5 would make AddConvex index an
    // empty array. Slot numbers handed out earlier are void from here on, as numbering restarts at
    // 0.
    m_freeConvexSlots.Clear();
    m_bsp.Clear();
}

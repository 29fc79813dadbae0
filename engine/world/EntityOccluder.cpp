/*
 * Collects convex polygons by index, hands them to the render scene and keeps the ids it returns,
 * because removal goes by id. AddConvex comes first, AddVertex fills the polygon it returned, and
 * Rebuild follows once the corners are in. Polygon indices hold until Clear empties the list.
 */
#include "engine/world/EntityOccluder.h"
#include "engine/world/World.h"

#include "engine/visibility/RenderScene.h"

CEntityOccluder::~CEntityOccluder()
{
    // With nothing pushed, the BSP has no cell of this occluder, so the rebuild is spared.
    if (m_sceneConvexIds.Count() == 0)
        return;
    Clear();
    GWorld->GetRenderScene()->UpdateBSP();
}

void CEntityOccluder::Clear()
{
    CRenderScene* scene = GWorld->GetRenderScene();
    for (uint32_t i = 0; i < m_sceneConvexIds.Count(); ++i)
        scene->RemoveConvex(m_sceneConvexIds[i]);
    m_sceneConvexIds.Clear();
    m_convexes.Clear();
}

void CEntityOccluder::Rebuild(const char* name)
{
    m_name = name;
    CRenderScene* scene = GWorld->GetRenderScene();
    for (uint32_t i = 0; i < m_convexes.Count(); ++i)
        m_sceneConvexIds.PushBack(scene->AddConvex(m_convexes[i], m_name.c_str()));
    scene->UpdateBSP();
}

// Goes by m_name, so it reaches the cells pushed under the name last given to Rebuild.
void CEntityOccluder::SetActive(bool active) { GWorld->GetRenderScene()->m_bsp.ActiveOccluder(m_name, active); }

int CEntityOccluder::AddConvex()
{
    m_convexes.PushBack(CVisConvex());
    return static_cast<int>(m_convexes.Count()) - 1;
}

int CEntityOccluder::AddVertex(int convex, float x, float y, float z)
{
    if (convex < 0 || static_cast<uint32_t>(convex) >= m_convexes.Count())
        return -1;
    CVisConvex& polygon = m_convexes[static_cast<uint32_t>(convex)];
    if (polygon.m_vertexCount >= CVisConvex::MaxVertices)
        return -1;
    polygon.Add(Vec3(x, y, z), 0);
    return polygon.m_vertexCount - 1;
}

void CEntityOccluder::ClearConvex(int convex)
{
    if (convex >= 0 && static_cast<uint32_t>(convex) < m_convexes.Count())
        m_convexes[static_cast<uint32_t>(convex)].Clear();
}

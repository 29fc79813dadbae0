/*
 * Keeps an entity's box in the render scene and works out its fade with distance. Attach, Detach
 * and SetVisible enter or leave the scene through two virtual methods, tied together by
 * m_renderSceneId: entering stores the scene's id, leaving resets it to CVisGrid::None.
 * TransformTickMT sends later boxes under that id, so entering has to come first.
 */
#include "engine/world/EntityRenderable.h"

#include "engine/resource/GeometryMeta.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

// Goes by the id and not by m_visible, because Detach leaves the flag set but resets the id. The
// call is qualified because overrides of derived classes no longer run in a base destructor.
CEntityRenderable::~CEntityRenderable()
{
    // Derived entities with objects of their own have left already.
    if (m_renderSceneId != CVisGrid::None)
        CEntityRenderable::RemoveFromRenderScene(*GWorld->GetRenderScene());
}

bool CEntityRenderable::Tickable() const { return true; }

float CEntityRenderable::GetLargestExtent(const Box& box)
{
    return std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
}

float CEntityRenderable::GetRenderSceneDistanceVisibilitySize(const Box& box, float value)
{
    // Zero counts as the box's extent like any other non-positive value; as a
    // size of its own the render scene would never show the object.
    if (value > 0.0f || value == NoDistanceLimit)
        return value;
    // With a value of -1 and a box of 2 by 5 by 3 the size is 5.
    return GetLargestExtent(box);
}

void CEntityRenderable::AddToRenderScene(CRenderScene& scene)
{
    const Box box = GetBoundingBox();
    const float size = GetRenderSceneDistanceVisibilitySize(box, m_distanceVisibility);
    m_renderSceneId = scene.AddEntity(this, 0, box, size, static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

void CEntityRenderable::RemoveFromRenderScene(CRenderScene& scene)
{
    scene.RemoveEntity(m_renderSceneId, static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    m_renderSceneId = CVisGrid::None;
}

void CEntityRenderable::Attach(CWorld* world)
{
    CEntity::Attach(world);
    if (m_visible)
        AddToRenderScene(*world->GetRenderScene());
}

void CEntityRenderable::Detach(CWorld* world)
{
    if (m_visible)
        RemoveFromRenderScene(*world->GetRenderScene());
    CEntity::Detach(world);
}

void CEntityRenderable::TransformTickMT()
{
    if (!m_visible)
        return;
    const Box box = GetBoundingBox();
    GWorld->GetRenderScene()->UpdateEntityMT(m_renderSceneId, box,
                                             GetRenderSceneDistanceVisibilitySize(box, m_distanceVisibility),
                                             static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

unsigned CEntityRenderable::GetChunkCount() const { return m_visible ? 1u : 0u; }

void CEntityRenderable::SetVisible(bool visible)
{
    // Without a transform the flag alone is stored; a later Attach reads it and enters the scene
    // then.
    if (visible != m_visible && m_transformId != -1)
    {
        if (visible)
            AddToRenderScene(*GWorld->GetRenderScene());
        else
            RemoveFromRenderScene(*GWorld->GetRenderScene());
    }
    m_visible = visible;
}

float CEntityRenderable::GetChunkDistanceVisibility(const CChunk* chunk, const Box& box, EVisibilityMult kind) const
{
    if (m_alwaysVisibleLevel != EAVL_None)
        return 1.0f;
    float distance = chunk ? chunk->m_visibilityDistance : m_distanceVisibility;
    if (distance == NoDistanceLimit)
        return 1.0f;
    if (distance <= 0.0f)
        distance = GetLargestExtent(box);
    const CEntityCamera* camera = GWorld->GetCamera();
    if (!camera)
        return 1.0f;
    const float fromCamera = std::sqrt(box.DistanceToSq(camera->GetWorldPosition()));
    distance *= camera->GetDistanceVisMult(kind);
    // Also what keeps a box without extent from dividing by zero.
    if (fromCamera <= 0.8f * distance)
        return 1.0f;
    // With a distance of 100 after the multiplier, the fade is 1 at 80, 0.5 at 90 and 0 at 100; at
    // 110 the formula gives -0.5, which is cut to 0.
    const float fade = 1.0f - (fromCamera - 0.8f * distance) / (distance - 0.8f * distance);
    return fade < 0.0f ? 0.0f : std::min(fade, 1.0f);
}

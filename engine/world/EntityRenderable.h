#pragma once
// CEntityRenderable: the base of every entity the renderer can see. It adds a
// visible flag and a distance-visibility value to the entity, keeps the
// entity in the entity grid of the world's render scene as one object (user
// id 0) exactly while it is attached, has a transform and is visible, queues
// that object's box whenever the transform moves, and computes the distance
// fade that derived classes apply to what they draw.
//
// Distance visibility, on the entity and on each chunk of a geometry: above 0
// a distance in world units; -2.0 no distance limit (never culled, fade 1);
// any other value of 0 or less stands for the largest extent of the box in
// question.
//
// Failure: none; an entity the render scene has no room for keeps the id
// 0xFFFF, which the scene's later calls ignore.
//
// Thread-safety: Attach, Detach and SetVisible on the main thread.
// TransformTickMT runs on the transform jobs and only queues the new box (the
// main thread applies it when the grid updates are flushed).
// GetChunkDistanceVisibility runs on the gather jobs and reads the world's
// camera, which does not change while they run.

#include "engine/world/Entity.h"

#include <cstdint>

class CRenderScene;

class CEntityRenderable : public CEntity
{
public:
    // The distance value meaning "no limit".
    static constexpr float NoDistanceLimit = -2.0f;

    explicit CEntityRenderable(eType type)
        : CEntity(type)
    {
    }
    // Leaves the render scene when still in it (an entity that ends without
    // being detached).
    ~CEntityRenderable() override;

    bool Tickable() const override;
    // CEntity::Attach, then the render-scene object when visible.
    void Attach(CWorld* world) override;
    // Out of the render scene when visible, then CEntity::Detach.
    void Detach(CWorld* world) override;
    // Queues the box and size of the moved entity when visible.
    void TransformTickMT() override;
    // The fade in [0, 1] for the chunk (null: the entity's own value) seen by
    // the world's camera: 1 up to 80% of the distance times the camera's
    // multiplier of that kind, falling linearly to 0 at the full distance; 1
    // for any always-visible level, for -2.0 and without a camera.
    float GetChunkDistanceVisibility(const CChunk* chunk, const Box& box, EVisibilityMult kind) const override;
    // 1 while visible, 0 while hidden.
    unsigned GetChunkCount() const override;
    // Stores the flag; when it changes on an entity with a transform, enters
    // or leaves the render scene as Attach and Detach do.
    void SetVisible(bool visible) override;

    // The size the render scene gets for a distance value: the value when
    // positive, -2.0 for -2.0, else the largest extent of the box.
    static float GetRenderSceneDistanceVisibilitySize(const Box& box, float value);

    bool IsVisible() const { return m_visible; }
    // The largest of the box's three extents.
    static float GetLargestExtent(const Box& box);

    bool m_visible = true;
    float m_distanceVisibility = -1.0f;

protected:
    // Entering and leaving the render scene, as Attach, Detach and SetVisible
    // do it; an entity that is more than one scene object replaces both.
    virtual void AddToRenderScene(CRenderScene& scene);
    virtual void RemoveFromRenderScene(CRenderScene& scene);
};

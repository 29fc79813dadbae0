#pragma once
// Light entities for tests: attached to GWorld at a place and turn, in the
// light grid with the box of that frame.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/EntityLight.h"
#include "engine/world/World.h"

// Hidden while it moves, so that it enters the grid with its placed box.
inline void PlaceLight(CEntityLight& light, const Vec3& position, const Quaternion& rotation = Quaternion::Identity())
{
    const bool visible = light.IsVisible();
    light.SetVisible(false);
    if (!light.IsAttached())
        light.Attach(GWorld);
    light.SetLocalTransform(position, rotation);
    GWorld->m_transformManager.UpdateResursive(light.m_transformId);
    light.SetVisible(visible);
}

#pragma once
// Environment maps placed for tests: attached to the world at a position,
// enabled, with an axis-aligned clip box given in world space (or none) and
// a texture the test owns (any pointer: the world's queries only hand it
// back), which the map does not release.

#include "core/math/Box.h"
#include "core/math/Vector.h"
#include "engine/visibility/VisGrid.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"

#include <memory>

class CTestEnvMap : public CEntityEnvMap
{
public:
    ~CTestEnvMap() override { m_texture = nullptr; } // the test's, not a reference
};

// Sets the clip box to the world box (the map unrotated) and registers the
// map again with it.
inline void SetTestClipBox(CEntityEnvMap& map, const Box& clipBox)
{
    const Vec3 offset = clipBox.Center() - map.GetWorldPosition();
    const Vec3 half = (clipBox.max - clipBox.min) * 0.5f;
    map.SetClipBoxEnabled(true);
    map.SetClipBoxOffset(offset.x, offset.y, offset.z);
    map.SetClipBoxSize(half.x, half.y, half.z);
    map.SetEnabled(false);
    map.SetEnabled(true);
}

inline std::unique_ptr<CTestEnvMap> PlaceTestEnvMap(CWorld& world, const Vec3& position, const CTextureRes* texture,
                                                    const Box* clipBox = nullptr, EAlwaysVisibleLevel level = EAVL_None)
{
    auto map = std::make_unique<CTestEnvMap>();
    map->m_texture = const_cast<CTextureRes*>(texture);
    map->m_alwaysVisibleLevel = static_cast<uint8_t>(level);
    map->Attach(&world);
    map->SetLocalPosition(position);
    world.m_transformManager.UpdateResursive(map->m_transformId);
    if (clipBox)
        SetTestClipBox(*map, *clipBox);
    else
        map->SetEnabled(true);
    return map;
}

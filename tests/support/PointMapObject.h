#pragma once
// CPointMapObject: an entities-map object of a unit box around a point,
// standing for the entity it names (not owned), for tests and benches that
// fill the map without real physics objects.
// Threads: main thread only.

#include "core/math/Box.h"
#include "engine/world/EntitiesMap.h"

class CPointMapObject final : public CEntityMapObject
{
public:
    CPointMapObject(CEntity* entity, const Vec3& at)
        : m_entity(entity)
        , m_at(at)
    {
    }
    Vec3 InternalGetEntityPosition() const override { return m_at; }
    CEntity* InternalGetEntity() const override { return m_entity; }
    Box InternalGetBBox() const override { return Box(m_at - Vec3(0.5f, 0.5f, 0.5f), m_at + Vec3(0.5f, 0.5f, 0.5f)); }

    CEntity* m_entity;
    Vec3 m_at;
};

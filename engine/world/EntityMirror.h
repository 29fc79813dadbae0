#pragma once
// CEntityMirror: a reflecting plane. It keeps its plane equation current from
// its transform (the entity's z axis is the normal; points p of the plane
// satisfy n . p + d = 0) and hands itself to the world as the local or the
// global mirror; the world draws the local one when there is one, else the
// global one, while r_draw_mirror is above 0 or the mirror was forced on.
//
// Failure: disabling a mirror the world does not hold in that slot changes
// nothing. A mirror that is detached, or ends while the world still holds
// it, is forgotten by the world.
//
// Thread-safety: main thread only.

#include "core/math/Vector.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CEntityMirror : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MIRROR;

    CEntityMirror()
        : CEntity(TYPE_MIRROR)
    {
    }
    ~CEntityMirror() override;

    // The world forgets the mirror, then CEntity::Detach.
    void Detach(CWorld* world) override;
    // Brings the transform up to date and takes the plane from it.
    void TransformUpdateCamera() override;

    // Enabling makes this the world's local (global) mirror with the force
    // flag; disabling empties the slot only when it holds this mirror.
    void SetLocal(bool enable, bool force);
    void SetGlobal(bool enable, bool force);
    void SetColorMultiplier(float multiplier) { m_colorMultiplier = multiplier; }

    const Vec4& GetPlane() const { return m_plane; }
    float GetColorMultiplier() const { return m_colorMultiplier; }

    Vec4 m_plane = {0.0f, 0.0f, 1.0f, -0.0f}; // unit normal, distance term
    float m_colorMultiplier = 1.0f;
};

#pragma once
// An entity for the manager's entity records whose cursor the test sets;
// off the entity at first.

#include "engine/vuriviru/VuriviruManager.h"

#include <cfloat>

class CCursorEntity final : public IVuriviruEntity
{
public:
    bool AllowTick() const override { return true; }
    Vec3 GetBoundingBoxCentre() const override { return Vec3(0.0f, 0.0f, 0.0f); }
    Vec2 GetCursor() const override { return m_cursor; }

    Vec2 m_cursor{FLT_MAX, FLT_MAX};
};

// The curve kinds: the y range of 2D curves, and the withdrawal of queued
// curves from the curves manager when they are destroyed (unless the manager
// is already gone at exit).
#include "engine/reflection/Curves.h"

#include "engine/reflection/CurvesManager.h"

CCurve2D::~CCurve2D()
{
    if (!CCurvesManager::IsTornDown())
        GCurvesManager.RemoveDirtyCurve(this);
}

Vec2 CCurve2D::GetValue(float t, const Vec2& lengthScale)
{
    Vec2 value = CCurve::GetValue(t, lengthScale);
    value.y = m_valueYMin + (m_valueYMax - m_valueYMin) * value.y;
    return value;
}

CCurve3D::~CCurve3D()
{
    if (!CCurvesManager::IsTornDown())
        GCurvesManager.RemoveDirtyCurve(this);
}

CCurve4D::~CCurve4D()
{
    if (!CCurvesManager::IsTornDown())
        GCurvesManager.RemoveDirtyCurve(this);
}

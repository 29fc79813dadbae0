#pragma once
// The curve kinds in use: 2D curves (Vuriviru properties, particle emitters,
// the gamepad look curve, menus, the alpha track of colour curves), 3D paths
// (animated paths, cables, lightning), 4D curves (the colour track of colour
// curves) and quaternion tracks (rotations along paths).
//
// The 2D, 3D and 4D curves withdraw themselves from the curves manager's
// recalculation lists when destroyed, so a queued curve never dangles.
// Threads and failure rules: those of CCurve (Curve.h); the path queries of
// CCurve3D run on the main thread and may recalculate the curve.

#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "engine/reflection/Curve.h"

#include <cstdint>

// A 2D curve whose GetValue maps y from 0..1 into m_valueYMin..m_valueYMax.
class CCurve2D : public CCurve<Vec2, CalculateVec<Vec2>>
{
public:
    explicit CCurve2D(int samplesCount = -1)
        : CCurve(samplesCount)
    {
    }
    CCurve2D(const CCurve2D&) = default;
    CCurve2D& operator=(const CCurve2D&) = default;
    ~CCurve2D() override;

    // The curve's element plus the y range when it is not 0..1.
    CFileDataSimpleXMLNodePtr GetXML(const String& id) const override;
    // The curve's element, then the y range (0..1 where absent).
    bool SetXML(const CFileDataSimpleXMLNodePtr& element) override;
    // GetValueMT's result with y mapped into the range.
    Vec2 GetValue(float t, const Vec2& lengthScale) override;

    float m_valueYMin = 0.0f;
    float m_valueYMax = 1.0f;
};

// A 3D curve; as a path it also answers where it goes.
class CCurve3D : public CCurve<Vec3, CalculateVec<Vec3>>
{
public:
    explicit CCurve3D(int samplesCount = -1)
        : CCurve(samplesCount)
    {
    }
    CCurve3D(const CCurve3D&) = default;
    CCurve3D& operator=(const CCurve3D&) = default;
    ~CCurve3D() override;

    // --- Path queries (CurvePath.cpp) ---
    // Makes every node a Bezier node (breaks cleared) with handles along the
    // line through its neighbours, scaled by smoothness. Closed paths repeat
    // their first node as the last. Fewer than three nodes: no change.
    void MakeSmooth(float smoothness, bool closed);
    // The point the given straight-line distance ahead of the point at t, and
    // its parameter; -1 (result untouched) for a curve without nodes.
    float GetValueInDistance(float t, float distance, Vec3& result);
    // The arc-length fraction of the first place along the path where the
    // distance to point stops falling; 0 or 1 without a usable table.
    float GetDeltaFromNearestPoint(const Vec3& point);
    // The rotation whose Y axis follows the tangent at t and whose Z axis
    // leans toward up.
    Quaternion GetTangentOrientation(float t, const Vec3& up);
    // The box around the node positions (handles and samples ignored); the
    // inverted empty box for a curve without nodes.
    Box GetBoundngBox() const;
    // The current sample table as debug lines, shifted by offset.
    void DebugDraw(const Vec3& offset, uint32_t colour) const;
};

// A 4D curve: the colour track of colour curves.
class CCurve4D : public CCurve<Vec4, CalculateVec<Vec4>>
{
public:
    explicit CCurve4D(int samplesCount = -1)
        : CCurve(samplesCount)
    {
    }
    CCurve4D(const CCurve4D&) = default;
    CCurve4D& operator=(const CCurve4D&) = default;
    ~CCurve4D() override;
};

// A rotation track; values are (x, y, z, w).
class CCurveQuaternion : public CCurve<Vec4, CalculateQuaternion>
{
public:
    explicit CCurveQuaternion(int samplesCount = -1)
        : CCurve(samplesCount)
    {
    }
};

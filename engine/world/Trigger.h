#pragma once
// CTrigger: a trigger volume, a polygon in the horizontal (X, Y) plane
// extruded upwards (Z is up) from the lowest Z of its added points by its
// height. It answers point, box and segment tests, exit points, distances,
// overlap with another trigger, random points inside, and draws itself for
// debugging. Area triggers, trigger zones, flyer zones and audio volumes build
// on it.
//
// The polygon closes from the last corner back to the first. Bounds: X and Y
// the corners' extent, minimum Z the lowest Z added, maximum Z always minimum
// Z + height. A polygon of fewer than three corners contains nothing.
//
// Failure: nothing is reported except by GetCentralCollidingPoint, which logs
// a warning when the polygons do not overlap. Random points with a polygon of
// no area or too few corners still return (see CalculateRandomPoint).
//
// Thread-safety: none; triggers live on the main thread. CalculateRandomPoint
// draws from GRand and GetCentralCollidingPoint uses a process-wide scratch
// list.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Vector.h"

#include <cstdint>

class CTrigger
{
public:
    // CalculateRandomPoint's rejection mode; any other mode weighs the fan
    // triangles by area.
    static constexpr int RandomRejection = 1;
    // Rejection attempts before CalculateRandomPoint falls back to the
    // area-weighted mode (a polygon of no area would never accept a point).
    static constexpr int RandomRejectionAttempts = 1024;

    CTrigger();
    virtual ~CTrigger();

    // --- Shape ---
    // Empties the corner list and resets the bounds to empty; the height stays.
    virtual void ResetPoints();
    // height = h; the top becomes the bottom + h.
    virtual void SetHeight(float h);

    // Grows the bounds by p (all axes), recomputes the top, and appends
    // (p.x, p.y) unless a corner with exactly that X and Y is already there.
    void AddPoint(const Vec3& p);
    // Shifts the corners by (dx, dy) and the bounds by (dx, dy, dz).
    void Move(float dx, float dy, float dz);

    const Box& GetBounds() const { return m_bounds; }
    float GetHeight() const { return m_height; }
    const TDynArray<Vec2>& GetPoints() const { return m_points; }

    // --- Containment ---
    // The polygon test alone (even-odd crossings of a ray towards +X).
    bool InsideInternalCheck(const Vec2& p) const;
    // Within the bounds' X and Y, within [minZ − margin, maxZ + margin] and
    // inside the polygon.
    bool IsInside(const Vec3& point, float margin) const;
    // The whole box inside the volume: within the bounds on every axis, its
    // minimum corner inside the polygon and no edge meeting its XY rectangle.
    bool IsInside(const Box& box) const;

    // --- Segments ---
    // Whether segment a-b touches the walls or ends inside (b inside the
    // polygon, or its XY projection crossing an edge).
    bool LineCollide(const Vec3& a, const Vec3& b) const;
    // Whether the whole segment stays inside: with checkEnd both Z values in
    // [minZ, maxZ] and b inside the polygon, without only b's Z; and no edge
    // crossed.
    bool IsLineInside(const Vec3& a, const Vec3& b, bool checkEnd) const;
    // Traces from start (expected inside) to end: true when the segment stays
    // inside (exitPoint untouched); otherwise false with exitPoint where it
    // leaves (through a wall, the top or the bottom). With checkStart a start
    // outside gives false and exitPoint = start.
    bool IsLineInside(const Vec3& start, const Vec3& end, Vec3& exitPoint, bool checkStart) const;

    // --- Distances ---
    // Squared distance to the volume, 0 inside. Outside it measures to the
    // nearest wall, plus the vertical gap when above the top or below the
    // bottom. kFloatMax for a trigger without corners, as for the 2D form.
    float PointDistanceSq(const Vec3& p) const;
    // Squared XY distance: 0 inside the bounds' rectangle and the polygon,
    // else to the nearest edge point.
    float PointDistance2DSq(const Vec2& p) const;
    // The nearest point on the polygon's edges, also for points inside. A
    // trigger without corners answers p.
    Vec2 CalculateNearestPoint(const Vec2& p) const;

    // --- Two triggers ---
    // The bounds overlap on every axis and the polygons overlap (separating
    // axes: exact for convex polygons).
    bool IsColliding(const CTrigger* other) const;
    // The mean of the corners of other's polygon clipped by this one, at the
    // middle height of the two volumes' common span; logs a warning and
    // answers the origin when nothing is left after clipping.
    Vec3 GetCentralCollidingPoint(const CTrigger* other) const;

    // --- Random points and drawing ---
    // A random point inside the volume, from GRand. mode RandomRejection
    // draws in the bounds until a point falls inside (falling back to the
    // area-weighted draw after RandomRejectionAttempts); any other mode picks
    // a fan triangle (corner 0 with each later pair) by area, so it stays
    // inside only where the fan does (convex polygons). With fewer than three
    // corners: the first corner at a random height, or the bounds' centre
    // when there is none.
    Vec3 CalculateRandomPoint(int mode) const;
    // Debug drawing through GLineRender: the walls as triangles in colour and
    // their outline (bottom, top and vertical edges) in white. Nothing with
    // fewer than two corners.
    void Render(uint32_t colour) const;

protected:
    // The nearest edge point to p and its squared XY distance; false when the
    // polygon has no corners.
    bool NearestEdgePoint(const Vec2& p, Vec2& nearest, float& distanceSq) const;
    Vec3 RandomPointByArea() const;

    Box m_bounds;
    float m_height;
    TDynArray<Vec2> m_points;
};

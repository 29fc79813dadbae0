#pragma once
// Occluders: obstacles placed on a navigation area at run time (doors,
// barricades, moved crates), convex polygons in the horizontal plane with a
// vertical extent. They answer the occluder side of the area's line,
// location, closest-point and safe-spot tests with exact 2D geometry, and
// they cut the area's waypoint graphs so that paths lead around them.
//
// COccluder is the base; CConvexOccluder holds one polygon (corners
// counter-clockwise, the last joining the first); CDynamicOccluder changes
// each graph when the occluders map takes it and undoes the change when it
// is removed; CPersistantOccluder cuts the graphs once, for good, when they
// are generated; COccludersGroup holds the convex pieces of a shape of
// several pieces, all of one kind.
//
// The tests look at x and y only; whoever selects occluders applies the
// vertical windows (inclusive): a point without radius must lie in the box,
// z included; a point with radius r selects by [x ± r] × [y ± r] × [z, z + 2];
// a line a–b with radius r by the ends' box grown by r in x and y and by 2
// above in z.
//
// Failure: queries that find nothing answer FLT_MAX (3.4028235e38). A graph
// cut that finds no mesh under the occluder changes nothing.
//
// Threads: main thread only; ComputeFromShape with an orientation and the
// graph cut use function-static scratch lists and are not re-entrant.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include <cstdint>

namespace PathLib
{

class CAreaDescription;
class CConvexOccluder;
class CConvexShape;
class CNavigationGraph;
class CNodeSet;
class COccludersGroup;
class CPathLink;
class CPathNode;

class COccluder
{
public:
    COccluder() = default;
    COccluder(const COccluder&) = delete;
    COccluder& operator=(const COccluder&) = delete;
    virtual ~COccluder() = default;

    // A shape of several pieces gives a group of convex occluders of the
    // kind, one per piece; a single piece one convex occluder. The group
    // flags go to the result (and to every piece). The caller owns it.
    static COccluder* CreateFromShape(bool persistant, CConvexShape* shape, Vec3 position, float angle,
                                      uint32_t groupFlags);
    static COccluder* CreateFromShapeFull(bool persistant, CConvexShape* shape, Vec3 position,
                                          const Quaternion& orientation, uint32_t groupFlags);

    // Graph hooks, called by the occluders map once per graph it acts on.
    virtual void OnAddition(CNavigationGraph*) {}
    virtual void OnRemoval(CNavigationGraph*) {}
    virtual void OnGraphGeneration(CNavigationGraph*) {}
    // Tests: true when free.
    virtual bool TestLine(const Vec3& from, const Vec3& to, float radius);
    virtual bool TestLine(const Vec3& from, const Vec3& to);
    virtual bool TestPos(const Vec3& p);
    virtual bool TestPos(const Vec3& p, float radius);
    // Distance to the closest point within radius, written to out; FLT_MAX
    // (out untouched) when nothing lies within reach.
    virtual float GetClosestPoint(const Vec3& p, float radius, Vec3& out);
    virtual float GetClosestPointInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out);
    virtual float GetClosestPoint(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment, Vec3& outOnOccluder);
    // A spot just outside for a point inside; false when none.
    virtual bool ComputeSafeSpot(CAreaDescription* area, const Vec3& p, float radius, Vec3& out);
    virtual bool GetIsPersistant() const = 0;
    virtual CConvexOccluder* AsConvexOccluder() { return nullptr; }
    virtual COccludersGroup* AsOccludersGroup() { return nullptr; }

    int32_t m_id = 0;
    Box m_bbox = Box::Empty();
    // Bit g − 1: the occluder does not act on collision group g (graph g − 1).
    uint32_t m_groupFlags = 0;
    // First column, first row, last column, last row of the collision-map
    // cells that list the occluder (written by the occluders map).
    uint32_t m_cellRange[4] = {0, 0, 0, 0};
};

class CConvexOccluder : public COccluder
{
public:
    // Vertical extent minZ to maxZ, the corners as given; the box grows in
    // x and y.
    void ComputeFromVertexes(Vec2* vertices, uint32_t count, float minZ, float maxZ);
    // The shape's corners turned by angle about z and moved to position.
    bool ComputeFromShape(CConvexShape* shape, Vec3 position, float angle);
    // The outline seen from above of the shape's prism turned by the
    // orientation and moved to position.
    bool ComputeFromShape(CConvexShape* shape, Vec3 position, const Quaternion& orientation);
    // Drops corners within 0.001 of their predecessor, and a last corner
    // within 0.001 of the first; true when nothing was dropped.
    static bool EnsureNoAlmostSameVertexes(TDynArray<Vec2>& corners);
    // Reverses clockwise corners; true when the order was kept.
    static bool EnsurePointListProperDirection(TDynArray<Vec2>& corners);
    bool IsPointInside(const Vec3& p) const;
    bool IsCrossingLineSegment(const Vec3& a, const Vec3& b) const;

    // --- Graph cuts ---
    // A point on the mesh under the occluder's box (centre, then corners).
    bool FindAttachmentPosition(CNavigationGraph* graph, Vec3& out);
    // Handles the nodes the occluder covers and the links it blocks; nodes
    // that only lost links are appended to troubledNodes.
    void FindCollidingLinks(CNavigationGraph* graph, TDynArray<CPathNode*>& troubledNodes);
    // Cuts the graph and links new nodes outside the corners around it.
    void ModifyGraph(CNavigationGraph* graph);

    void OnAddition(CNavigationGraph*) override {}
    void OnRemoval(CNavigationGraph* graph) override;
    bool TestLine(const Vec3& from, const Vec3& to, float radius) override;
    bool TestLine(const Vec3& from, const Vec3& to) override;
    bool TestPos(const Vec3& p) override;
    bool TestPos(const Vec3& p, float radius) override;
    float GetClosestPoint(const Vec3& p, float radius, Vec3& out) override;
    float GetClosestPointInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out) override;
    float GetClosestPoint(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment, Vec3& outOnOccluder) override;
    bool ComputeSafeSpot(CAreaDescription* area, const Vec3& p, float radius, Vec3& out) override;
    CConvexOccluder* AsConvexOccluder() override { return this; }

    // What the kinds do with colliding elements and where they put new ones.
    virtual void HandleCollidingLink(CNavigationGraph*, CPathLink*) {}
    virtual void HandleCollidingNode(CNavigationGraph*, CPathNode*) {}
    virtual CPathNode* AddNode(CNavigationGraph*, const Vec3&, uint32_t) { return nullptr; }
    virtual CPathLink* AddLink(CNavigationGraph*, CPathNode*, CPathNode*, uint32_t) { return nullptr; }

    TDynArray<Vec2> m_vertices;
};

class CDynamicOccluder : public CConvexOccluder
{
public:
    // Detaches nothing: the occluders map removes the occluder from the
    // graphs first where that is due.
    ~CDynamicOccluder() override;

    void OnAddition(CNavigationGraph* graph) override;
    void OnRemoval(CNavigationGraph* graph) override;
    void OnGraphGeneration(CNavigationGraph*) override {}
    bool GetIsPersistant() const override { return false; }
    void HandleCollidingLink(CNavigationGraph* graph, CPathLink* link) override;
    void HandleCollidingNode(CNavigationGraph*, CPathNode*) override {}
    CPathNode* AddNode(CNavigationGraph* graph, const Vec3& position, uint32_t flags) override;
    CPathLink* AddLink(CNavigationGraph* graph, CPathNode* a, CPathNode* b, uint32_t flags) override;

    // What this occluder added to graph i of the area; null while not applied.
    CNodeSet* m_nodeSets[4] = {nullptr, nullptr, nullptr, nullptr};
};

class CPersistantOccluder : public CConvexOccluder
{
public:
    void OnGraphGeneration(CNavigationGraph* graph) override;
    bool GetIsPersistant() const override { return true; }
    void HandleCollidingLink(CNavigationGraph* graph, CPathLink* link) override;
    void HandleCollidingNode(CNavigationGraph* graph, CPathNode* node) override;
    CPathNode* AddNode(CNavigationGraph* graph, const Vec3& position, uint32_t flags) override;
    CPathLink* AddLink(CNavigationGraph* graph, CPathNode* a, CPathNode* b, uint32_t flags) override;
};

class COccludersGroup : public COccluder
{
public:
    explicit COccludersGroup(bool persistant)
        : m_persistant(persistant)
    {
    }
    ~COccludersGroup() override;

    // Appends a piece, which the group then owns; the box grows by its box.
    void AddSubOccluder(COccluder* occluder);

    void OnAddition(CNavigationGraph* graph) override;
    void OnRemoval(CNavigationGraph* graph) override;
    void OnGraphGeneration(CNavigationGraph* graph) override;
    bool TestLine(const Vec3& from, const Vec3& to, float radius) override;
    bool TestLine(const Vec3& from, const Vec3& to) override;
    bool TestPos(const Vec3& p) override;
    bool TestPos(const Vec3& p, float radius) override;
    float GetClosestPoint(const Vec3& p, float radius, Vec3& out) override;
    float GetClosestPointInDirection(const Vec2& direction, const Vec3& p, float radius, Vec3& out) override;
    float GetClosestPoint(const Vec3& a, const Vec3& b, float radius, Vec3& outOnSegment, Vec3& outOnOccluder) override;
    bool ComputeSafeSpot(CAreaDescription* area, const Vec3& p, float radius, Vec3& out) override;
    bool GetIsPersistant() const override { return m_persistant; }
    COccludersGroup* AsOccludersGroup() override { return this; }

    TDynArray<COccluder*> m_subOccluders;
    bool m_persistant = false;
};

// The vertical windows by which occluders are selected for a test (shared by
// the group and the occluders map).
bool OccluderSelectedByPoint(const Box& box, const Vec3& p);
bool OccluderSelectedByPoint(const Box& box, const Vec3& p, float radius);
bool OccluderSelectedByLine(const Box& box, const Vec3& a, const Vec3& b, float radius);

} // namespace PathLib

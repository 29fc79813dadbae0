// The triangle tree. A split is tried on x and on y at the median of the
// triangles' corner sums; the axis that cuts fewer triangles wins. Triangles
// that touch the split go to both sides, so every point of a child's region
// finds there every triangle that covers it. A set that no split separates
// (too many straddlers, or everything on one side) stays a leaf.
#include "src/pathlib/BinTree.h"

#include "core/base/Sort.h"
#include "core/math/Geometry2D.h"
#include "src/pathlib/Navmesh.h"

namespace PathLib
{
namespace
{
// Below this many triangles a node is always a leaf.
constexpr uint32_t BinTreeLeafSize = 6;

Vec3 BinTreeCorner(const CNavmesh* mesh, uint16_t triangle, int corner)
{
    return mesh->GetVertices()[mesh->GetTriangles()[triangle][corner]];
}

// On the components: building the tree boxes every triangle once per level.
Box BinTreeTriangleBox(const CNavmesh* mesh, uint16_t triangle)
{
    const Vec3* const vertices = mesh->GetVertices();
    const uint16_t* const corners = mesh->GetTriangles()[triangle].m_vertex;
    Box box = Box::Empty();
    for (int corner = 0; corner < 3; ++corner)
    {
        const Vec3& v = vertices[corners[corner]];
        box.min.x = v.x < box.min.x ? v.x : box.min.x;
        box.min.y = v.y < box.min.y ? v.y : box.min.y;
        box.min.z = v.z < box.min.z ? v.z : box.min.z;
        box.max.x = v.x > box.max.x ? v.x : box.max.x;
        box.max.y = v.y > box.max.y ? v.y : box.max.y;
        box.max.z = v.z > box.max.z ? v.z : box.max.z;
    }
    return box;
}

// Inclusive: boxes that only touch overlap. On the components, as the boxes
// of the triangles: every level of the build tests each triangle's box.
bool BinTreeBoxesOverlap(const Box& a, const Box& b)
{
    // With a split at 5, a triangle spanning x 5 to 7 touches the low region's edge and so
    // overlaps both regions. Flat triangles, whose box has no height, also count because of the
    // inclusive test.
    return (a.min.x <= b.max.x && b.min.x <= a.max.x) && (a.min.y <= b.max.y && b.min.y <= a.max.y) &&
           (a.min.z <= b.max.z && b.min.z <= a.max.z);
}

bool BinTreeBoxInside(const Box& inner, const Box& outer)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(inner.min[axis] >= outer.min[axis] && inner.max[axis] <= outer.max[axis]))
            return false;
    return true;
}

// Sorts a list in the comperator's order, each triangle's key worked out once
// instead of at every comparison: the same comparisons, so the same order.
void BinTreeSort(TDynArray<uint16_t>& list, const BinTreeComperator& order)
{
    struct SKeyed
    {
        float m_sum;
        uint16_t m_triangle;
    };
    // The keys are a copy, but the sorted order is written back into the caller's list.
    TDynArray<SKeyed> keyed;
    keyed.Reserve(list.Count());
    for (uint16_t triangle : list)
        keyed.PushBack(SKeyed{order.Sum(triangle), triangle});
    HeapSort(keyed.begin(), keyed.end(),
             [&order](const SKeyed& a, const SKeyed& b) { return order.Before(a.m_sum, b.m_sum); });
    for (uint32_t i = 0; i < keyed.Count(); ++i)
        list[i] = keyed[i].m_triangle;
}

// One axis's candidate split of a triangle list.
struct SBinTreeSplit
{
    float m_split = 0.0f;
    // The low and high regions share the split plane, and a straddling triangle is counted on both
    // sides. Ten triangles may give low 6, high 6 and straddling 2.
    Box m_low;
    Box m_high;
    uint32_t m_lowCount = 0;
    uint32_t m_highCount = 0;
    uint32_t m_straddling = 0;
};

// Reorders the input's list as a side effect. It needs at least three triangles for the two middle
// positions to exist; createTree calls it with six or more.
SBinTreeSplit BinTreeTrySplit(CBinTree::TrianglesInput& input, uint32_t axis)
{
    TDynArray<uint16_t>& list = input.m_triangleList;
    const uint32_t n = list.Count();
    BinTreeSort(list, BinTreeComperator(input.m_navmesh, axis, true));

    SBinTreeSplit split;
    float sum = 0.0f;
    // Adds up the six corner coordinates of the two middle triangles, so dividing by 6 gives their
    // mean. For ten triangles these are positions 5 and 6; corner sums of 12 and 18 put the split
    // at 5.
    for (uint32_t position = n / 2; position <= n / 2 + 1; ++position)
        for (int corner = 0; corner < 3; ++corner)
            sum += BinTreeCorner(input.m_navmesh, list[position], corner)[axis];
    split.m_split = sum / 6.0f;

    // Each side keeps the parent's box except for the one face moved to the split, so together
    // they cover the whole region.
    split.m_low = input.m_bbox;
    split.m_low.max[axis] = split.m_split;
    split.m_high = input.m_bbox;
    split.m_high.min[axis] = split.m_split;
    for (uint16_t triangle : list)
    {
        const Box box = BinTreeTriangleBox(input.m_navmesh, triangle);
        const bool low = BinTreeBoxesOverlap(box, split.m_low);
        const bool high = BinTreeBoxesOverlap(box, split.m_high);
        split.m_lowCount += low;
        split.m_highCount += high;
        split.m_straddling += low && high;
    }
    return split;
}

// Fewer straddlers first, then the smaller larger side, then the longer side
// of the region.
uint32_t BinTreeChooseAxis(const SBinTreeSplit& x, const SBinTreeSplit& y, const Box& region)
{
    // Returns 1 for y and 0 for x. The strict comparisons here and below leave a complete tie,
    // such as a square region, to x.
    if (x.m_straddling != y.m_straddling)
        return y.m_straddling < x.m_straddling ? 1 : 0;
    // The larger side measures balance: x split 7 and 5 loses to y split 6 and 6 when both cut
    // equally many.
    const uint32_t xLarger = x.m_lowCount > x.m_highCount ? x.m_lowCount : x.m_highCount;
    const uint32_t yLarger = y.m_lowCount > y.m_highCount ? y.m_lowCount : y.m_highCount;
    if (xLarger != yLarger)
        return yLarger < xLarger ? 1 : 0;
    return region.max.y - region.min.y > region.max.x - region.min.x ? 1 : 0;
}

CBinTree* BinTreeBuildSide(const CBinTree::TrianglesInput& input, const Box& region)
{
    CBinTree::TrianglesInput side;
    side.m_navmesh = input.m_navmesh;
    side.m_bbox = region;
    // Uses the same overlap test as BinTreeTrySplit, so the side receives exactly the number of
    // triangles counted there. Straddlers are added to both sides, and one triangle can end up in
    // several leaves.
    for (uint16_t triangle : input.m_triangleList)
        if (BinTreeBoxesOverlap(BinTreeTriangleBox(input.m_navmesh, triangle), region))
            side.m_triangleList.PushBack(triangle);
    return CBinTree::createTree(side);
}
} // namespace

// --- BinTreeComperator ---

BinTreeComperator::BinTreeComperator(const CNavmesh* mesh, uint32_t axis, bool ascending)
    : m_mesh(mesh)
    , m_axis(axis)
    , m_ascending(ascending)
{
}

// Read straight from the mesh's arrays, no corner copied.
float BinTreeComperator::Sum(uint16_t triangle) const
{
    const Vec3* const vertices = m_mesh->GetVertices();
    const uint16_t* const corners = m_mesh->GetTriangles()[triangle].m_vertex;
    const int axis = static_cast<int>(m_axis);
    // The sum is three times the coordinate of the triangle's centre, so it sorts the same way
    // without a division.
    return vertices[corners[0]][axis] + vertices[corners[1]][axis] + vertices[corners[2]][axis];
}

// --- Building ---

CBinTree* CBinTree::createTree(CNavmesh* mesh)
{
    TrianglesInput input;
    input.m_navmesh = mesh;
    input.m_triangleList.Reserve(mesh->GetTriangleCount());
    // The tree stores triangle numbers in 16 bits, so the mesh's triangle count must fit that
    // range.
    for (uint32_t triangle = 0; triangle < mesh->GetTriangleCount(); ++triangle)
        input.m_triangleList.PushBack(uint16_t(triangle));
    // The box is computed from the list, so the list must be filled first. It becomes the root's
    // region, from which every child's region is cut.
    input.m_bbox = GetBBox(input);
    return createTree(input);
}

Box CBinTree::GetBBox(const TrianglesInput& input)
{
    // An empty list returns this starting box unchanged.
    Box box = Box::Empty();
    for (uint16_t triangle : input.m_triangleList)
    {
        const Box corners = BinTreeTriangleBox(input.m_navmesh, triangle);
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = corners.min[axis] < box.min[axis] ? corners.min[axis] : box.min[axis];
            box.max[axis] = corners.max[axis] > box.max[axis] ? corners.max[axis] : box.max[axis];
        }
    }
    return box;
}

CBinTree* CBinTree::createTree(TrianglesInput& input)
{
    const uint32_t n = input.m_triangleList.Count();
    // Also covers an empty list, so a mesh without triangles still gets a tree that can be
    // queried.
    if (n < BinTreeLeafSize)
        return new CBinTreeLeafNode(input);

    const SBinTreeSplit x = BinTreeTrySplit(input, 0);
    // This sorts the list again, by y. The x result stays valid because it holds only numbers and
    // boxes, not positions in the list.
    const SBinTreeSplit y = BinTreeTrySplit(input, 1);
    const uint32_t axis = BinTreeChooseAxis(x, y, input.m_bbox);
    const SBinTreeSplit& chosen = axis == 0 ? x : y;
    // With ten triangles, five straddlers are enough to stop. A side holding all n would hand the
    // same set down again; refusing it means each child has fewer triangles than its parent, which
    // is what ends the recursion.
    if (chosen.m_straddling >= n / 2 || chosen.m_lowCount == n || chosen.m_highCount == n)
        return new CBinTreeLeafNode(input);

    CBinTree* low = BinTreeBuildSide(input, chosen.m_low);
    CBinTree* high = BinTreeBuildSide(input, chosen.m_high);
    // The new node takes ownership of both children and deletes them in its destructor.
    return new CBinTreeNode(low, high, input.m_bbox, chosen.m_split, axis);
}

// --- Inner nodes ---

CBinTreeNode::CBinTreeNode(CBinTree* low, CBinTree* high, const Box& region, float split, uint32_t axis)
    : CBinTree(region, false)
    , m_children{low, high}
    , m_split(split)
    , m_axis(axis)
{
}

CBinTreeNode::~CBinTreeNode()
{
    delete m_children[0];
    delete m_children[1];
}

// Goes down a single path to one leaf in a loop. One leaf is enough because triangles touching a
// split are stored on both sides. The point is not checked against the regions; outside the mesh,
// the leaf's own triangle test finds nothing.
uint16_t CBinTreeNode::FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh)
{
    CBinTree* node = this;
    while (!node->IsLeaf())
    {
        const CBinTreeNode* inner = static_cast<const CBinTreeNode*>(node);
        const float coordinate = inner->m_axis == 0 ? p.x : p.y;
        // A point exactly on the split goes to the low child; a coordinate of 5 with the split at
        // 5 picks child 0.
        node = inner->m_children[inner->m_split >= coordinate ? 0 : 1];
    }
    return static_cast<CBinTreeLeafNode*>(node)->InternalFindTriangle(p, minZ, maxZ, mesh);
}

bool CBinTreeNode::ContainsTriangle(uint16_t triangle)
{
    // A triangle number says nothing about its position, so there is no side to rule out and both
    // may be searched in full.
    return m_children[0]->ContainsTriangle(triangle) || m_children[1]->ContainsTriangle(triangle);
}

void CBinTreeNode::GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh)
{
    // A triangle stored on both sides of a split can be added by each child, so out may hold it
    // more than once and callers must allow for that.
    for (CBinTree* child : m_children)
        if (BinTreeBoxesOverlap(child->GetBox(), box))
            child->GetTrianglesInside(box, out, mesh);
}

// Does nothing: the region and split stay in the coordinates the tree was built in.
void CBinTreeNode::SetTransformation(const Matrix&) {}

// --- Leaves ---

CBinTreeLeafNode::CBinTreeLeafNode(TrianglesInput& input)
    : CBinTree(input.m_bbox, true)
    , m_count(input.m_triangleList.Count())
    , m_triangles(m_count ? new uint16_t[m_count] : nullptr)
{
    TDynArray<uint16_t>& list = input.m_triangleList;
    // Sorts by height, highest centre first. Since the lookup returns its first match, a floor at
    // height 10 is found before one at 2 when both are in range. Changing this order changes which
    // floor a point lands on.
    BinTreeSort(list, BinTreeComperator(input.m_navmesh, 2, false));
    for (uint32_t i = 0; i < m_count; ++i)
        m_triangles[i] = list[i];
}

CBinTreeLeafNode::~CBinTreeLeafNode() { delete[] m_triangles; }

// Needed when the root itself is a leaf; inner nodes call InternalFindTriangle directly.
uint16_t CBinTreeLeafNode::FindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh)
{
    return InternalFindTriangle(p, minZ, maxZ, mesh);
}

uint16_t CBinTreeLeafNode::InternalFindTriangle(const Vec2& p, float minZ, float maxZ, CNavmesh* mesh)
{
    // Every point lookup of the mesh scans a leaf: its arrays read directly.
    const Vec3* const vertices = mesh->GetVertices();
    const CNavmesh::CTriangleVertexes* const triangles = mesh->GetTriangles();
    for (uint32_t i = 0; i < m_count; ++i)
    {
        const uint16_t triangle = m_triangles[i];
        const uint16_t* const corners = triangles[triangle].m_vertex;
        const Vec3& c0 = vertices[corners[0]];
        const Vec3& c1 = vertices[corners[1]];
        const Vec3& c2 = vertices[corners[2]];
        // The test in x and y comes first because it discards most candidates before any height is
        // looked at.
        if (!Math::IsPointInsideTriangle2D(p, {c0.x, c0.y}, {c1.x, c1.y}, {c2.x, c2.y}))
            continue;
        // Drops triangles wholly below or above the range. The limits count as outside here, so a
        // flat triangle lying exactly at minZ or maxZ is passed over.
        if ((c0.z <= minZ && c1.z <= minZ && c2.z <= minZ) || (c0.z >= maxZ && c1.z >= maxZ && c2.z >= maxZ))
            continue;
        const bool inside0 = c0.z >= minZ && c0.z <= maxZ;
        const bool inside1 = c1.z >= minZ && c1.z <= maxZ;
        const bool inside2 = c2.z >= minZ && c2.z <= maxZ;
        // With all three corners in range, every point between them is too, so the height need not
        // be worked out.
        if (inside0 && inside1 && inside2)
            return triangle;
        const Vec3& n = mesh->GetNormals()[triangle];
        // Solves the triangle's plane for z at p. With c0.z 1, normal (-0.6, 0, 0.8) and p 2
        // further along x, the height is 1 + 1.2 / 0.8 = 2.5. Only the ratios of the normal's
        // components matter, not its length.
        const float height = c0.z - ((p.x - c0.x) * n.x + (p.y - c0.y) * n.y) / n.z;
        if (height >= minZ && height <= maxZ)
            return triangle;
    }
    return INVALID_TRIANGLE;
}

bool CBinTreeLeafNode::ContainsTriangle(uint16_t triangle)
{
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_triangles[i] == triangle)
            return true;
    return false;
}

// Appends to out without clearing it. Height counts only in the box tests; the edge test works in
// x and y alone.
void CBinTreeLeafNode::GetTrianglesInside(const Box& box, TDynArray<uint16_t>& out, CNavmesh* mesh)
{
    const Vec2 rectMin(box.min.x, box.min.y);
    const Vec2 rectMax(box.max.x, box.max.y);
    for (uint32_t i = 0; i < m_count; ++i)
    {
        const uint16_t triangle = m_triangles[i];
        const Box corners = BinTreeTriangleBox(mesh, triangle);
        if (!BinTreeBoxesOverlap(corners, box))
            continue;
        // A triangle wholly within the box needs no edge test, and its edges might not cross the
        // rectangle's border anyway.
        if (BinTreeBoxInside(corners, box))
        {
            out.PushBack(triangle);
            continue;
        }
        for (int edge = 0; edge < 3; ++edge)
        {
            const Vec3 s = BinTreeCorner(mesh, triangle, edge);
            // The modulo closes the loop: the edges are 0-1, 1-2 and 2-0.
            const Vec3 e = BinTreeCorner(mesh, triangle, (edge + 1) % 3);
            if (Math::LineSegmentIntersectAARect2D(rectMin, rectMax, {s.x, s.y}, {e.x, e.y}))
            {
                out.PushBack(triangle);
                // Stops at the first edge that hits, so this leaf adds the triangle once even if
                // several edges cross the rectangle.
                break;
            }
        }
    }
}

// The leaf holds triangle numbers, not positions, and lookups read the vertices from the mesh
// passed in, so its list needs no update.
void CBinTreeLeafNode::SetTransformation(const Matrix&) {}
} // namespace PathLib

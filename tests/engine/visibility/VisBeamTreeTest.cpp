// The beam tree with the engine's camera matrices: camera, mirror and cascade
// frustums classify boxes as visible, hidden or straddling; occluders hide
// what is wholly behind them, adjacent cells leave no gap, edge-on occluders
// hide nothing, closing planes of nearer occluders are not entered, and the
// walks' depth limit and the empty tree answer as the header says; the debug
// drawing shows more with each level of v_show_beamtree.
#include "engine/visibility/VisBeamTree.h"

#include "core/math/Frustum.h"
#include "engine/console/CVar.h"
#include "game/GlobalVars.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/engine/visibility/VisTestCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
using VisTest::SCamera;

// The generic camera of most tests: 90 degrees vertically, 1.5 wide, turned
// off the world axes. At depth D the view spans 1.5 D left and right and D
// up and down.
const SCamera& Camera()
{
    static const SCamera camera(Vec3(10.0f, 2.0f, 5.0f), Vec3(40.0f, -3.0f, -20.0f), Vec3(0.0f, 1.0f, 0.0f), 1.0f,
                                1.5f);
    return camera;
}

// Inserts a polygon as the occluder BSP does: its stored plane is the
// negated supporting plane, flipped when the eye (or the light direction)
// lies behind it.
template <bool directional>
void InsertOccluder(CVisBeamTree& tree, const CVisConvex& polygon)
{
    Vec4 plane;
    ASSERT_TRUE(polygon.GetPlane(plane));
    plane = -plane;
    const float h = directional ? Dot(plane.Xyz(), tree.m_direction) : plane.PlaneValue(tree.m_eye);
    tree.InsertConvex<directional>(polygon, plane, h < 0.0f);
}

uint32_t Side(const CVisBeamTree& tree, const Box& box, uint32_t& straddle, uint32_t from = 0)
{
    straddle = 0xFFFFFFFF;
    return tree.GetPlaneSideRecursive(from, box, straddle);
}

constexpr uint32_t None = 0xFFFFFFFF;

struct SBoxCase
{
    const char* name;
    Box box;
    uint32_t side;
    uint32_t straddle; // None unless side is SIDE_STRADDLE
};

void ExpectSides(const CVisBeamTree& tree, std::initializer_list<SBoxCase> cases)
{
    for (const SBoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t straddle;
        EXPECT_EQ(Side(tree, c.box, straddle), c.side);
        EXPECT_EQ(straddle, c.straddle);
        EXPECT_EQ(tree.IsVisible(c.box), c.side != CVisBeamTree::SIDE_HIDDEN);
    }
}

TEST(VisBeamTree, CameraFrustumClassifiesBoxes)
{
    const SCamera& cam = Camera();
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    EXPECT_EQ(tree.m_eye, cam.m_eye);
    EXPECT_EQ(tree.m_direction, Vec3::ZERO);

    using T = CVisBeamTree;
    ExpectSides(tree, {
                          {"in view", cam.BoxAt(0, 0, 50, 1), T::SIDE_VISIBLE, None},
                          {"beyond the far distance", cam.BoxAt(0, 0, 5000, 1), T::SIDE_VISIBLE, None},
                          {"behind the eye", cam.BoxAt(0, 0, -5, 1), T::SIDE_HIDDEN, None},
                          {"below", cam.BoxAt(0, -60, 50, 2), T::SIDE_HIDDEN, None},
                          {"right of the view", cam.BoxAt(85, 0, 50, 2), T::SIDE_HIDDEN, None},
                          {"cut by the bottom plane", cam.BoxAt(0, -50, 50, 2), T::SIDE_STRADDLE, 0},
                          {"cut by the top plane", cam.BoxAt(0, 50, 50, 2), T::SIDE_STRADDLE, 1},
                          {"cut by the right plane", cam.BoxAt(75, 0, 50, 2), T::SIDE_STRADDLE, 2},
                          {"cut by the left plane", cam.BoxAt(-75, 0, 50, 2), T::SIDE_STRADDLE, 3},
                      });
}

TEST(VisBeamTree, ChildBoxesStartAtTheParentsStraddleNode)
{
    const SCamera& cam = Camera();
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    uint32_t parent;
    ASSERT_EQ(Side(tree, cam.BoxAt(75, 0, 50, 8), parent), CVisBeamTree::SIDE_STRADDLE);
    ASSERT_EQ(parent, 2u);

    uint32_t straddle;
    EXPECT_EQ(Side(tree, cam.BoxAt(70, 0, 50, 1), straddle, parent), CVisBeamTree::SIDE_VISIBLE);
    EXPECT_EQ(Side(tree, cam.BoxAt(80, 0, 50, 1), straddle, parent), CVisBeamTree::SIDE_HIDDEN);
    EXPECT_EQ(Side(tree, cam.BoxAt(75, 0, 50, 1), straddle, parent), CVisBeamTree::SIDE_STRADDLE);
    EXPECT_EQ(straddle, parent);
}

TEST(VisBeamTree, MirrorFrustumAddsTheMirrorPlaneLast)
{
    const SCamera& cam = Camera();
    // Seen through a mirror 30 units away: what lies behind its plane.
    const Vec3 onMirror = cam.Point(0, 0, 30);
    const Vec4 mirror(cam.m_forward, -Dot(cam.m_forward, onMirror));
    CVisBeamTree tree;
    tree.InsertMirrorFrustum(cam.m_invViewProj, cam.m_eye, mirror);
    ASSERT_EQ(tree.m_nodes.Count(), 5u);
    EXPECT_EQ(tree.m_nodes[4].m_plane, mirror);
    EXPECT_EQ(tree.m_eye, cam.m_eye);

    using T = CVisBeamTree;
    ExpectSides(tree, {
                          {"beyond the mirror", cam.BoxAt(0, 0, 50, 1), T::SIDE_VISIBLE, None},
                          {"before the mirror", cam.BoxAt(0, 0, 10, 1), T::SIDE_HIDDEN, None},
                          {"cut by the mirror", cam.BoxAt(0, 0, 30, 1), T::SIDE_STRADDLE, 4},
                          {"beyond it but left of the view", cam.BoxAt(-85, 0, 50, 2), T::SIDE_HIDDEN, None},
                      });
}

// The cascade beam of the camera frustum cut to 1..60 along a slanted light.
TEST(VisBeamTree, CascadeBeamRunsAlongTheLightThroughTheFrustumOutline)
{
    const SCamera& cam = Camera();
    const Vec3 light = Vec3(0.3f, 1.0f, 0.2f).Normalized();
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_viewProj, Matrix::Identity(), light, 1.0f, 60.0f);
    EXPECT_EQ(tree.m_direction, light);
    EXPECT_NEAR((tree.m_eye - light * 10000.0f).Length(), 0.0f, 1e-2f);
    ASSERT_GE(tree.m_nodes.Count(), 4u);
    for (uint32_t i = 0; i < tree.m_nodes.Count(); ++i)
    {
        SCOPED_TRACE(i);
        const Vec3 n = tree.m_nodes[i].m_plane.Xyz();
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(n, light), 0.0f, 1e-5f); // parallel to the light
        EXPECT_EQ(tree.m_nodes[i].m_back, 0u);
        EXPECT_EQ(tree.m_nodes[i].m_front, i + 1 < tree.m_nodes.Count() ? i + 1 : 0u);
    }

    // The slice's corners are all inside the beam, on it where they outline
    // it.
    Vec3 corners[8];
    Frustum::GetFrustumVertsCustomNearFar(corners, cam.m_invViewProj, 1.0f, 60.0f);
    unsigned onOutline = 0;
    for (const Vec3& c : corners)
    {
        uint32_t straddle;
        const uint32_t side = Side(tree, Box(c - Vec3::ONE * 0.5f, c + Vec3::ONE * 0.5f), straddle);
        EXPECT_NE(side, CVisBeamTree::SIDE_HIDDEN);
        onOutline += side == CVisBeamTree::SIDE_STRADDLE;
    }
    EXPECT_GE(onOutline, 4u);

    using T = CVisBeamTree;
    const Box inSlice = cam.BoxAt(0, 0, 30, 1);
    const Vec3 towardsLight = light * 200.0f;
    ExpectSides(tree, {
                          {"in the slice", inSlice, T::SIDE_VISIBLE, None},
                          {"towards the light from the slice",
                           Box(inSlice.min + towardsLight, inSlice.max + towardsLight), T::SIDE_VISIBLE, None},
                          {"beside the slice", cam.BoxAt(300, 0, 30, 1), T::SIDE_HIDDEN, None},
                      });
}

TEST(VisBeamTree, CascadeWithoutOutlineTakesTheShadowMatricesSidePlanes)
{
    // No light direction gives no outline. The shadow matrix maps x and y
    // from -20..20 to clip space.
    Matrix shadow = Matrix::Identity();
    shadow(0, 0) = shadow(1, 1) = 1.0f / 20.0f;
    shadow(2, 2) = 1.0f / 1000.0f;
    shadow(3, 2) = 0.5f;
    const SCamera& cam = Camera();
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_viewProj, shadow, Vec3::ZERO, 1.0f, 60.0f);
    ASSERT_EQ(tree.m_nodes.Count(), 4u);
    // Left, right, bottom, top, facing in, unit normals.
    const Vec4 planes[4] = {{1, 0, 0, 20}, {-1, 0, 0, 20}, {0, 1, 0, 20}, {0, -1, 0, 20}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(tree.m_nodes[i].m_plane[k], planes[i][k], 1e-4f);
    }

    using T = CVisBeamTree;
    auto at = [](float x, float y) { return Box(Vec3(x - 1, y - 1, -5), Vec3(x + 1, y + 1, 5)); };
    ExpectSides(tree, {
                          {"inside", at(0, 0), T::SIDE_VISIBLE, None},
                          {"outside right", at(30, 0), T::SIDE_HIDDEN, None},
                          {"on the right edge", at(20, 0), T::SIDE_STRADDLE, 1},
                          {"on the bottom edge", at(0, -20), T::SIDE_STRADDLE, 2},
                      });
}

// A 10 x 10 occluder 20 units ahead, wound either way (the insertion flips
// it so that the eye lies in front of its plane).
TEST(VisBeamTree, OccluderHidesWhatIsWhollyBehindIt)
{
    const SCamera& cam = Camera();
    struct SCase
    {
        const char* name;
        Box box;
        uint32_t side;
        bool visibleAsConvex;
    };
    using T = CVisBeamTree;
    // At depth 40 the shadow spans -10..10.
    const SCase cases[] = {
        {"wholly in the shadow", cam.BoxAt(0, 0, 40, 2), T::SIDE_HIDDEN, false},
        {"in front of the occluder", cam.BoxAt(0, 0, 10, 1), T::SIDE_VISIBLE, true},
        {"beside the shadow", cam.BoxAt(20, 0, 40, 2), T::SIDE_VISIBLE, true},
        {"across the shadow's right side", cam.BoxAt(10, 0, 40, 2), T::SIDE_STRADDLE, true},
        {"across the occluder", cam.BoxAt(0, 0, 20, 1), T::SIDE_STRADDLE, true},
    };
    for (bool clockwise : {false, true})
    {
        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        InsertOccluder<false>(tree, cam.Rectangle(-5, 5, -5, 5, 20, clockwise));
        // Four edge planes and the closing plane.
        EXPECT_EQ(tree.m_nodes.Count(), 9u);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << (clockwise ? ", clockwise" : ", counter-clockwise"));
            uint32_t straddle;
            EXPECT_EQ(Side(tree, c.box, straddle), c.side);
            EXPECT_EQ(tree.IsVisible(c.box), c.side != T::SIDE_HIDDEN);
            EXPECT_EQ(tree.IsVisibleCheckConvex(c.box), c.visibleAsConvex);
        }
    }
}

// Two cells of one surface, the second read out after the first: its edge
// along the first carries the inner flag, so it raises no plane there.
TEST(VisBeamTree, AdjacentCellsLeaveNoGap)
{
    const SCamera& cam = Camera();
    struct SCase
    {
        bool sharedEdgeInner;
        bool clockwise;
        bool seamVisible;
    };
    const SCase cases[] = {
        {true, false, false},
        {true, true, false},
        // Without the flag the second cell's plane along the seam, facing
        // the first plane there, opens a gap between the two shadows into
        // which the box walk falls.
        {false, false, true},
        {false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "inner " << c.sharedEdgeInner << ", clockwise " << c.clockwise);
        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        InsertOccluder<false>(tree, cam.Rectangle(-5, 0, -5, 5, 20, c.clockwise));
        // Edge 3 runs along the seam, from (0, 5) to (0, -5) or, wound the
        // other way, back.
        const uint16_t seam = c.sharedEdgeInner ? 8u : 0u;
        InsertOccluder<false>(tree, cam.Rectangle(0, 5, -5, 5, 20, c.clockwise, seam));

        EXPECT_EQ(tree.IsVisible(cam.BoxAt(0, 0, 40, 1)), c.seamVisible);
        // The gap has no width: the cut faces find nothing in it.
        EXPECT_FALSE(tree.IsVisibleCheckConvex(cam.BoxAt(0, 0, 40, 1)));
        // Either way the two shadows end at the surface's outline.
        EXPECT_FALSE(tree.IsVisible(cam.BoxAt(-5, 0, 40, 1)));
        EXPECT_TRUE(tree.IsVisible(cam.BoxAt(10, 0, 40, 1)));
    }
}

// Occluders arrive nearest first; later ones that add nothing.
TEST(VisBeamTree, OccluderInHiddenSpaceOrInsideANearerOnesBeamAddsNoNode)
{
    const SCamera& cam = Camera();
    struct SCase
    {
        const char* name;
        CVisConvex occluder;
    };
    const SCase cases[] = {
        {"in the first one's shadow", cam.Rectangle(-2, 2, -2, 2, 40, false)},
        // In front of the first one's plane but inside its beam: the closing
        // node (two leaf links) is not entered.
        {"inside the beam, before the first one", cam.Rectangle(-1, 1, -1, 1, 10, false)},
        {"outside the view", cam.Rectangle(100, 110, -5, 5, 20, true)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisBeamTree tree;
        tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
        InsertOccluder<false>(tree, cam.Rectangle(-5, 5, -5, 5, 20, false));
        const uint32_t count = tree.m_nodes.Count();
        InsertOccluder<false>(tree, c.occluder);
        EXPECT_EQ(tree.m_nodes.Count(), count);
    }
}

// The cascade tree's occluders cast shadows along the light; one seen edge-on
// makes no plane along the light and hides nothing.
TEST(VisBeamTree, CascadeOccluderShadowsAlongTheLight)
{
    const SCamera& cam = Camera();
    const Vec3 light = Vec3(0.3f, 1.0f, 0.2f).Normalized();
    const Vec3 centre = cam.Point(0, 0, 30);
    // Two directions across the light, and the light itself.
    const Vec3 u = Cross(light, Vec3::EX).Normalized();
    const Vec3 v = Cross(light, u);
    auto polygon = [&](const Vec3& a, const Vec3& b)
    {
        CVisConvex c;
        for (const Vec3& p : {centre - a - b, centre + a - b, centre + a + b, centre - a + b})
            c.Add(p, 0);
        return c;
    };
    auto box = [&](const Vec3& at) { return Box(at - Vec3::ONE, at + Vec3::ONE); };

    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_viewProj, Matrix::Identity(), light, 1.0f, 60.0f);
    const uint32_t frustumNodes = tree.m_nodes.Count();
    InsertOccluder<true>(tree, polygon(u * 6.0f, v * 6.0f));
    EXPECT_EQ(tree.m_nodes.Count(), frustumNodes + 5);
    EXPECT_FALSE(tree.IsVisible(box(centre - light * 10.0f)));
    EXPECT_TRUE(tree.IsVisible(box(centre + light * 10.0f)));
    EXPECT_TRUE(tree.IsVisible(box(centre - light * 10.0f + u * 12.0f)));

    CVisBeamTree edgeOn;
    edgeOn.InsertFrustum(cam.m_invViewProj, cam.m_viewProj, Matrix::Identity(), light, 1.0f, 60.0f);
    InsertOccluder<true>(edgeOn, polygon(u * 6.0f, light * 6.0f));
    // Only the two edges across the light and the closing plane.
    EXPECT_EQ(edgeOn.m_nodes.Count(), frustumNodes + 3);
    EXPECT_TRUE(edgeOn.IsVisible(box(centre - light * 10.0f)));
    EXPECT_TRUE(edgeOn.IsVisible(box(centre - light * 10.0f + v * 1.5f)));
}

TEST(VisBeamTree, CheckConvexIsFinerThanTheBoxWalk)
{
    // A camera rolled by 45 degrees: at depth 20 its view is a diamond with
    // its top corner at y = 28.3. The box above that corner is cut by the
    // top and left planes, yet no part of it is inside both.
    const SCamera cam(Vec3::ZERO, Vec3(0, 0, -1), Vec3(1, 1, 0).Normalized(), 1.0f, 1.0f);
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    const Box corner(Vec3(-2, 30, -20.5f), Vec3(2, 34, -19.5f));
    uint32_t straddle;
    EXPECT_EQ(Side(tree, corner, straddle), CVisBeamTree::SIDE_STRADDLE);
    EXPECT_TRUE(tree.IsVisible(corner));
    EXPECT_FALSE(tree.IsVisibleCheckConvex(corner));

    const Box inside(Vec3(-2, 24, -20.5f), Vec3(2, 28, -19.5f));
    EXPECT_TRUE(tree.IsVisibleCheckConvex(inside));
    // The eye inside the box: no face turns towards it.
    EXPECT_TRUE(tree.IsVisibleCheckConvex(Box(Vec3(-1, -1, -1), Vec3(1, 1, 1))));
}

// A hand-built front chain whose last plane hides the box: a path longer
// than the walk limit answers visible.
TEST(VisBeamTree, WalkDeeperThanItsLimitAnswersVisible)
{
    const Box box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    for (uint32_t length : {CVisBeamTree::MaxWalkDepth, CVisBeamTree::MaxWalkDepth + 1})
    {
        SCOPED_TRACE(length);
        CVisBeamTree tree;
        tree.m_eye = Vec3(0, 0, 50);
        for (uint32_t i = 0; i + 1 < length; ++i)
            tree.m_nodes[tree.GetNewNodeIndex(Vec4(0, 0, 1, 100))].m_front = i + 1;
        tree.GetNewNodeIndex(Vec4(0, 0, 1, -100));

        const bool beyondLimit = length > CVisBeamTree::MaxWalkDepth;
        uint32_t straddle;
        EXPECT_EQ(Side(tree, box, straddle), CVisBeamTree::SIDE_HIDDEN);
        EXPECT_EQ(tree.IsVisible(box), beyondLimit);
        EXPECT_EQ(tree.IsVisibleCheckConvex(box), beyondLimit);
    }
}

TEST(VisBeamTree, EmptyTreeHoldsNoVisibleSpace)
{
    CVisBeamTree tree;
    const Box box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    uint32_t straddle;
    EXPECT_EQ(Side(tree, box, straddle), CVisBeamTree::SIDE_HIDDEN);
    EXPECT_FALSE(tree.IsVisible(box));
    EXPECT_FALSE(tree.IsVisibleCheckConvex(box));
    InsertOccluder<false>(tree, Camera().Rectangle(-5, 5, -5, 5, 20, false));
    EXPECT_TRUE(tree.IsEmpty());

    // Cleared after use, the tree takes a new frustum from node 0.
    const SCamera& cam = Camera();
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    InsertOccluder<false>(tree, cam.Rectangle(-5, 5, -5, 5, 20, false));
    tree.Clear();
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    EXPECT_EQ(tree.m_nodes.Count(), 4u);
    EXPECT_TRUE(tree.IsVisible(cam.BoxAt(0, 0, 40, 2)));
}

// The camera's far quad under a tree with one occluder: the four edge planes
// cut it (the frustum's planes run along its edges), their front parts are
// visible, and the closing plane is not walked.
class VisBeamTreeDraw : public LineRenderFixture
{
protected:
    void TearDown() override
    {
        VVisShowBeamTree.ForceSet(0);
        LineRenderFixture::TearDown();
    }
};

TEST_F(VisBeamTreeDraw, EachLevelShowsMore)
{
    const SCamera& cam = Camera();
    CVisBeamTree tree;
    tree.InsertFrustum(cam.m_invViewProj, cam.m_eye);
    InsertOccluder<false>(tree, cam.Rectangle(-5, 5, -5, 5, 20, false));
    Vec3 corners[8];
    Frustum::GetFrustumVerts(corners, cam.m_invViewProj);
    CVisConvex farQuad;
    for (int i = 4; i < 8; ++i)
        farQuad.Add(corners[i], 0);

    struct SCase
    {
        int level;
        unsigned lines, fills, squares;
    };
    const SCase cases[] = {{0, 0, 0, 0}, {1, 4, 0, 0}, {3, 4, 4, 0}, {5, 4, 4, 1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        NewFrame();
        VVisShowBeamTree.ForceSet(c.level);
        tree.DrawBeamTree(farQuad);
        unsigned lines = 0, fills = 0, squares = 0;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            EXPECT_EQ(f.m_sortGroup, SG_Translucent1);
            const UtilVertex* v = Vertices(f);
            if (f.m_primType == PT_LINE_LIST)
            {
                // The cut of edge node 4 + k lies on its plane.
                ASSERT_EQ(f.m_count, 2u);
                const Vec4& plane = tree.m_nodes[4 + lines].m_plane;
                EXPECT_NEAR(plane.PlaneValue(v[0].m_pos), 0.0f, 0.05f);
                EXPECT_NEAR(plane.PlaneValue(v[1].m_pos), 0.0f, 0.05f);
                EXPECT_GT((v[1].m_pos - v[0].m_pos).Length(), 1.0f);
                EXPECT_EQ(v[0].m_color, 0xFF8888FFu);
                ++lines;
            }
            else if (v[0].m_color == 0x888888FFu)
            {
                // A visible part: in front of the edge plane cut last.
                ASSERT_EQ(f.m_count % 3, 0u);
                for (unsigned k = 0; k < f.m_count; ++k)
                    EXPECT_GT(tree.m_nodes[3 + lines].m_plane.PlaneValue(v[k].m_pos), -0.2f);
                ++fills;
            }
            else
            {
                EXPECT_EQ(v[0].m_color, 0x88FF88FFu);
                EXPECT_EQ(f.m_count, 6u);
                ++squares;
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(fills, c.fills);
        EXPECT_EQ(squares, c.squares);
    }
}
} // namespace

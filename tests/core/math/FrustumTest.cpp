/*
 * Checks the frustum's planes, box culling, corners and silhouette tables. The identity matrix
 * serves where the clip volume itself is the expected shape, and a view down −z with near 1 and
 * far 100 serves where depth matters. Planes are set from the matrix itself, while the corner
 * functions take its inverse. The silhouette tables are static, and the last test reads them
 * directly and fills them again.
 */
#include "core/math/Frustum.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
SIMDBox MakeBox(Vec3 min, Vec3 max) { return SIMDBox(Box(min, max)); }
} // namespace

// With the identity matrix the frustum is the clip volume itself:
// x, y in [−1, 1], z in [0, 1].
TEST(Frustum, CullClassifiesBoxesAgainstClipVolume)
{
    Frustum f;
    f.SetFromMatrixDXClip(Matrix::Identity());
    struct SCase
    {
        Vec3 min, max;
        int expected;
    };
    // 2 stands for wholly inside, 1 for crossing the boundary and 0 for outside. The fourth box
    // crosses the near plane yet lies beyond the top, so a straddled plane must not end the search
    // with 1.
    const SCase cases[] = {
        {{-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}, 2},
        {{0.5f, -0.5f, 0.2f}, {1.5f, 0.5f, 0.8f}, 1},   // straddles right
        {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1}, // straddles near
        {{-0.5f, 2.0f, -0.5f}, {0.5f, 3.0f, 0.5f}, 0},  // beyond top, straddling near first
        {{-0.5f, -0.5f, -2.0f}, {0.5f, 0.5f, -1.0f}, 0},
        {{-3, -3, -3}, {3, 3, 3}, 1}, // contains the whole frustum
    };
    for (const SCase& c : cases)
        EXPECT_EQ(f.Cull(MakeBox(c.min, c.max)), c.expected) << c.min.x << " " << c.min.y << " " << c.min.z;
}

TEST(Frustum, CullFollowsPerspectiveView)
{
    Frustum f;
    f.SetFromMatrixDXClip(LookDownNegativeZ(1.0f, 100.0f));
    EXPECT_EQ(f.Cull(MakeBox({-1, -1, -12}, {1, 1, -10})), 2);
    EXPECT_EQ(f.Cull(MakeBox({-1, -1, 2}, {1, 1, 4})), 0);      // behind the camera
    EXPECT_EQ(f.Cull(MakeBox({-1, -1, -150}, {1, 1, -90})), 1); // across the far plane
    // The view reaches as far sideways as its depth, so at depth 10 to 12 a box that starts at x =
    // 20 is outside.
    EXPECT_EQ(f.Cull(MakeBox({20, -1, -12}, {22, 1, -10})), 0); // off to the right
}

TEST(Frustum, PlanesAreColumnCombinations)
{
    Frustum dx;
    dx.SetFromMatrixDXClip(Matrix::Identity());
    // These planes face outward: the inside point (0, 0, 0.5) gives −0.5 on both the near and the
    // far plane. SetFromMatrix below has the opposite signs, and its near plane lies at z = −1
    // instead of 0.
    EXPECT_EQ(dx.Plane(Frustum::PLANE_NEAR), Vec4(0, 0, -1, 0));
    EXPECT_EQ(dx.Plane(Frustum::PLANE_FAR), Vec4(0, 0, 1, -1));
    EXPECT_EQ(dx.Plane(Frustum::PLANE_LEFT), Vec4(-1, 0, 0, -1));
    EXPECT_EQ(dx.Plane(Frustum::PLANE_TOP), Vec4(0, 1, 0, -1));

    // Inward planes in the order far, right, left, top, bottom, near.
    Frustum gl;
    gl.SetFromMatrix(Matrix::Identity());
    const Vec4 expected[6] = {{0, 0, -1, 1}, {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gl.Plane(i), expected[i]) << "plane " << i;
}

TEST(Frustum, VertsOfIdentityAreClipCorners)
{
    Vec3 out[8];
    // The identity is its own inverse. Corners 0 to 3 go round the near face and 4 to 7 go round
    // the far face in the same order, so corners i and i + 4 share an edge.
    Frustum::GetFrustumVerts(out, Matrix::Identity());
    const Vec3 expected[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                              {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << "corner " << i;
}

TEST(Frustum, CustomNearFarMovesCornersAlongViewButNotPastFar)
{
    Matrix inv;
    Math::MatInverseFull(&inv, LookDownNegativeZ(1.0f, 100.0f));

    Vec3 verts[8];
    Frustum::GetFrustumVerts(verts, inv);
    EXPECT_TRUE(VecNear(verts[0], Vec3(-1, -1, -1), 1e-4f));
    EXPECT_TRUE(VecNear(verts[6], Vec3(100, 100, -100), 1e-2f));

    Vec3 out[8];
    // Both distances count in depth from the near plane: corner 0 starts at depth 1, so 2 takes it
    // to depth 3, and 50 takes corner 6 to depth 51. The 500 used further down would pass the far
    // plane, so that corner stays at depth 100.
    Frustum::GetFrustumVertsCustomNearFar(out, inv, 2.0f, 50.0f);
    EXPECT_TRUE(VecNear(out[0], Vec3(-3, -3, -3), 1e-3f));
    EXPECT_TRUE(VecNear(out[2], Vec3(3, 3, -3), 1e-3f));
    EXPECT_TRUE(VecNear(out[6], Vec3(51, 51, -51), 1e-2f));

    Frustum::GetFrustumVertsCustomNearFar(out, inv, 2.0f, 500.0f);
    EXPECT_TRUE(VecNear(out[6], verts[6], 1e-3f));
}

TEST(Frustum, VoronoiLoopsOfSingleAndAdjacentPlanes)
{
    uint32_t out[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(Frustum::ComputeFrustumEgdeDataForVoronoi(1, out), 4u);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{3, 2, 1, 0}));

    // Mask 5 joins the near face of mask 1 with the face of corners 0, 3, 4 and 7. Their shared
    // edge between 3 and 0 is inside the outline, so two loops of 4 become one of 6.
    ASSERT_EQ(Frustum::ComputeFrustumEgdeDataForVoronoi(5, out), 6u);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 6), (std::vector<uint32_t>{3, 2, 1, 0, 4, 7}));

    uint32_t untouched[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Frustum::ComputeFrustumEgdeDataForVoronoi(3, untouched), 0u); // near and far
    EXPECT_EQ(Frustum::ComputeFrustumEgdeDataForVoronoi(0, untouched), 0u);
    EXPECT_EQ(untouched[0], 9u);
}

// The whole table, as an independent model of the edge walk produces it.
TEST(Frustum, SilhouetteTablesAreFilledBeforeEntry)
{
    // Each offset is the previous offset plus the previous count, so a mask with count 0 takes no
    // room. Mask 5 has offset 12 and count 6, which selects 3, 2, 1, 0, 4, 7, the loop tested
    // above.
    const int32_t offsets[64] = {0,   0,   4,   8,   8,   12,  18,  24,  24,  28,  34,  40,  40,  40,  40,  40,
                                 40,  44,  50,  56,  56,  62,  68,  74,  80,  86,  92,  98,  104, 104, 110, 116,
                                 120, 124, 130, 136, 136, 142, 148, 154, 160, 166, 172, 178, 184, 184, 190, 196,
                                 200, 200, 200, 200, 200, 200, 206, 212, 216, 216, 222, 228, 232, 232, 236, 240};
    const int32_t counts[64] = {0, 4, 4, 0, 4, 6, 6, 0, 4, 6, 6, 0, 0, 0, 0, 0, 4, 6, 6, 0, 6, 6,
                                6, 6, 6, 6, 6, 6, 0, 6, 6, 4, 4, 6, 6, 0, 6, 6, 6, 6, 6, 6, 6, 6,
                                0, 6, 6, 4, 0, 0, 0, 0, 0, 6, 6, 4, 0, 6, 6, 4, 0, 4, 4, 0};
    const uint32_t indices[240] = {
        3, 2, 1, 0, 6, 7, 4, 5, 3, 0, 4, 7, 3, 2, 1, 0, 4, 7, 3, 0, 4, 5, 6, 7, 1, 2, 6, 5, 3, 2, 6, 5, 1, 0, 1,
        2, 6, 7, 4, 5, 0, 1, 5, 4, 3, 2, 1, 5, 4, 0, 0, 1, 5, 6, 7, 4, 0, 1, 5, 4, 7, 3, 3, 2, 1, 5, 4, 7, 0, 1,
        5, 6, 7, 3, 3, 2, 1, 5, 6, 7, 1, 2, 6, 5, 4, 0, 3, 2, 6, 5, 4, 0, 1, 2, 6, 7, 4, 0, 3, 2, 6, 7, 4, 0, 3,
        2, 6, 5, 4, 7, 1, 2, 6, 7, 3, 0, 3, 2, 6, 7, 2, 3, 7, 6, 2, 1, 0, 3, 7, 6, 2, 3, 7, 4, 5, 6, 2, 3, 0, 4,
        7, 6, 2, 1, 0, 4, 7, 6, 2, 3, 0, 4, 5, 6, 2, 1, 0, 4, 5, 6, 2, 3, 7, 6, 5, 1, 1, 0, 3, 7, 6, 5, 2, 3, 7,
        4, 5, 1, 1, 0, 3, 7, 4, 5, 1, 0, 4, 7, 6, 5, 2, 3, 0, 4, 5, 1, 1, 0, 4, 5, 2, 1, 5, 4, 7, 6, 2, 3, 0, 1,
        5, 6, 2, 1, 5, 6, 0, 3, 7, 6, 5, 4, 2, 3, 7, 4, 0, 1, 0, 3, 7, 4, 7, 6, 5, 4, 2, 3, 0, 1};

    EXPECT_TRUE(Frustum::m_frustumEdgeDataInitialized);
    // The first round reads the tables as found, the second after a refill, which must write over
    // the old entries and not add to them.
    for (int round = 0; round < 2; ++round)
    {
        for (int mask = 0; mask < 64; ++mask)
        {
            EXPECT_EQ(Frustum::m_frustumPlaneBitsToEgdeOffset[mask], offsets[mask]) << "mask " << mask;
            EXPECT_EQ(Frustum::m_frustumPlaneBitsToEgdeNum[mask], counts[mask]) << "mask " << mask;
        }
        for (int i = 0; i < 240; ++i)
            EXPECT_EQ(Frustum::m_frustumEdgesVertexIndex[i], indices[i]) << "index " << i;
        // A refill gives the same tables.
        EXPECT_TRUE(Frustum::ComputeFrustumEgdeData());
    }
}

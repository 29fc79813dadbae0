// The sorts of the sort lists without a device: the sortable distance key,
// the keys of the four sort modes and the orders they give, the groups
// PrepareFragments sorts (and r_sort 0 keeping fill order), the range sort
// by base vertex, the cascade cull bits of the shadow casters and the
// depth-stencil patch of a weapon drawn behind the scene.
//
// Each test works on a renderer of its own; fragments are written into its
// read list and filed into its sort lists directly, in fragment-list order
// as the culling step files them.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// A namespace of its own: the unity build puts several test files in one
// source.
namespace SortTest
{
namespace
{
class RenderSort : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_render = std::make_unique<CRender>();
    }
    void TearDown() override
    {
        m_render.reset();
        GResourceRender.Install(GRender);
        CGlobalStateTest::TearDown();
    }

    CRender& R() { return *m_render; }

    // A fragment in fragment list listIndex of the read list, filed into
    // group g; its box is a unit cube centred at centre.
    SFragmentObject& Add(ESortGroup g, const Vec3& centre, unsigned listIndex = 0)
    {
        CFragmentListMT& list = R().GetReadList().m_fragmentLists[listIndex];
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_sortGroup = g;
        fragment.m_bounds = Box(centre - Vec3(0.5f, 0.5f, 0.5f), centre + Vec3(0.5f, 0.5f, 0.5f));
        R().m_sortLists[g].PushBack(SFragmentId::Make(listIndex, list.m_fragments.Count() - 1));
        return fragment;
    }
    SFragmentObject& At(ESortGroup g, unsigned i)
    {
        const SFragmentId id = R().m_sortLists[g][i];
        return R().GetReadList().m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
    }
    // The group's fragments in list order, named by their base vertex.
    std::vector<uint32_t> Order(ESortGroup g)
    {
        std::vector<uint32_t> out;
        for (unsigned i = 0; i < R().m_sortLists[g].Count(); ++i)
            out.push_back(At(g, i).m_baseVertex);
        return out;
    }

    std::unique_ptr<CRender> m_render;
};

uint32_t Key(float d) { return CRender::SortableDistanceKey(d); }
} // namespace

// Unsigned order of the keys is the numeric order of the floats, across the
// sign; positive values carry the top bit, negative ones are inverted.
TEST(RenderSortKey, SortableDistanceKeyFollowsFloatOrderAcrossTheSign)
{
    const float ascending[] = {-3.0e38f, -1.0e6f, -2.0f, -1.0f, -1.0e-30f, -0.0f,  0.0f,
                               1.0e-30f, 0.5f,    1.0f,  2.0f,  1.0e6f,    3.0e38f};
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(Key(ascending[i - 1]), Key(ascending[i])) << ascending[i - 1] << " < " << ascending[i];
    EXPECT_EQ(Key(1.0f), 0xBF800000u);
    EXPECT_EQ(Key(-1.0f), 0x407FFFFFu);
    EXPECT_EQ(Key(0.0f), 0x80000000u);
}

// Distance along the axis from the box centre, plus the axis' w and the
// fragment's bias; a bias that makes d negative still sorts by value. The
// high key is 0.
TEST_F(RenderSort, SortByDistanceOrdersByCentreAlongTheAxisWithBias)
{
    const Vec4 axis(0.0f, 0.0f, 1.0f, 2.0f);
    struct SCase
    {
        float z, bias;
    };
    const SCase cases[] = {{5.0f, 0.0f}, {-1.0f, 0.0f}, {3.0f, -20.0f}, {0.0f, 0.5f}, {-4.0f, 0.0f}};
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        SFragmentObject& f = Add(SG_Translucent1, {7.0f, -3.0f, cases[i].z});
        f.m_sortBias = cases[i].bias;
        f.m_baseVertex = i;
        f.m_sortKey2 = 0xDEAD;
    }
    R().SortByDistance(SG_Translucent1, axis);
    // d = z + 2 + bias: 7, 1, -15, 2.5, -2
    EXPECT_EQ(Order(SG_Translucent1), (std::vector<uint32_t>{2, 4, 1, 3, 0}));
    EXPECT_EQ(At(SG_Translucent1, 0).m_sortKey, Key(-15.0f));
    EXPECT_EQ(At(SG_Translucent1, 4).m_sortKey, Key(7.0f));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(At(SG_Translucent1, i).m_sortKey2, 0u);
}

// The distance-and-material key: the top ten bits of the distance key, then
// instance stream, constant buffer and shader; geometry takes no part.
TEST_F(RenderSort, SortByDistanceAndMaterialBucketsDistanceThenOrdersByMaterial)
{
    struct SCase
    {
        float z;
        uint16_t instance, constantBuffer, shader, geometry;
    };
    const SCase cases[] = {
        {100.0f, 0, 0, 9, 1}, // far bucket, first by material: still after every near one
        {1.0f, 0, 3, 2, 7},   // near bucket (1.0 .. 1.1 share it)
        {1.1f, 0, 1, 5, 1},   // same bucket, smaller constant buffer: before the one above
        {1.05f, 2, 0, 1, 1},  // same bucket, an instance stream: after both
        {1.02f, 0, 1, 5, 0},  // as two, geometry differs: equal key
        {-50.0f, 0, 0, 9, 1}, // negative distance: the nearest bucket
    };
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        SFragmentObject& f = Add(SG_GBuffer1, {0.0f, 0.0f, cases[i].z}, i % 3);
        f.m_instanceGeometry = cases[i].instance;
        f.m_constantBuffer = cases[i].constantBuffer;
        f.m_shader = cases[i].shader;
        f.m_geometry = cases[i].geometry;
        f.m_baseVertex = i;
    }
    R().SortByDistanceAndMaterial(SG_GBuffer1, Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    const std::vector<uint32_t> order = Order(SG_GBuffer1);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], 5u);
    EXPECT_TRUE((order[1] == 2 && order[2] == 4) || (order[1] == 4 && order[2] == 2)) << "equal keys adjacent";
    EXPECT_EQ(order[3], 1u);
    EXPECT_EQ(order[4], 3u);
    EXPECT_EQ(order[5], 0u);
    for (unsigned i = 0; i < 6; ++i)
    {
        const SFragmentObject& f = At(SG_GBuffer1, i);
        const float z = f.m_bounds.Center().z;
        EXPECT_EQ(f.m_sortKey2, ((Key(z) >> 6) & 0x03FF0000u) | f.m_instanceGeometry);
        EXPECT_EQ(f.m_sortKey, uint32_t(f.m_constantBuffer) << 16 | f.m_shader);
    }
}

// The material key orders by instance stream, constant buffer, shader and
// geometry, in that precedence, whatever the distance.
TEST_F(RenderSort, SortByMaterialOrdersByInstanceConstantBufferShaderGeometry)
{
    struct SCase
    {
        uint16_t instance, constantBuffer, shader, geometry;
    };
    const SCase cases[] = {
        {1, 0, 0, 0}, // 5th: the instance stream outweighs everything
        {0, 2, 0, 0}, // 4th
        {0, 1, 9, 0}, // 3rd
        {0, 1, 3, 8}, // 2nd
        {0, 1, 3, 4}, // 1st
        {0, 0, 65535, 65535},
    };
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        SFragmentObject& f = Add(SG_Mirror3, {float(i), 0.0f, 0.0f});
        f.m_instanceGeometry = cases[i].instance;
        f.m_constantBuffer = cases[i].constantBuffer;
        f.m_shader = cases[i].shader;
        f.m_geometry = cases[i].geometry;
        f.m_baseVertex = i;
    }
    R().SortByMaterial(SG_Mirror3);
    EXPECT_EQ(Order(SG_Mirror3), (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
    const SFragmentObject& f = At(SG_Mirror3, 3);
    EXPECT_EQ(f.m_sortKey2, 1u);
    EXPECT_EQ(f.m_sortKey, (9u << 16) | 0u);
    EXPECT_EQ(At(SG_Mirror3, 5).m_sortKey2, 1u << 16);
}

// The writer's 64-bit keys are kept, the high half outweighing the low.
TEST_F(RenderSort, SortBySortIdKeepsTheWritersKeys)
{
    const uint32_t keys[][2] = {{1, 0}, {0, 0xFFFFFFFF}, {0, 5}, {2, 0}, {0, 0}};
    for (uint32_t i = 0; i < std::size(keys); ++i)
    {
        SFragmentObject& f = Add(SG_GBufferDecals, {0.0f, 0.0f, float(i)}, i % 2);
        f.m_sortKey2 = keys[i][0];
        f.m_sortKey = keys[i][1];
        f.m_baseVertex = i;
    }
    R().SortBySortId(SG_GBufferDecals);
    EXPECT_EQ(Order(SG_GBufferDecals), (std::vector<uint32_t>{4, 2, 1, 0, 3}));
    EXPECT_EQ(At(SG_GBufferDecals, 1).m_sortKey, 5u);
}

// PrepareFragments sorts each group of its table along its axis: the camera
// looks down -Z of its inverse view (row 2 = +Z), the mirror down -X here.
// Groups outside the table keep their fill order.
TEST_F(RenderSort, PrepareFragmentsSortsTheTableGroupsAlongTheirAxes)
{
    CFrameState& state = R().m_frameState;
    state.m_views[ERV_Camera].m_invView = Matrix::Identity();
    Matrix mirror = Matrix::Identity();
    mirror.SetRow(2, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    state.m_views[ERV_Mirror].m_invView = mirror;
    VSort.ForceSet(1);

    const float positions[] = {-10.0f, 30.0f, 1.0f, -400.0f};
    struct SCase
    {
        ESortGroup group;
        std::vector<uint32_t> order; // by base vertex
    };
    // Ascending +Z: -400, -10, 1, 30. Descending (near to far along -Z):
    // 30, 1, -10, -400 by bucket.
    const SCase cases[] = {
        {SG_Translucent1, {3, 0, 2, 1}},      {SG_Outlines, {3, 0, 2, 1}}, {SG_GBuffer1, {1, 2, 0, 3}},
        {SG_GBufferWeapon2, {1, 2, 0, 3}},    {SG_Mirror1, {1, 2, 0, 3}},  {SG_TranslucentFillOrder, {0, 1, 2, 3}},
        {SG_GBufferFillOrder1, {0, 1, 2, 3}},
    };
    for (const SCase& c : cases)
        for (uint32_t i = 0; i < 4; ++i)
        {
            const Vec3 at = c.group == SG_Mirror1 ? Vec3(positions[i], 0.0f, 0.0f) : Vec3(0.0f, 0.0f, positions[i]);
            Add(c.group, at).m_baseVertex = i;
        }
    R().PrepareFragments();
    for (const SCase& c : cases)
        EXPECT_EQ(Order(c.group), c.order) << "group " << c.group;
}

// With r_sort 0 every group keeps its fill order and its keys.
TEST_F(RenderSort, SortOffKeepsFillOrderAndKeys)
{
    R().m_frameState.m_views[ERV_Camera].m_invView = Matrix::Identity();
    VSort.ForceSet(0);
    for (ESortGroup g : {SG_Translucent1, SG_GBuffer1, SG_Mirror3, SG_GBufferDecals})
        for (uint32_t i = 0; i < 4; ++i)
        {
            SFragmentObject& f = Add(g, {0.0f, 0.0f, float(3 - i) * 7.0f});
            f.m_shader = static_cast<uint16_t>(9 - i);
            f.m_sortKey = 100 - i;
            f.m_sortKey2 = 0;
            f.m_baseVertex = i;
        }
    R().PrepareFragments();
    for (ESortGroup g : {SG_Translucent1, SG_GBuffer1, SG_Mirror3, SG_GBufferDecals})
    {
        EXPECT_EQ(Order(g), (std::vector<uint32_t>{0, 1, 2, 3})) << g;
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(At(g, i).m_sortKey, 100 - i);
    }
}

// Only the entries of the range are sorted, by base vertex; the range is cut
// at the end of the list; an empty range does nothing.
TEST_F(RenderSort, SortByBaseVertexIndexSortsOnlyItsRange)
{
    const uint32_t baseVertices[] = {50, 40, 30, 20, 10, 0};
    for (uint32_t v : baseVertices)
        Add(SG_VuriviruText, {0.0f, 0.0f, 0.0f}).m_baseVertex = v;
    struct SCase
    {
        unsigned first, n;
        std::vector<uint32_t> order;
    };
    const SCase cases[] = {
        {1, 3, {50, 20, 30, 40, 10, 0}},
        {2, 0, {50, 40, 30, 20, 10, 0}},
        {4, 9, {50, 40, 30, 20, 0, 10}},
        {7, 2, {50, 40, 30, 20, 10, 0}},
    };
    for (const SCase& c : cases)
    {
        for (uint32_t i = 0; i < 6; ++i)
            At(SG_VuriviruText, i).m_baseVertex = baseVertices[i];
        R().SortByBaseVertexIndex(SG_VuriviruText, c.first, c.n);
        EXPECT_EQ(Order(SG_VuriviruText), c.order) << c.first << "+" << c.n;
    }
}

// Three nested orthographic cascades of half-widths 10, 20 and 40 around the
// origin (depth 0..100): a caster gets the bit of every cascade it touches,
// none past the first that holds it whole, and the far cascade's bit only
// when its projected area passes (r_shadows_caster_cull_size / (shadow map
// width / 2))^2.
TEST_F(RenderSort, ShadowMapFragmentCullingFollowsTheCascadesAndTheSizeThreshold)
{
    Matrix cascades[3];
    const float halfWidths[3] = {10.0f, 20.0f, 40.0f};
    for (int c = 0; c < 3; ++c)
    {
        cascades[c] = Matrix::Identity();
        cascades[c](0, 0) = 1.0f / halfWidths[c];
        cascades[c](1, 1) = 1.0f / halfWidths[c];
        cascades[c](2, 2) = 1.0f / 100.0f;
    }
    R().m_renderTargets[RT_ShadowMap].CreateBackBuffer(2048, 2048);
    struct SCase
    {
        float x0, x1; // y 0..2, z 10..12
        float cullSize;
        uint32_t bits;
    };
    // The 2-wide box in cascade 2 spans 2 / 80 of the projection: area
    // 6.25e-4 against (20 / 1024)^2 = 3.8e-4 and (40 / 1024)^2 = 1.5e-3.
    const SCase cases[] = {
        {1.0f, 3.0f, 0.0f, 1},    // inside cascade 0: only bit 0
        {9.0f, 11.0f, 0.0f, 3},   // across cascade 0's edge, inside 1
        {15.0f, 17.0f, 0.0f, 2},  // only in cascade 1 and wholly
        {19.0f, 21.0f, 0.0f, 6},  // across cascade 1's edge, inside 2
        {30.0f, 32.0f, 0.0f, 4},  // only in cascade 2
        {30.0f, 32.0f, 20.0f, 4}, // large enough
        {30.0f, 32.0f, 40.0f, 0}, // too small for the far cascade
        {19.0f, 21.0f, 40.0f, 2}, // too small there, kept in cascade 1
        {50.0f, 52.0f, 0.0f, 0},  // outside every cascade
    };
    for (const SCase& c : cases)
    {
        SFragmentObject& f = Add(SG_ShadowCasters, {0.0f, 0.0f, 0.0f});
        f.m_bounds = Box({c.x0, 0.0f, 10.0f}, {c.x1, 2.0f, 12.0f});
        f.m_cullMask = 0xFF;
    }
    for (float size : {0.0f, 20.0f, 40.0f})
    {
        VShadowsCasterCullSize.ForceSet(size);
        R().ShadowMapFragmentCulling(cascades);
        for (unsigned i = 0; i < std::size(cases); ++i)
        {
            if (cases[i].cullSize != size)
                continue;
            EXPECT_EQ(At(SG_ShadowCasters, i).m_cullMask, cases[i].bits)
                << "x " << cases[i].x0 << ".." << cases[i].x1 << " size " << size;
        }
    }
}

// The weapon drawn behind the scene: states 18, 14 and 13 of the group become
// 17, 10 and 9; other states and other groups stay.
TEST_F(RenderSort, PatchForWeaponInBackRewritesThreeDepthStencilStates)
{
    const uint8_t before[] = {18, 14, 13, 0, 17, 10, 9, 12, 26};
    const uint8_t after[] = {17, 10, 9, 0, 17, 10, 9, 12, 26};
    for (uint8_t state : before)
    {
        Add(SG_GBufferWeapon1, {0.0f, 0.0f, 0.0f}).m_depthStencilState = state;
        Add(SG_GBuffer1, {0.0f, 0.0f, 0.0f}).m_depthStencilState = state;
    }
    R().PatchForWeaponInBack(SG_GBufferWeapon1);
    for (unsigned i = 0; i < std::size(before); ++i)
    {
        EXPECT_EQ(At(SG_GBufferWeapon1, i).m_depthStencilState, after[i]) << int(before[i]);
        EXPECT_EQ(At(SG_GBuffer1, i).m_depthStencilState, before[i]);
    }
}
} // namespace SortTest

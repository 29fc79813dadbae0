// The line renderer's batch protocol without a device: the variants it
// requests, the fragments Lock writes into list 0 for each sort group, the
// constants, the full stream, LockFragment, the scissor and the alpha scale.
#include "tests/support/RenderInternals.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace
{
// The helpers used here but not defined in the class (NewFrame, Fragment, FragmentCount,
// ShaderPath, Constant, Vertices, Capacity) come from the fixture. The tests work on the global
// GLineRender and GRender, so state such as the scissor, the merge switch or the alpha scale
// outlives the call that sets it. Tests that read Fragment(0) after an earlier batch call NewFrame
// first, which empties both the fragment list and the stream.
class LineRenderCore : public LineRenderFixture
{
protected:
    // One batch of n vertices, written and closed; false when refused.
    bool Batch(unsigned n, ESortGroup group, EBlendState blend = BS_ALPHA_RGB, float softness = 0.0f,
               const Matrix* objectToWorld = nullptr, const Box* clipBox = nullptr,
               const CTextureRes* texture = nullptr)
    {
        // Lock takes the primitive type and texture before the transform, so the order differs
        // from Batch's own parameters. The defaults give no texture and no transform, which select
        // the VERTEX_COLOR and WORLD_SPACE variants.
        UtilVertex* v = GLineRender.Lock(n, group, PT_LINE_LIST, texture, objectToWorld, blend, softness, clipBox);
        // A refused Lock leaves the stream unlocked, so returning without Unlock is correct here.
        if (!v)
            return false;
        // Each vertex carries its own index in x and in the low colour bits under a full alpha, so
        // a test can tell which vertex it reads back: the tenth one of a batch has colour
        // 0xFF000009.
        for (unsigned i = 0; i < n; ++i)
            v[i] = UtilVertex{Vec3(float(i), 0.0f, 0.0f), 0xFF000000u | i, Vec2(0.0f, 0.0f)};
        GLineRender.Unlock();
        return true;
    }
};

// The two getters are checked against the shader paths, whose defines appear in a fixed order. All
// ids then go into one set, where a variant sharing another's shader would make the set smaller
// than expected.
TEST_F(LineRenderCore, InitRequestsEveryVariantByItsDefinesEachWithItsOwnShader)
{
    std::set<uint16_t> ids;
    struct SOpaque
    {
        bool worldSpace, textured, full;
        const char* path;
    };
    // All eight combinations of the three flags are listed. ONLY_NORMALS is present exactly when
    // full is false, and WORLD_SPACE comes before the colour define.
    const SOpaque opaque[] = {
        {false, false, false, "lineOpaque//VERTEX_COLOR//ONLY_NORMALS"},
        {false, false, true, "lineOpaque//VERTEX_COLOR"},
        {false, true, false, "lineOpaque//TEXTURE_COLOR//ONLY_NORMALS"},
        {false, true, true, "lineOpaque//TEXTURE_COLOR"},
        {true, false, false, "lineOpaque//WORLD_SPACE//VERTEX_COLOR//ONLY_NORMALS"},
        {true, false, true, "lineOpaque//WORLD_SPACE//VERTEX_COLOR"},
        {true, true, false, "lineOpaque//WORLD_SPACE//TEXTURE_COLOR//ONLY_NORMALS"},
        {true, true, true, "lineOpaque//WORLD_SPACE//TEXTURE_COLOR"},
    };
    for (const SOpaque& c : opaque)
    {
        const uint16_t id = GLineRender.GetOpaqueShaderRes(c.worldSpace, c.textured, c.full);
        EXPECT_EQ(ShaderPath(id), c.path);
        ids.insert(id);
    }
    struct STranslucent
    {
        bool worldSpace, textured, hdr;
        EBlendState blend;
        float softness;
        const char* path;
    };
    // softness 0.0001 is not soft; above it, blend 7 is "SOFT" and any other
    // blend "SOFT" + "BLEND_MODE_ADD".
    const STranslucent translucent[] = {
        {false, false, false, BS_ALPHA, 0.0001f, "lineTranslucent//VERTEX_COLOR"},
        {false, false, false, BS_ALPHA, 0.00011f, "lineTranslucent//VERTEX_COLOR//SOFT"},
        {false, false, false, BS_ALPHA_RGB, 0.00011f, "lineTranslucent//VERTEX_COLOR//SOFT//BLEND_MODE_ADD"},
        {false, false, false, BS_ADD, 2.0f, "lineTranslucent//VERTEX_COLOR//SOFT//BLEND_MODE_ADD"},
        {false, true, true, BS_ALPHA, 0.0f, "lineTranslucent//TEXTURE_COLOR//HDR"},
        {true, false, true, BS_ALPHA, 1.0f, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR//HDR//SOFT"},
        {true, true, false, BS_ADD, 1.0f, "lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//SOFT//BLEND_MODE_ADD"},
        {true, true, true, BS_ALPHA, 0.0f, "lineTranslucent//WORLD_SPACE//TEXTURE_COLOR//HDR"},
    };
    for (const STranslucent& c : translucent)
    {
        const uint16_t id = GLineRender.GetTranslucentShaderRes(c.worldSpace, c.textured, c.hdr, c.blend, c.softness);
        EXPECT_EQ(ShaderPath(id), c.path) << c.softness;
    }
    // The table above covers only part of the translucent variants, so their ids are collected
    // from the renderer's own array, which also proves that no slot was left null.
    for (const CShaderRes* shader : GLineRender.m_translucentShaders)
    {
        ASSERT_NE(shader, nullptr);
        ids.insert(shader->GetRenderObjectIndex());
    }
    ASSERT_NE(GLineRender.m_hudGammaShader, nullptr);
    EXPECT_EQ(ShaderPath(GLineRender.m_hudGammaShader->GetRenderObjectIndex()), "hudGamma");
    ids.insert(GLineRender.m_hudGammaShader->GetRenderObjectIndex());
    // 8 opaque, 24 translucent and 1 hudGamma make 33. The 24 are two choices each for world
    // space, texture and HDR, times three for softness: not soft, soft, and soft with
    // BLEND_MODE_ADD.
    EXPECT_EQ(ids.size(), 33u) << "every variant is a shader of its own";
    // Id 0 must not belong to a variant; a fragment without a texture likewise holds 0 in its
    // texture slot.
    EXPECT_EQ(ids.count(0), 0u);

    const CGeometryObject* stream = GLineRender.GetGeometry();
    EXPECT_EQ(stream->m_name, String("line render"));
    EXPECT_EQ(stream->m_format, VF_UTIL);
    EXPECT_EQ(stream->m_stride, sizeof(UtilVertex));
    EXPECT_EQ(stream->m_capacityBytes, Capacity * sizeof(UtilVertex));
    // The starting state must leave batches unchanged: a scale of 1 keeps alpha as it is, and with
    // the scissor off fragments take the plain rasterizer state.
    EXPECT_EQ(GLineRender.m_alphaScale, 1.0f);
    EXPECT_FALSE(GLineRender.m_scissorEnabled);
}

// Each sort group picks its variant and states; the blend argument is kept
// except in the opaque groups.
TEST_F(LineRenderCore, TheSortGroupPicksTheVariantAndStates)
{
    struct SCase
    {
        ESortGroup group;
        const char* shader;
        uint8_t blend;
        uint8_t depthStencil;
    };
    // Every row passes BS_ALPHA, so the first one shows the opaque group overriding it with
    // BS_OPAQUE_RGB. Of the translucent groups listed, only SG_Translucent1 takes the HDR variant,
    // and SG_HUD5 replaces the line shader with hudGamma.
    const SCase cases[] = {
        {SG_ComposeDecalsSorted1, "lineOpaque//WORLD_SPACE//VERTEX_COLOR", BS_OPAQUE_RGB, DSS_26},
        {SG_Overlay1, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_0},
        {SG_Overlay2, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_4},
        {SG_HUD3, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_3},
        {SG_Console, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_3},
        {SG_HUD5, "hudGamma", BS_ALPHA, DSS_0},
        {SG_Translucent1, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR//HDR", BS_ALPHA, DSS_34},
        {SG_HUD1, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_34},
        {SG_HUD4, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_34},
        {SG_Translucent2, "lineTranslucent//WORLD_SPACE//VERTEX_COLOR", BS_ALPHA, DSS_34},
    };
    for (const SCase& c : cases)
    {
        // A fresh frame per case puts the batch at Fragment(0) and at vertex 0, which the checks
        // below rely on.
        NewFrame();
        ASSERT_TRUE(Batch(4, c.group, BS_ALPHA)) << c.group;
        // One fragment is expected for the opaque SG_ComposeDecalsSorted1 too: being opaque is not
        // enough to get a normal copy.
        ASSERT_EQ(FragmentCount(), 1u) << c.group;
        const SFragmentObject& f = Fragment(0);
        EXPECT_EQ(f.m_sortGroup, c.group);
        EXPECT_EQ(ShaderPath(f.m_shader), c.shader) << c.group;
        EXPECT_EQ(f.m_blendState, c.blend) << c.group;
        EXPECT_EQ(f.m_depthStencilState, c.depthStencil) << c.group;
        EXPECT_EQ(f.m_primType, PT_LINE_LIST);
        EXPECT_EQ(f.m_count, 4u);
        EXPECT_EQ(f.m_baseVertex, 0u);
        EXPECT_EQ(f.m_geometry, GLineRender.m_streamId);
        EXPECT_EQ(f.m_rasterizerState, RS_SOLID_CULL_NONE);
        EXPECT_EQ(f.m_flags, 0u) << "no clip box";
        EXPECT_EQ(f.m_textures[0], 0);
    }
}

// One Lock in SG_ComposeMaterial appends two fragments, the main one first and the copy right
// after it. Both draw the vertices the caller writes once, so the copy costs a fragment and a
// constant block but no room in the stream.
TEST_F(LineRenderCore, AnOpaqueBatchInGroup17AddsItsNormalCopyInGroup8OverTheSameVertices)
{
    const Matrix m = Matrix::Translation(Vec3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(Batch(3, SG_ComposeMaterial, BS_ADD, 0.0f, &m));
    // A further batch in another group shows where the stream continues after the pair.
    ASSERT_TRUE(Batch(2, SG_HUD3));
    ASSERT_EQ(FragmentCount(), 3u);
    const SFragmentObject& main = Fragment(0);
    const SFragmentObject& copy = Fragment(1);
    EXPECT_EQ(main.m_sortGroup, SG_ComposeMaterial);
    EXPECT_EQ(ShaderPath(main.m_shader), "lineOpaque//VERTEX_COLOR");
    EXPECT_EQ(main.m_blendState, BS_OPAQUE_RGB) << "the blend argument is ignored";
    EXPECT_EQ(main.m_depthStencilState, DSS_24);
    EXPECT_EQ(copy.m_sortGroup, SG_GBuffer2);
    EXPECT_EQ(ShaderPath(copy.m_shader), "lineOpaque//VERTEX_COLOR//ONLY_NORMALS");
    EXPECT_EQ(copy.m_blendState, BS_OPAQUE);
    EXPECT_EQ(copy.m_depthStencilState, DSS_10);
    EXPECT_EQ(copy.m_baseVertex, main.m_baseVertex);
    EXPECT_EQ(copy.m_count, 3u);
    EXPECT_NE(copy.m_constBlock, main.m_constBlock) << "each has its own block";
    // Both variants are object-space ones, so each block needs the transform for the two draws to
    // land on the same positions. The translation (1, 2, 3) ends up as the last element of each
    // row.
    for (const SFragmentObject* f : {&main, &copy})
    {
        const float* rows = Constant(*f, "ObjectToWorld");
        ASSERT_NE(rows, nullptr);
        const float expected[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(rows[i], expected[i]) << i;
    }
    // The first batch took vertices 0 to 2. Had the copy taken vertices of its own, this would be
    // 6.
    EXPECT_EQ(Fragment(2).m_baseVertex, 3u) << "the next batch follows in the stream";
}

// The transform goes in as the first three rows of the transposed matrix;
// the softness as 1 / softness^2, only above 0.0001.
TEST_F(LineRenderCore, TheConstantsHoldTheTransformAndTheSoftness)
{
    Matrix m = Matrix::Identity();
    // Sixteen different values expose any swapped element: the first stored row takes m[0], m[4],
    // m[8] and m[12], that is 1, 5, 9 and 13, and the elements 4, 8, 12 and 16 are dropped.
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i + 1);
    const Box clip{Vec3(-1.0f, -2.0f, -3.0f), Vec3(4.0f, 5.0f, 6.0f)};
    ASSERT_TRUE(Batch(2, SG_Translucent2, BS_ALPHA, 0.5f, &m, &clip));
    const SFragmentObject& f = Fragment(0);
    EXPECT_EQ(ShaderPath(f.m_shader), "lineTranslucent//VERTEX_COLOR//SOFT");
    const float* rows = Constant(f, "ObjectToWorld");
    ASSERT_NE(rows, nullptr);
    const float expected[12] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i], expected[i]) << i;
    const float* softness = Constant(f, "SoftnessDistanceParam");
    ASSERT_NE(softness, nullptr);
    // 1 / (0.5 * 0.5) = 4.
    EXPECT_FLOAT_EQ(*softness, 4.0f);
    // Bit 0 of the flags says that m_bounds holds a clip box; the box is stored exactly as passed,
    // without applying the transform.
    EXPECT_EQ(f.m_flags & 1u, 1u);
    EXPECT_EQ(std::memcmp(&f.m_bounds, &clip, sizeof(clip)), 0);

    NewFrame();
    // Exactly at the threshold the batch still counts as not soft, and without a matrix it takes
    // the world-space variant.
    ASSERT_TRUE(Batch(2, SG_Translucent2, BS_ALPHA, 0.0001f));
    EXPECT_EQ(ShaderPath(Fragment(0).m_shader), "lineTranslucent//WORLD_SPACE//VERTEX_COLOR");
    EXPECT_EQ(Constant(Fragment(0), "ObjectToWorld"), nullptr) << "the world-space variant has no transform";
}

// The fragment stores the texture's render object index, not a pointer, so an index set by hand is
// enough and no device texture is needed. BS_ALPHA_RGB adds no define here because the softness is
// 0.
TEST_F(LineRenderCore, ATexturedBatchBindsTheTextureAndTakesTheTextureVariant)
{
    CPath path;
    path.Set("probe");
    CTextureRes texture{path};
    texture.SetRenderObjectIndex(77);
    ASSERT_TRUE(Batch(6, SG_HUD3, BS_ALPHA_RGB, 0.0f, nullptr, nullptr, &texture));
    EXPECT_EQ(Fragment(0).m_textures[0], 77);
    EXPECT_EQ(ShaderPath(Fragment(0).m_shader), "lineTranslucent//WORLD_SPACE//TEXTURE_COLOR");
}

// A batch that no longer fits draws nothing and leaves no fragment; the
// stream is not left locked, and a later, smaller batch still draws.
TEST_F(LineRenderCore, ABatchThatNoLongerFitsDrawsNothingWhileASmallerOneStillDoes)
{
    // This leaves room for exactly 10 vertices, so a request for 11 is the smallest that must be
    // refused.
    ASSERT_TRUE(Batch(Capacity - 10, SG_HUD3));
    EXPECT_EQ(GLineRender.Lock(11, SG_HUD3, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA, 0.0f, nullptr), nullptr);
    EXPECT_FALSE(GLineRender.GetGeometry()->m_locked);
    EXPECT_EQ(FragmentCount(), 1u) << "the refused batch took its fragment back";
    // This group would normally append two fragments, so a refusal has to leave neither of them in
    // the list.
    EXPECT_EQ(
        GLineRender.Lock(Capacity * 4, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA, 0.0f, nullptr),
        nullptr);
    EXPECT_EQ(FragmentCount(), 1u) << "nor any copy in group 8";

    ASSERT_TRUE(Batch(10, SG_Console));
    ASSERT_EQ(FragmentCount(), 2u);
    // The refused requests did not move the write position: the batch starts right after the first
    // one and fills the stream exactly.
    EXPECT_EQ(Fragment(1).m_baseVertex, Capacity - 10);
    EXPECT_EQ(Fragment(1).m_count, 10u);
    EXPECT_EQ(Vertices(Fragment(1))[9].m_color, 0xFF000009u);
    EXPECT_FALSE(Batch(1, SG_Console)) << "full to the last vertex";

    NewFrame();
    EXPECT_TRUE(Batch(Capacity, SG_Console)) << "a new frame starts from an empty stream";
}

// Here the caller owns the fragment and sets its vertex count before the call. LockFragment
// reserves that many vertices and fills in the geometry, base vertex, rasterizer state and
// scissor, but adds nothing to the list. A successful call must be paired with Unlock.
TEST_F(LineRenderCore, LockFragmentFillsTheStreamScissorAndRange)
{
    ASSERT_TRUE(Batch(5, SG_HUD3));
    GRender.m_outputWidth = 640;
    GRender.m_outputHeight = 480;
    const Rect clip{10, 20, 29, 39};
    GLineRender.SetScissorTest(&clip);
    SFragmentObject fragment{};
    fragment.m_count = 7;
    // It starts non-null on purpose, to prove that the call clears it when there is nothing to
    // continue.
    SFragmentObject* continued = &fragment;
    UtilVertex* room = GLineRender.LockFragment(fragment, continued);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(continued, nullptr);
    EXPECT_TRUE(GLineRender.GetGeometry()->m_locked);
    GLineRender.Unlock();
    EXPECT_FALSE(GLineRender.GetGeometry()->m_locked);
    EXPECT_EQ(fragment.m_geometry, GLineRender.m_streamId);
    EXPECT_EQ(fragment.m_baseVertex, 5u);
    EXPECT_EQ(fragment.m_rasterizerState, RS_SOLID_CULL_NONE_SCISSOR);
    // The right column 29 and bottom row 39 are included by the caller, so the stored exclusive
    // edges are 30 and 40.
    const int32_t expected[4] = {10, 20, 30, 40};
    EXPECT_EQ(std::memcmp(fragment.m_scissor, expected, sizeof(expected)), 0);
    EXPECT_EQ(FragmentCount(), 1u) << "the caller's fragment is its own";

    // 12 vertices are already taken, 5 by the batch and 7 by the fragment, so a request for the
    // whole capacity cannot fit.
    fragment.m_count = Capacity;
    EXPECT_EQ(GLineRender.LockFragment(fragment, continued), nullptr);
    EXPECT_FALSE(GLineRender.GetGeometry()->m_locked);
    // The scissor belongs to the global renderer and would apply to later batches if left on.
    GLineRender.SetScissorTest(nullptr);
}

// A caller's fragment of the UI's group answers the last fragment of list 0
// when it would continue it: every state the same and its vertices right
// after. The caller decides on the constants; LockFragment creates nothing.
TEST_F(LineRenderCore, LockFragmentAnswersTheFragmentItContinues)
{
    struct SCase
    {
        const char* what;
        bool merging;
        std::function<void(SFragmentObject&)> change; // to the second fragment
        bool continues;
    };
    const std::vector<SCase> cases = {
        {"the same state", true, [](SFragmentObject&) {}, true},
        {"merging off", false, [](SFragmentObject&) {}, false},
        {"another texture", true, [](SFragmentObject& f) { f.m_textures[0] = 9; }, false},
        {"another group", true, [](SFragmentObject& f) { f.m_sortGroup = SG_Console; }, false},
        {"a scissor set between", true,
         [](SFragmentObject&)
         {
             const Rect clip{0, 0, 9, 9};
             GLineRender.SetScissorTest(&clip);
         },
         false},
    };
    GRender.m_outputWidth = 640;
    GRender.m_outputHeight = 480;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewFrame();
        GLineRender.m_mergeBatches = c.merging;
        SFragmentObject fragment{};
        fragment.m_sortGroup = SG_HUD3;
        fragment.m_primType = PT_TRIANGLE_LIST;
        fragment.m_occlusionQuery = -1;
        fragment.m_textures[0] = 3;
        fragment.m_count = 6;
        SFragmentObject* continued = nullptr;
        ASSERT_NE(GLineRender.LockFragment(fragment, continued), nullptr);
        // The fragment is pushed only after LockFragment has filled it, because the next call
        // compares against the states and vertex range stored in the list.
        GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.PushBack(fragment);
        GLineRender.Unlock();
        // The second fragment starts as a full copy, so whatever a case changes is the only
        // difference in state. Its base vertex is written anew by the next LockFragment.
        SFragmentObject next = fragment;
        c.change(next);
        ASSERT_NE(GLineRender.LockFragment(next, continued), nullptr);
        GLineRender.Unlock();
        EXPECT_EQ(continued, c.continues ? &GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments[0] : nullptr);
        // The vertices follow the first six whether or not the fragment continues, so merging
        // affects only the answer and not the place in the stream.
        EXPECT_EQ(next.m_baseVertex, 6u);
        EXPECT_EQ(FragmentCount(), 1u);
        GLineRender.SetScissorTest(nullptr);
    }
    GLineRender.m_mergeBatches = false;
}

// The caller's rectangle includes its right column and bottom row; the
// stored one is half-open and clamped to the back buffer, or empty when it
// lies wholly outside.
TEST_F(LineRenderCore, TheScissorIsHalfOpenAndClampedToTheBackBuffer)
{
    GRender.m_outputWidth = 640;
    GRender.m_outputHeight = 480;
    struct SCase
    {
        Rect in;
        Rect stored;
    };
    // Adding 1 to the right and bottom comes before the clamp: 99 becomes 100, while 700 becomes
    // 701 and is cut to 640. A left edge of 641 is past the width of 640 and gives all zeros, but
    // one of exactly 640 is still clamped, leaving an empty rectangle at the corner.
    const SCase cases[] = {
        {{0, 0, 99, 49}, {0, 0, 100, 50}},
        {{-5, -6, 700, 500}, {0, 0, 640, 480}},
        {{639, 479, 639, 479}, {639, 479, 640, 480}},
        {{641, 0, 700, 10}, {0, 0, 0, 0}},            // to the right
        {{0, 481, 10, 500}, {0, 0, 0, 0}},            // below
        {{-20, 0, -2, 10}, {0, 0, 0, 0}},             // to the left
        {{0, -20, 10, -2}, {0, 0, 0, 0}},             // above
        {{640, 480, 700, 500}, {640, 480, 640, 480}}, // touching the corner: empty but not off screen
    };
    for (const SCase& c : cases)
    {
        GLineRender.SetScissorTest(&c.in);
        EXPECT_TRUE(GLineRender.m_scissorEnabled);
        EXPECT_EQ(GLineRender.m_scissorRect, c.stored)
            << c.in.m_left << "," << c.in.m_top << "," << c.in.m_right << "," << c.in.m_bottom;
    }

    // An off-screen rectangle does not turn the scissor off or refuse the batch: the fragment is
    // still written, with the scissor state and an empty rectangle.
    const Rect offScreen{700, 0, 800, 10};
    GLineRender.SetScissorTest(&offScreen);
    ASSERT_TRUE(Batch(2, SG_HUD3));
    EXPECT_EQ(Fragment(0).m_rasterizerState, RS_SOLID_CULL_NONE_SCISSOR);
    const int32_t none[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Fragment(0).m_scissor, none, sizeof(none)), 0);

    GLineRender.SetScissorTest(nullptr);
    EXPECT_FALSE(GLineRender.m_scissorEnabled);
    EXPECT_EQ(GLineRender.m_scissorRect, (Rect{0, 0, 0, 0})) << "the stored rectangle stays";
    ASSERT_TRUE(Batch(2, SG_HUD3));
    // Each fragment takes the scissor state in force at its own Lock, so the second batch is
    // unclipped while the first keeps its empty rectangle.
    EXPECT_EQ(Fragment(1).m_rasterizerState, RS_SOLID_CULL_NONE);
}

// Only the top byte is scaled, and the result is rounded to nearest with halves going up; the
// lower 24 bits pass through untouched, even when the alpha becomes 0.
TEST_F(LineRenderCore, ScaleAlphaRoundsTheAlphaByteAndKeepsTheColour)
{
    struct SCase
    {
        float scale;
        uint32_t in;
        uint32_t out;
    };
    // 255 * 0.5 = 127.5 gives 128 (0x80), and 1 * 0.5 = 0.5 gives 1, so the faintest alpha
    // survives halving; truncation would give 127 and 0. In the last case 200 * 0.3 = 60, which is
    // 0x3C.
    const SCase cases[] = {
        {1.0f, 0x80123456u, 0x80123456u}, {0.5f, 0xFF123456u, 0x80123456u}, {0.5f, 0x01ABCDEFu, 0x01ABCDEFu},
        {0.0f, 0xFFFFFFFFu, 0x00FFFFFFu}, {0.3f, 0xC8000000u, 0x3C000000u},
    };
    for (const SCase& c : cases)
    {
        GLineRender.m_alphaScale = c.scale;
        EXPECT_EQ(GLineRender.ScaleAlpha(c.in), c.out) << c.scale << " " << std::hex << c.in;
    }
}
} // namespace

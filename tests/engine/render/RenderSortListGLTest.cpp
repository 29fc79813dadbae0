// Sort-list drawing on the device, recorded call by call: which fragments
// are skipped (geometry not on the GPU, shader without a program, cull mask),
// the three kinds of draw and the pixels they leave, the pixel textures bound
// only where the shader samples, the constant patches landing in the slot-1
// upload, the Vuriviru marker, and the half-resolution runs (marker
// "Offscreen", the half-size targets, the compose count) including runs cut
// by the range or by a skipped fragment.
//
// The suite draws outside any frame, on the main thread with the context
// grabbed, from fragments it writes into the read list and files into the
// sort lists itself; no render job runs meanwhile.
#include "engine/render/GFXDriverOpenGL.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// A namespace of its own: the unity build puts several test files in one
// source.
namespace SortListGLTest
{
namespace
{
struct SVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SVertex) == 24, "a utility vertex");

// Clip-space quads as two triangles (0, 1, 2) and (2, 1, 3).
const unsigned short QuadIndices[6] = {0, 1, 2, 2, 1, 3};

std::vector<SVertex> Quad(float x0, float x1)
{
    return {{x0, -1, 0, 0, 0, 0}, {x1, -1, 0, 0, 1, 0}, {x0, 1, 0, 0, 0, 1}, {x1, 1, 0, 0, 1, 1}};
}

constexpr ESortGroup Group = SG_Overlay1;

class RenderSortListGL : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        // Left half, indexed.
        s_quad = MakeStream(Quad(-1, 0), QuadIndices, 6);
        // Three unused vertices, then the right half as a triangle list.
        std::vector<SVertex> list(3, SVertex{0, 0, 0, 0, 0, 0});
        const std::vector<SVertex> right = Quad(0, 1);
        for (unsigned short i : QuadIndices)
            list.push_back(right[i]);
        s_triangles = MakeStream(list, nullptr, 0);
        // A stream whose data has not arrived.
        s_notLoaded = MakeStream(Quad(-1, 1), QuadIndices, 6);
        GRender.m_geometries[s_notLoaded].m_ready = false;
    }
    static void TearDownTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        for (unsigned short id : {s_quad, s_triangles, s_notLoaded})
        {
            CGeometryObject& object = GRender.m_geometries[id];
            object.m_vertexBuffer.Destroy();
            object.m_indexBuffer.Destroy();
            object.m_ready = false;
            object.Discard();
        }
    }

    void SetUp() override
    {
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_colour = SampleShaders::Get("colour");
        m_patch = SampleShaders::Get("sortPatch");
        m_blit = SampleShaders::Get("blit");
        ASSERT_TRUE(m_colour && m_patch && m_blit) << "sample shaders missing";
        // Start from empty lists, not from what the last drawn frame left.
        for (CFragmentListMT& fragments : GRender.GetReadList().m_fragmentLists)
            fragments.Reset();
        GRender.m_sortLists[Group].Clear();
        m_saved = GRender.m_frameState;
        GRender.m_frameState.m_renderWidth = RendererGLEnvironment::Width;
        GRender.m_frameState.m_renderHeight = RendererGLEnvironment::Height;
        GRender.m_frameState.m_vuriviruMarker = 0;
        m_composes = GRender.m_halfComposeCount;
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, RendererGLEnvironment::Width, RendererGLEnvironment::Height);
        GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 1), 1.0f, 0);
    }
    void TearDown() override
    {
        if (!m_grab)
            return;
        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        list.m_vuriviruTextGroups.Clear();
        GRender.m_sortLists[Group].Clear();
        GRender.m_frameState = m_saved;
        GRender.m_halfComposeCount = m_composes;
        for (unsigned slot = 0; slot < 17; ++slot)
            GGFXDriver.UnbindPSTexture(slot);
        m_grab.reset();
    }

    static unsigned short MakeStream(const std::vector<SVertex>& vertices, const unsigned short* indices,
                                     unsigned indexCount)
    {
        const unsigned short id = GRender.CreateStream(VF_UTIL, static_cast<unsigned>(vertices.size()), indexCount,
                                                       indices, false, false, "sort list test");
        GRender.UploadStream(GRender.m_geometries[id], vertices.data(), indices);
        GRender.m_geometries[id].m_ready = true;
        return id;
    }

    // A fragment of the shader drawing the whole quad in one colour, filed
    // into the group; its base vertex names it in the records unless the
    // caller sets another draw.
    SFragmentObject& Add(const CShaderRes* shader, Vec4 colour, unsigned listIndex = 0)
    {
        CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[listIndex];
        const uint16_t shaderId = shader ? shader->GetRenderObjectIndex() : 0;
        const uint32_t block = list.BeginConstBlock(shaderId);
        list.SetConst(SP_fColoring, &colour, sizeof(colour));
        list.EndConstBlock();
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_bounds = Box({0, 0, 0}, {1, 1, 1});
        fragment.m_sortGroup = Group;
        fragment.m_geometry = s_quad;
        fragment.m_shader = shaderId;
        fragment.m_baseVertex = 0;
        fragment.m_startIndex = 0;
        fragment.m_count = 6;
        fragment.m_rasterizerState = 2;
        fragment.m_constBlock = block;
        GRender.m_sortLists[Group].PushBack(SFragmentId::Make(listIndex, list.m_fragments.Count() - 1));
        return fragment;
    }
    SFragmentObject& At(unsigned i)
    {
        const SFragmentId id = GRender.m_sortLists[Group][i];
        return GRender.GetReadList().m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
    }

    void Draw(unsigned first, unsigned n, uint32_t mask = AllCullBits)
    {
        GRender.DrawSortList(Group, first, n, ESE_Left, mask);
    }

    std::vector<SDriverCall> Calls(SDriverCall::EKind kind) const
    {
        std::vector<SDriverCall> out;
        for (const CDriverCallRecord::SEntry& entry : m_record.m_entries)
            if (entry.m_call.m_kind == kind)
                out.push_back(entry.m_call);
        return out;
    }
    // The count of every recorded draw, in order.
    std::vector<int64_t> DrawnCounts() const
    {
        std::vector<int64_t> out;
        for (const SDriverCall& call : Calls(SDriverCall::Draw))
            out.push_back(call.m_values[0]);
        return out;
    }
    // The slot-1 uploads' bytes, in order.
    std::vector<std::vector<unsigned char>> ObjectUploads() const
    {
        std::vector<std::vector<unsigned char>> out;
        for (const CDriverCallRecord::SEntry& entry : m_record.m_entries)
            if (entry.m_call.m_kind == SDriverCall::ConstantBuffer && entry.m_call.m_values[0] == CB_OBJECT)
                out.push_back(entry.m_data);
        return out;
    }

    // The back buffer's texel at (x, y), y downwards, as 0xRRGGBBAA.
    static uint32_t Pixel(unsigned x, unsigned y)
    {
        CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_BackBuffer];
        std::vector<unsigned char> pixels(size_t(target.GetWidth()) * target.GetHeight() * 4);
        unsigned char* data = pixels.data();
        target.CopyToCPU(data, static_cast<int>(pixels.size()));
        const unsigned char* p = &pixels[(size_t(target.GetHeight() - 1 - y) * target.GetWidth() + x) * 4];
        return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }

    static inline unsigned short s_quad = 0;
    static inline unsigned short s_triangles = 0;
    static inline unsigned short s_notLoaded = 0;
    std::unique_ptr<CGLContextGrab> m_grab;
    CShaderRes* m_colour = nullptr;
    CShaderRes* m_patch = nullptr;
    CShaderRes* m_blit = nullptr;
    CFrameState m_saved;
    uint32_t m_composes = 0;
    CDriverCallRecord m_record;
};

const Vec4 Red(1, 0, 0, 1);
const Vec4 Green(0, 1, 0, 1);
const Vec4 Blue(0, 0, 1, 1);
} // namespace

// Geometry not on the GPU, a shader without a program and a cull mask that
// misses skip the fragment silently; the mask of all bits culls nothing.
TEST_F(RenderSortListGL, SkipsWhatCannotBeDrawnAndWhatTheMaskCulls)
{
    // Each fragment is named by its index count.
    Add(m_colour, Red).m_count = 6;
    SFragmentObject& notLoaded = Add(m_colour, Red);
    notLoaded.m_geometry = s_notLoaded;
    notLoaded.m_count = 5;
    Add(nullptr, Red).m_count = 4; // the default shader: no program
    SFragmentObject& cascade1 = Add(m_colour, Red);
    cascade1.m_cullMask = 2;
    cascade1.m_count = 3;
    SFragmentObject& both = Add(m_colour, Red);
    both.m_cullMask = 3;
    both.m_count = 2;
    SFragmentObject& none = Add(m_colour, Red);
    none.m_cullMask = 0;
    none.m_count = 1;

    struct SCase
    {
        uint32_t mask;
        std::vector<int64_t> drawn;
    };
    const SCase cases[] = {
        {AllCullBits, {6, 3, 2, 1}},
        {1, {6, 2}},
        {2, {3, 2}},
        {4, {}},
    };
    for (const SCase& c : cases)
    {
        m_record.Clear();
        Draw(0, GRender.m_sortLists[Group].Count(), c.mask);
        EXPECT_EQ(DrawnCounts(), c.drawn) << "mask " << c.mask;
    }
    m_record.Clear();
    Draw(0, 0);
    Draw(9, 2);
    EXPECT_TRUE(m_record.m_entries.empty()) << "an empty range draws nothing";
}

// Indexed, non-indexed and instanced draws with the fragment's numbers; the
// first two leave their colours in the left and right halves, the instanced
// one in the left.
TEST_F(RenderSortListGL, DrawsIndexedPlainAndInstancedWithTheFragmentsNumbers)
{
    Add(m_colour, Red);
    SFragmentObject& plain = Add(m_colour, Green);
    plain.m_geometry = s_triangles;
    plain.m_baseVertex = 3;
    Draw(0, 2);
    std::vector<SDriverCall> draws = Calls(SDriverCall::Draw);
    ASSERT_EQ(draws.size(), 2u);
    const int64_t indexed[] = {6, 0, 0, 0};
    const int64_t nonIndexed[] = {6, 3, 0, 0}; // count, first vertex
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_EQ(draws[0].m_values[v], indexed[v]);
        EXPECT_EQ(draws[1].m_values[v], nonIndexed[v]);
    }
    EXPECT_EQ(Pixel(320, 360), 0xFF0000FFu);
    EXPECT_EQ(Pixel(960, 360), 0x00FF00FFu);

    m_record.Clear();
    SFragmentObject& instanced = Add(m_colour, Blue);
    instanced.m_instanceGeometry = s_triangles;
    instanced.m_instanceCount = 2;
    instanced.m_startInstance = 1;
    // Without a loaded instance stream it cannot be drawn.
    SFragmentObject& noInstances = Add(m_colour, Green);
    noInstances.m_instanceCount = 2;
    Draw(2, 2);
    draws = Calls(SDriverCall::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].m_values[0], 6);
    EXPECT_EQ(draws[0].m_values[3], 2);
    EXPECT_EQ(Pixel(320, 360), 0x0000FFFFu);
    EXPECT_EQ(Pixel(960, 360), 0x00FF00FFu);
}

// Pixel textures are bound only to the slots the shader samples; texture
// object 0 binds the default texture.
TEST_F(RenderSortListGL, BindsPixelTexturesOnlyWhereTheShaderSamples)
{
    CTextureObject object;
    object.m_view = GRender.m_renderTargets[RT_Temp13].GetTexture();
    ASSERT_NE(object.m_view, nullptr);
    const uint32_t count = GRender.m_textures.Count();
    GRender.m_textures.EmplaceBack(std::move(object));
    const uint16_t textureId = static_cast<uint16_t>(count);

    SFragmentObject& blit = Add(m_blit, Red);
    blit.m_textures[0] = textureId;
    blit.m_textures[1] = textureId; // the blit samples slot 0 only
    SFragmentObject& colour = Add(m_colour, Red);
    colour.m_textures[0] = textureId; // samples nothing
    Add(m_blit, Red);                 // texture object 0: the default texture
    Draw(0, 3);
    const std::vector<SDriverCall> binds = Calls(SDriverCall::PSTexture);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].m_values[0], 0);
    EXPECT_EQ(binds[0].m_objects[0], GRender.m_renderTargets[RT_Temp13].GetTexture());
    EXPECT_EQ(binds[1].m_values[0], 0);
    ASSERT_NE(GRender.m_textures[0].m_view, nullptr);
    EXPECT_EQ(binds[1].m_objects[0], GRender.m_textures[0].m_view);

    GRender.m_textures[textureId].m_view = nullptr;
    GRender.m_textures[textureId].Discard();
}

// The refraction rectangle and the Vuriviru blocks are written into the
// fragment's block at the shader's offsets before the slot-1 upload, which
// carries the shader's whole block; the rest of the block is the writer's.
TEST_F(RenderSortListGL, ConstantPatchesLandInTheSlot1Upload)
{
    const CShaderObject& shader = GRender.m_shaders[m_patch->GetRenderObjectIndex()];
    ASSERT_EQ(shader.m_patchCount, 3u);
    const uint32_t size = shader.m_constantBufferSize;
    ASSERT_EQ(size, 112u);
    const Vec4 rect(0.125f, 0.25f, 0.5f, 0.75f);
    const Vec4 savedRect = GRender.m_refractionRect;
    GRender.m_refractionRect = rect;

    Add(m_patch, Green);
    Draw(0, 1);
    std::vector<std::vector<unsigned char>> uploads = ObjectUploads();
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0].size(), size);
    EXPECT_EQ(std::memcmp(uploads[0].data() + 0, &rect, 16), 0) << "'=' at RefractionSrcRect";
    EXPECT_EQ(std::memcmp(uploads[0].data() + 96, &Green, 16), 0) << "fColoring kept";
    EXPECT_EQ(Pixel(320, 360), 0x00FF00FFu);

    // The Vuriviru parameters: 'D' their first 16 bytes, 'E' the 64 after.
    SPPVuriviruParams params;
    float* values = reinterpret_cast<float*>(&params);
    for (unsigned i = 0; i < sizeof(params) / 4; ++i)
        values[i] = float(i + 1);
    m_record.Clear();
    CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[0];
    GRender.SetFragmentConstants(list, shader, At(0), &params);
    uploads = ObjectUploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(std::memcmp(uploads[0].data() + 16, values, 16), 0) << "'D' at PPVuriviruUV";
    EXPECT_EQ(std::memcmp(uploads[0].data() + 32, values + 4, 64), 0) << "'E' at PPVuriviruParams";
    EXPECT_EQ(std::memcmp(list.m_constMemory + At(0).m_constBlock + 16, values, 16), 0) << "patched in place";

    // A block that does not lie in the list's constant memory is neither
    // patched nor uploaded.
    m_record.Clear();
    SFragmentObject outside = At(0);
    outside.m_constBlock = list.m_constUsed;
    GRender.SetFragmentConstants(list, shader, outside, &params);
    EXPECT_TRUE(ObjectUploads().empty());
    GRender.m_refractionRect = savedRect;
}

// A Vuriviru video is drawn once per marker change and a text group when it
// differs from the marker; the marker keeps the last one.
TEST_F(RenderSortListGL, VuriviruMarkerFollowsVideosAndTextGroups)
{
    unsigned index = 0;
    GRender.GetReadList().CreateVuriviruTextFragmentGroup(index);
    ASSERT_EQ(index, 1u);
    Add(m_colour, Red).m_vuriviruVideo = 3;
    Draw(0, 1);
    EXPECT_EQ(GRender.m_frameState.m_vuriviruMarker, 0u - 3u);
    Add(m_colour, Red).m_vuriviruTextGroup = 1;
    Draw(1, 1);
    EXPECT_EQ(GRender.m_frameState.m_vuriviruMarker, 1u);
}

// Runs of half-resolution fragments: each opens with the marker
// "Offscreen", the half-size colour and depth targets, a half viewport and a
// colour clear and the global buffer for half-size positions, and closes
// after its last fragment with the buffer and the targets restored and one
// compose more. A run is closed at the end of the range, and a run
// whose neighbour is skipped still closes.
TEST_F(RenderSortListGL, HalfResolutionRunsOpenAndCloseAtTheirFragments)
{
    CRenderTargetOpenGL* half = &GRender.m_renderTargets[RT_OffscreenHalf];
    CRenderTargetOpenGL* halfDepth = &GRender.m_renderTargets[RT_DepthStencilHalf];
    struct SCase
    {
        const char* name;
        std::vector<int> fragments; // 0 full size, 4 half size, -4 half size but skipped
        unsigned first, n;
        unsigned runs;
    };
    const SCase cases[] = {
        {"two runs", {0, 4, 4, 0, 4}, 0, 5, 2},
        {"cut by the range", {4, 4, 4, 0}, 0, 2, 1},
        {"starting inside the range", {4, 4, 0}, 1, 2, 1},
        {"skipped last fragment", {4, -4, 0, 0}, 0, 4, 1},
        {"skipped first fragment", {-4, 4, 0}, 0, 3, 1},
        {"skipped at the end of the range", {0, 4, -4}, 0, 3, 1},
        {"all full size", {0, 0}, 0, 2, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int kind : c.fragments)
        {
            SFragmentObject& f = Add(m_colour, Blue);
            f.m_flags = kind != 0 ? 4 : 0;
            if (kind < 0)
                f.m_geometry = s_notLoaded;
        }
        SRenderTargetState before;
        GGFXDriver.GetRenderTargetState(&before);
        m_record.Clear();
        Draw(c.first, c.n);

        EXPECT_EQ(GRender.m_halfComposeCount - m_composes, c.runs);
        unsigned opened = 0;
        int depth = 0;
        bool inRun = false;
        for (const CDriverCallRecord::SEntry& entry : m_record.m_entries)
        {
            const SDriverCall& call = entry.m_call;
            if (call.m_kind == SDriverCall::MarkerBegin)
            {
                EXPECT_EQ(entry.m_text, "Offscreen");
                ++opened, ++depth, inRun = true;
            }
            else if (call.m_kind == SDriverCall::MarkerEnd)
            {
                --depth, inRun = false;
            }
            else if (call.m_kind == SDriverCall::SetTargets && inRun && call.m_objects[0] == half)
            {
                EXPECT_EQ(call.m_objects[2], halfDepth);
            }
            else if (call.m_kind == SDriverCall::Viewport && inRun && call.m_values[2] != 1280)
            {
                EXPECT_EQ(call.m_values[2], 640);
                EXPECT_EQ(call.m_values[3], 360);
            }
            else if (call.m_kind == SDriverCall::Clear)
            {
                EXPECT_TRUE(inRun);
                EXPECT_EQ(call.m_values[0], 1);
                EXPECT_EQ(call.m_colour.w, 1.0f);
            }
            EXPECT_GE(depth, 0);
            EXPECT_LE(depth, 1) << "runs do not nest";
        }
        EXPECT_EQ(opened, c.runs);
        EXPECT_EQ(depth, 0) << "every run closed";
        // The global buffer goes up with half-size position decoding as a
        // run opens and with full-size decoding as it closes.
        unsigned globalUploads = 0;
        for (const CDriverCallRecord::SEntry& entry : m_record.m_entries)
        {
            if (entry.m_call.m_kind != SDriverCall::ConstantBuffer || entry.m_call.m_values[0] != CB_GLOBAL)
                continue;
            ++globalUploads;
            EXPECT_EQ(entry.m_data.size(), CRender::GlobalCBSize);
        }
        EXPECT_EQ(globalUploads, 2 * c.runs);
        SRenderTargetState after;
        GGFXDriver.GetRenderTargetState(&after);
        EXPECT_TRUE(after == before) << "targets restored";
        EXPECT_TRUE(after.m_viewport == before.m_viewport);
    }
}
} // namespace SortListGLTest

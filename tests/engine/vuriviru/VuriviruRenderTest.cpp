// Vuriviru trees drawn on a renderer without a device, with the sample
// shader variants: the traversal's triangles, buckets and text groups; the
// renderer's permutations, fragments, states and constants; the
// render-target decision, the compose quad and its group's size. Fragments
// are read back from fragment list 0 of the write list and their vertices
// from the stream.
#include "core/base/Path.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/render/VuriviruGroups.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderRes.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruVars.h"
#include "tests/engine/resource/FontTestSupport.h"
#include "tests/engine/resource/LooseTextures.h"
#include "tests/engine/visibility/FontRenderFixture.h"
#include "tests/engine/visibility/LineRenderFixture.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace FontTestSupport;

// A window that notes how many fragments list 0 held when it was rendered.
class CTestWindow final : public IVuriviruWindow
{
public:
    const char* GetClassName() const override { return "CTestWindow"; }
    void Render(const Vec2&, const Vec2&, const Rect*) override
    {
        m_fragmentsAtRender.push_back(GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count());
    }
    std::vector<unsigned> m_fragmentsAtRender;
};

// A camera the test places: its position and view-projections.
class CTestHost final : public IVuriviruHost
{
public:
    bool GetRenderCamera(SVuriviruRenderCamera& camera) const override
    {
        camera = m_camera;
        return m_hasCamera;
    }
    bool m_hasCamera = false;
    SVuriviruRenderCamera m_camera;
};

// A mesh whose meshes and parts the test lists (no file behind it).
class CTestGeometry final : public CGeometryRes
{
public:
    CTestGeometry()
        : CGeometryRes(CPath())
    {
    }
    // One mesh of one part of tris triangles per entry, each with its box.
    void SetMeshes(const std::vector<std::pair<Box, uint32_t>>& meshes)
    {
        for (const auto& [box, tris] : meshes)
        {
            CMesh mesh;
            mesh.m_bounds = box;
            mesh.m_chunkStart = m_chunks.Count();
            mesh.m_chunkCount = 1;
            m_meshes.PushBack(mesh);
            CChunk chunk;
            chunk.m_bounds = box;
            chunk.m_startIndex = 3 * m_chunks.Count();
            chunk.m_primCount = tris;
            m_chunks.PushBack(chunk);
        }
    }
};

FontWriter::SFontFile FixtureFont(const std::string& name)
{
    FontWriter::SFontFile font = Font(name, {}, 1);
    font.common.lineHeight = 32;
    font.chars = {Char(65, 0, 0, 8, 12, 0, 0, 10, 0), Char(66, 0, 0, 8, 12, 0, 0, 10, 0)};
    return font;
}

std::string PathText(const CShaderRes* shader)
{
    if (!shader)
        return {};
    const CPath& path = shader->GetPath();
    std::string text;
    for (uint32_t i = 0; i < path.GetComponentCount(); ++i)
        text += (i ? "//" : "") + std::string(path.GetComponent(i).c_str());
    return text;
}

uint16_t TextureIdOf(const CTextureRes* texture) { return texture ? texture->GetRenderObjectIndex() : 0; }

bool HasDefine(const std::string& path, const char* define)
{
    return (path + "//").find(std::string("//") + define + "//") != std::string::npos;
}

class VuriviruRender : public TGlobalStateTest<LineRenderFixture>
{
protected:
    void SetUp() override
    {
        if (std::string(IRONVALE_SAMPLE_SHADER_CACHE).empty())
            GTEST_SKIP() << "the permutations need the sample shader cache";
        TGlobalStateTest::SetUp();
        m_savedSize[0] = GRender.m_renderWidth;
        m_savedSize[1] = GRender.m_renderHeight;
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        GFontRender.Init();
        m_fonts.Add("plain", FixtureFont("plain"));
        m_sprite = m_textures.Add(m_unusedRender, "vuriviru_sprite", 64, 32);
        m_mask = m_textures.Add(m_unusedRender, "vuriviru_mask", 64, 32);
        m_atlasTexture = m_textures.Add(m_unusedRender, "vuriviru_atlas", 64, 32);
        ASSERT_TRUE(m_sprite && m_mask && m_atlasTexture);
        GVuriviruRender.Init(12288);
        GVuriviruHost.Install(m_host);
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        NewFrame();
    }
    void TearDown() override
    {
        if (std::string(IRONVALE_SAMPLE_SHADER_CACHE).empty())
            return;
        NewFrame();
        for (CVuriviruObjectPtr& tree : m_trees)
            tree->Destroy();
        m_trees.clear();
        m_record.Destroy();
        GFontRender.m_recording = false;
        GFontRender.m_printed.Clear();
        GVuriviruHost.Uninstall(m_host);
        GVuriviruRender.Shutdown();
        GFontRender.Shutdown();
        m_textures.Release();
        GTexRes.Shutdown();
        GFontRes.Shutdown();
        m_fonts.Remove();
        GRender.m_renderWidth = m_savedSize[0];
        GRender.m_renderHeight = m_savedSize[1];
        TGlobalStateTest::TearDown();
    }
    void NewFrame()
    {
        LineRenderFixture::NewFrame();
        CRenderList& list = GRender.GetCurrentRenderList();
        list.m_vuriviruGroups.Clear();
        list.m_vuriviruTextGroups.Clear();
        list.m_vuriviruFragmentCount = 0;
        list.m_vuriviruTextFragmentCount = 0;
        if (GVuriviruRender.m_stream != 0)
            GRender.m_geometries[GVuriviruRender.m_stream].Restart();
    }

    // A root that the test's record plays, kept until TearDown.
    CVuriviruObjectPtr Root()
    {
        CVuriviruObjectPtr root(new CVuriviruObject(String("root")));
        root->m_rootInfo = &m_record;
        m_trees.push_back(root);
        return root;
    }
    // A node showing the sprite over the polygon, attached to parent.
    CVuriviruObjectPtr Node(const CVuriviruObjectPtr& parent, const char* id, const std::vector<Vec2>& points,
                            CTextureRes* texture = nullptr)
    {
        CVuriviruObjectPtr node(new CVuriviruObject(String(id)));
        parent->AddItem(node, true);
        node->m_rootInfo = &m_record;
        SetPolygon(*node, points, texture ? texture : m_sprite);
        return node;
    }
    static void SetPolygon(CVuriviruObject& node, const std::vector<Vec2>& points, CTextureRes* texture)
    {
        CVuriviruObject::CAbsoluteInfo& state = node.m_absolute;
        state.m_points.Clear();
        for (const Vec2& p : points)
            state.m_points.PushBack(CVuriviruPoint{p.x, p.y, p.x / 100.0f, p.y / 100.0f, 0.0f, 0.0f});
        if (texture)
            texture->AddRef(true, 0);
        if (state.m_sprite.m_res)
            state.m_sprite.m_res->RemoveRef(0);
        state.m_sprite.m_res = texture;
        state.m_sprite.m_name = String("sprite");
    }
    static std::vector<Vec2> Quad(float x0, float y0, float x1, float y1)
    {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }
    // The traversal of a tree: the buckets' triangles.
    std::vector<std::vector<CRenderTris>> Traverse(CVuriviruObject& root,
                                                   CVuriviruObject::TWindowList* windows = nullptr)
    {
        TDynArray<unsigned> counts;
        CVuriviruObject::TWindowList own;
        const unsigned buckets = root.Render(counts, windows ? *windows : own);
        std::vector<std::vector<CRenderTris>> out(buckets);
        for (unsigned b = 0; b < buckets; ++b)
            for (unsigned k = 0; k < counts[b]; ++k)
                out[b].push_back(CVuriviruObject::m_trisBuffer.Bucket(b)[k]);
        return out;
    }
    // A screen tree drawn as the manager draws it.
    static void DrawScreen(CVuriviruObject& root, ESortGroup group = SG_HUD3, const Box* worldBox = nullptr,
                           CGeometryRes* geometry = nullptr, bool rasterFlag = false)
    {
        GVuriviruRender.Draw(&root, group, Matrix::Identity(), 1.0f, nullptr, worldBox, rasterFlag, geometry, nullptr,
                             nullptr, 0);
    }
    unsigned Fragments() const { return FragmentCount(); }
    std::string FragmentShader(unsigned i) const
    {
        for (const CShaderRes* shader : GVuriviruRender.m_shaders)
            if (shader && shader->GetRenderObjectIndex() == Fragment(i).m_shader)
                return PathText(shader);
        return {};
    }
    const SVuriviruVertex* VuriviruVertices(const SFragmentObject& fragment) const
    {
        const CGeometryObject& stream = GRender.m_geometries[GVuriviruRender.m_stream];
        return reinterpret_cast<const SVuriviruVertex*>(stream.m_backData->Data()) + fragment.m_baseVertex;
    }
    void WithAtlas(CVuriviruObject& root)
    {
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        m_atlasTexture->AddRef(true, 0);
        atlas->m_texture = m_atlasTexture;
        root.m_atlas = atlas;
    }

    unsigned m_savedSize[2] = {};
    CFontFiles m_fonts;
    CFakeResourceRender m_unusedRender;
    CLooseTextures m_textures;
    CTextureRes* m_sprite = nullptr;
    CTextureRes* m_mask = nullptr;
    CTextureRes* m_atlasTexture = nullptr;
    CTestHost m_host;
    CVuriviruObject::CAbsoluteInfo m_record;
    std::vector<CVuriviruObjectPtr> m_trees;
};

// --- Traversal ---

// A quad's fan; its front and back copies at half the depth either side;
// the border's walls over the outline after all fan triangles.
TEST_F(VuriviruRender, QuadGivesTwoFanTrianglesDepthCopiesAndBorderWalls)
{
    struct SCase
    {
        const char* m_what;
        float m_depth;
        bool m_border;
        size_t m_count;
    };
    const SCase cases[] = {{"flat", 0.0f, false, 2}, {"depth", 10.0f, false, 4}, {"border", 10.0f, true, 12}};
    for (const SCase& c : cases)
    {
        CVuriviruObjectPtr root = Root();
        CVuriviruObjectPtr quad = Node(root, "quad", Quad(0, 0, 10, 20));
        quad->m_absolute.m_depth = c.m_depth;
        quad->m_absolute.m_depthBorder = c.m_border;
        const auto buckets = Traverse(*root);
        ASSERT_EQ(buckets.size(), 1u) << c.m_what;
        const std::vector<CRenderTris>& tris = buckets[0];
        ASSERT_EQ(tris.size(), c.m_count) << c.m_what;
        const auto corner = [](const CRenderTris& t, int i) { return Vec2(t.m_corners[i].x, t.m_corners[i].y); };
        const unsigned step = c.m_depth != 0.0f ? 2 : 1;
        // (p0, p1, p2) and (p0, p2, p3).
        EXPECT_EQ(corner(tris[0], 1), Vec2(10, 0)) << c.m_what;
        EXPECT_EQ(corner(tris[0], 2), Vec2(10, 20)) << c.m_what;
        EXPECT_EQ(corner(tris[step], 1), Vec2(10, 20)) << c.m_what;
        EXPECT_EQ(corner(tris[step], 2), Vec2(0, 20)) << c.m_what;
        if (c.m_depth != 0.0f)
        {
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_EQ(tris[k].m_z[0], k % 2 == 0 ? 5.0f : -5.0f) << c.m_what << " triangle " << k;
        }
        else
            EXPECT_EQ(tris[0].m_z[0], 0.0f);
        if (c.m_border)
        {
            // The first wall: the first fan triangle's second to third
            // corner, (F.a, B.a, B.b) then (F.a, F.b, B.b).
            EXPECT_EQ(corner(tris[4], 0), Vec2(10, 0));
            EXPECT_EQ(corner(tris[4], 2), Vec2(10, 20));
            EXPECT_EQ(tris[4].m_z[0], 5.0f);
            EXPECT_EQ(tris[4].m_z[1], -5.0f);
            EXPECT_EQ(tris[5].m_z[1], 5.0f);
            EXPECT_EQ(tris[5].m_z[2], -5.0f);
            // The last wall closes the outline from p3 back to p0.
            EXPECT_EQ(corner(tris[10], 0), Vec2(0, 20));
            EXPECT_EQ(corner(tris[10], 2), Vec2(0, 0));
        }
        root->Destroy();
        m_trees.clear();
    }
}

// A text node's triangles are white with its alpha, its glyphs take its
// colour opaque, and its text group follows the list's running glyph count.
TEST_F(VuriviruRender, TextNodeTrianglesGlyphsAndTextGroup)
{
    CVuriviruObjectPtr root = Root();
    CVuriviruObjectPtr text = Node(root, "text", Quad(0, 0, 40, 20), GTexRes.GetRes(String("#rtvurivirutext"), 0));
    text->m_absolute.m_sprite.m_res->RemoveRef(0); // Node took its own reference
    text->m_absolute.m_alpha = 0.5f;
    text->m_absolute.m_color = 0x00FF0000u;
    text->m_absolute.m_text = UniString(L"AB");
    text->m_absolute.m_textPrepared = UniString(L"AB");
    text->m_absolute.m_textFontResource = String("plain");
    text->m_absolute.m_sprite.m_uvLeftTop = Vec2(0.0f, 0.0f);
    text->m_absolute.m_sprite.m_uvRightBottom = Vec2(0.25f, 0.125f);
    CRenderList& list = GRender.GetCurrentRenderList();
    list.m_vuriviruTextFragmentCount = 5;

    const auto buckets = Traverse(*root);
    ASSERT_EQ(buckets[0].size(), 2u);
    EXPECT_EQ(buckets[0][0].m_color, 0x7FFFFFFFu);
    ASSERT_EQ(list.m_vuriviruTextGroups.Count(), 1u);
    EXPECT_EQ(buckets[0][0].m_textGroup, 1u) << "the group's 1-based index";
    ASSERT_FALSE(GFontRender.m_printed.Empty());
    EXPECT_EQ(GFontRender.m_printed[0].m_colour, 0xFFFF0000u);
    EXPECT_EQ(GFontRender.m_printed[0].m_group, static_cast<int>(SG_VuriviruText));
    const CVuriviruTextFragmentGroup& group = list.m_vuriviruTextGroups[0];
    EXPECT_EQ(group.m_first, 5u);
    EXPECT_GT(group.m_count, 0u);
    EXPECT_EQ(list.m_vuriviruTextFragmentCount, 5u + group.m_count);
    EXPECT_EQ(group.m_rectX1, 0.25f);
    EXPECT_EQ(group.m_rectY1, 0.125f);
}

// Children of m_childOrder A, B, C are visited C, B, A; a node that draws no
// sprite still shows its window, external tree and children.
TEST_F(VuriviruRender, ChildrenFromLastToFirstAndHiddenSpritesKeepTheirSubtree)
{
    CVuriviruObjectPtr root = Root();
    for (const char* id : {"A", "B", "C"})
        Node(root, id, Quad(0, 0, 1, 1))->m_absolute.m_intensity = static_cast<float>(id[0]);
    const auto order = Traverse(*root);
    ASSERT_EQ(order[0].size(), 6u);
    EXPECT_EQ(order[0][0].m_intensity, 'C');
    EXPECT_EQ(order[0][2].m_intensity, 'B');
    EXPECT_EQ(order[0][4].m_intensity, 'A');
    root->Destroy();
    m_trees.clear();

    // Attached each at the front, the draw order is C, B, A: A is drawn
    // last of all.
    CVuriviruObjectPtr front = Root();
    for (const char* id : {"A", "B", "C"})
    {
        CVuriviruObjectPtr child(new CVuriviruObject(String(id)));
        front->AddItem(child, false);
        SetPolygon(*child, Quad(0, 0, 1, 1), m_sprite);
        child->m_absolute.m_intensity = static_cast<float>(id[0]);
    }
    const auto reversed = Traverse(*front);
    ASSERT_EQ(reversed[0].size(), 6u);
    EXPECT_EQ(reversed[0][0].m_intensity, 'A');
    EXPECT_EQ(reversed[0][2].m_intensity, 'B');
    EXPECT_EQ(reversed[0][4].m_intensity, 'C');
    front->Destroy();
    m_trees.clear();

    CVuriviruObjectPtr tree = Root();
    CVuriviruObjectPtr hidden = Node(tree, "hidden", Quad(0, 0, 1, 1));
    hidden->sprite_render = false;
    Node(hidden, "child", Quad(0, 0, 2, 2));
    CVuriviruObjectPtr external(new CVuriviruObject(String("external")));
    SetPolygon(*external, Quad(0, 0, 3, 3), m_sprite);
    hidden->m_absolute.m_external = external;
    IVuriviruWindowPtr window(new CTestWindow);
    hidden->m_window = window;
    CVuriviruObject::TWindowList windows;
    const auto buckets = Traverse(*tree, &windows);
    ASSERT_EQ(buckets.size(), 2u) << "the window ends a bucket";
    ASSERT_EQ(buckets[0].size(), 2u) << "the external tree, before the window";
    EXPECT_EQ(buckets[0][0].m_corners[1].x, 3.0f);
    ASSERT_EQ(buckets[1].size(), 2u) << "the child, after it";
    EXPECT_EQ(buckets[1][0].m_corners[1].x, 2.0f);
    ASSERT_EQ(windows.Count(), 1u);
}

// An empty mask slot under a tree with a base mask takes the base mask; a
// named mask slot keeps its own texture.
TEST_F(VuriviruRender, EmptyMaskSlotTakesTheBaseMask)
{
    m_record.m_baseMask = new CVuriviruObject::CTexture();
    m_mask->AddRef(true, 0);
    m_record.m_baseMask->m_res = m_mask;
    m_record.m_baseMask->m_name = String("vuriviru_mask");
    CVuriviruObjectPtr root = Root();
    Node(root, "plain", Quad(0, 0, 1, 1));
    CVuriviruObjectPtr own = Node(root, "own", Quad(0, 0, 1, 1));
    own->m_absolute.m_mask.m_name = String("missing");
    const auto buckets = Traverse(*root);
    ASSERT_EQ(buckets[0].size(), 4u);
    EXPECT_EQ(buckets[0][0].m_maskTexture, nullptr) << "the named slot's own (empty) texture";
    EXPECT_EQ(buckets[0][2].m_maskTexture, m_mask);
}

// Reset(false) drops the external tree of a random pool (a new pick
// follows) and only resets a fixed one.
TEST_F(VuriviruRender, ResetDropsARandomPoolsExternalTreeAndResetsAFixedOne)
{
    for (const int pool : {3, 1})
    {
        CVuriviruObjectPtr root = Root();
        CVuriviruObjectPtr external(new CVuriviruObject(String("external")));
        external->m_delta = 2.0f;
        root->external_vuriviru_random_pool = pool;
        root->m_absolute.m_external = external;
        root->m_absolute.m_externalName = String("pool");
        root->m_delta = 4.0f;
        root->Reset(false);
        EXPECT_EQ(root->m_delta, 0.0f);
        if (pool == 3)
        {
            EXPECT_FALSE(root->m_absolute.m_external);
            EXPECT_TRUE(root->m_absolute.m_externalName.IsEmpty());
        }
        else
        {
            ASSERT_EQ(root->m_absolute.m_external.Get(), external.Get());
            EXPECT_EQ(external->m_delta, 0.0f) << "reset";
            external->Destroy();
            root->m_absolute.m_external = CVuriviruObjectPtr();
        }
    }
}

// The buckets grow past two and past 8192 triangles (a node per window, a
// fan of 9000 triangles), and keep every triangle.
TEST_F(VuriviruRender, BucketsGrowPastTwoAndPast8192Triangles)
{
    CVuriviruObjectPtr root = Root();
    std::vector<Vec2> fan;
    for (int i = 0; i < 9002; ++i)
        fan.push_back(Vec2(static_cast<float>(i), static_cast<float>(i % 7)));
    for (const char* id : {"a", "b", "c"})
        Node(root, id, fan)->m_window = IVuriviruWindowPtr(new CTestWindow);
    CVuriviruObject::TWindowList windows;
    const auto buckets = Traverse(*root, &windows);
    ASSERT_EQ(buckets.size(), 4u);
    EXPECT_EQ(windows.Count(), 3u);
    for (unsigned b = 0; b < 3; ++b)
    {
        ASSERT_EQ(buckets[b].size(), 9000u) << b;
        EXPECT_EQ(buckets[b][8999].m_corners[2].x, 9001.0f) << b;
    }
    EXPECT_TRUE(buckets[3].empty());
}

// --- Renderer ---

// Init asks for every permutation by its path: the sprite defines by bit,
// lowest first, then "ppVuriviru//FOG" and the compose defines.
TEST_F(VuriviruRender, InitFetchesTheTabledShaderPaths)
{
    const std::pair<unsigned, const char*> paths[] = {
        {0, "vuriviru"},
        {0x001, "vuriviru//HDR"},
        {0x030, "vuriviru//REFRACTION//FOG"},
        {0x1FF, "vuriviru//HDR//TEXTURE_BLEND//RENDER_TO_TEXTURE//TEXTURE_NO_RGB//REFRACTION//FOG//SPECULAR//ALPHA_"
                "TEST//OUTLINE"},
        {512, "ppVuriviru//FOG"},
        {512 + 5, "ppVuriviru//FOG//CHROMATIC_ABERRATION//DESATURATION"},
        {527, "ppVuriviru//FOG//CHROMATIC_ABERRATION//DISTORTION//DESATURATION//USE_MESHVERTEX"}};
    for (const auto& [index, path] : paths)
    {
        ASSERT_NE(GVuriviruRender.m_shaders[index], nullptr) << index;
        EXPECT_EQ(PathText(GVuriviruRender.m_shaders[index]), path);
        EXPECT_NE(GVuriviruRender.m_shaders[index]->GetRenderObjectIndex(), 0u) << path << " is in the sample cache";
    }
    for (const CShaderRes* shader : GVuriviruRender.m_shaders)
        EXPECT_NE(shader, nullptr);
}

// A refracting screen tree goes to group 38 with REFRACTION and FOG and
// without HDR; the same tree on a mesh (through the target) does not
// refract.
TEST_F(VuriviruRender, RefractingScreenTreeDrawsInGroup38AndNotOnAMesh)
{
    CVuriviruObjectPtr root = Root();
    root->refr_scale = 0.5f;
    Node(root, "quad", Quad(0, 0, 10, 10));
    DrawScreen(*root);
    ASSERT_EQ(Fragments(), 2u);
    EXPECT_EQ(Fragment(0).m_sortGroup, static_cast<uint32_t>(SG_HUD2));
    const std::string path = FragmentShader(0);
    EXPECT_TRUE(HasDefine(path, "REFRACTION")) << path;
    EXPECT_TRUE(HasDefine(path, "FOG")) << path;
    EXPECT_FALSE(HasDefine(path, "HDR")) << path;
    EXPECT_EQ(Fragment(0).m_blendState, 2);
    const float* refraction = Constant(Fragment(0), "VuriviruRefractionParams");
    ASSERT_NE(refraction, nullptr);
    EXPECT_FLOAT_EQ(refraction[1], 0.5f * 720.0f / 1280.0f);

    NewFrame();
    CTestGeometry mesh;
    mesh.SetMeshes({{Box(Vec3(0, 0, 0), Vec3(1, 1, 1)), 2}});
    DrawScreen(*root, SG_HUD3, nullptr, &mesh);
    ASSERT_GE(Fragments(), 2u);
    EXPECT_EQ(Fragment(0).m_sortGroup, static_cast<uint32_t>(SG_VuriviruGroups));
    EXPECT_FALSE(HasDefine(FragmentShader(0), "REFRACTION")) << FragmentShader(0);
    EXPECT_TRUE(HasDefine(FragmentShader(0), "RENDER_TO_TEXTURE")) << FragmentShader(0);
}

// An atlas bucket of 4097 triangles asks for 12291 vertices of the 12288:
// the message at priority 4, nothing of the bucket drawn.
TEST_F(VuriviruRender, AtlasBucketPastTheStreamLogsAndDrawsNothing)
{
    CVuriviruObjectPtr root = Root();
    WithAtlas(*root);
    std::vector<Vec2> fan;
    for (int i = 0; i < 4099; ++i)
        fan.push_back(Vec2(std::cos(0.001f * i) * 100.0f, std::sin(0.001f * i) * 100.0f));
    Node(root, "fan", fan);
    CWarningLog log;
    DrawScreen(*root);
    EXPECT_EQ(Fragments(), 0u);
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0].m_priority, LOG_WARNING);
    EXPECT_EQ(log.m_logged[0].m_text, "Vuriviru vertex buffer too small! (wanted to lock 12291 verts, max is 12288)\n");
}

// One node with a window: two buckets, the window rendered after the
// triangles drawn before it and before those after it.
TEST_F(VuriviruRender, WindowIsRenderedBetweenItsTwoBuckets)
{
    CVuriviruObjectPtr root = Root();
    Node(root, "after", Quad(0, 0, 1, 1));
    CVuriviruObjectPtr framed = Node(root, "framed", Quad(0, 0, 2, 2));
    CTestWindow* window = new CTestWindow;
    framed->m_window = IVuriviruWindowPtr(window);
    DrawScreen(*root);
    EXPECT_EQ(Fragments(), 4u);
    ASSERT_EQ(window->m_fragmentsAtRender.size(), 1u);
    EXPECT_EQ(window->m_fragmentsAtRender[0], 2u) << "the framed node's two triangles come first";

    NewFrame();
    VDrawVuriviru.ForceSet(0);
    DrawScreen(*root);
    EXPECT_EQ(Fragments(), 0u);
    EXPECT_EQ(window->m_fragmentsAtRender.size(), 1u) << "r_draw_vuriviru 0 draws no window either";
}

// One fragment per triangle, its three corners' colour and the sort depth
// growing by 0.01 in traversal order; an atlas tree makes one fragment per
// batch of like triangles.
TEST_F(VuriviruRender, TrianglesTakeGrowingSortDepthsAndAtlasTreesBatch)
{
    CVuriviruObjectPtr root = Root();
    CVuriviruObjectPtr quad = Node(root, "quad", Quad(0, 0, 10, 10));
    quad->m_absolute.m_color = 0x80FF8000u;
    quad->m_absolute.m_alpha = 0.5f;
    quad->m_absolute.m_intensity = 0.5f;
    Node(root, "second", Quad(0, 0, 5, 5));
    GVuriviruRender.Draw(root.Get(), SG_HUD3, Matrix::Identity(), 0.5f, nullptr, nullptr, false, nullptr, nullptr,
                         nullptr, 0);
    ASSERT_EQ(Fragments(), 4u);
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_NEAR(Fragment(k).m_sortBias, 0.01f * k, 1e-6f) << k;
    // "second" is visited first; the quad's corners come after.
    const SVuriviruVertex* v = VuriviruVertices(Fragment(2));
    EXPECT_FLOAT_EQ(v[0].m_color[0], 0.5f);
    EXPECT_FLOAT_EQ(v[0].m_color[1], 128.0f * 0.5f / 255.0f);
    EXPECT_FLOAT_EQ(v[0].m_color[3], 127.0f * 0.5f / 255.0f) << "alpha byte of 0.5, times the tree's alpha";

    NewFrame();
    WithAtlas(*root);
    quad->m_absolute.m_alphaTest = true;
    quad->m_absolute.m_alphaTestRef = 0.5f;
    // Taller than in the frame before, so that no vertex left from it passes.
    quad->m_absolute.m_points[2].y = 20.0f;
    quad->m_absolute.m_points[3].y = 20.0f;
    DrawScreen(*root);
    ASSERT_EQ(Fragments(), 2u) << "one batch per run of like triangles";
    EXPECT_EQ(Fragment(0).m_count, 6u);
    // Each batch's vertices are its own run's corners, in fan order:
    // "second" (5 by 5) first, then the quad (10 by 20).
    for (unsigned b = 0; b < 2; ++b)
    {
        const float w = b == 0 ? 5.0f : 10.0f;
        const float h = b == 0 ? 5.0f : 20.0f;
        const SVuriviruVertex* corners = VuriviruVertices(Fragment(b));
        const float expected[6][2] = {{0, 0}, {w, 0}, {w, h}, {0, 0}, {w, h}, {0, h}};
        for (unsigned k = 0; k < 6; ++k)
        {
            EXPECT_EQ(corners[k].m_position[0], expected[k][0]) << "batch " << b << ", corner " << k;
            EXPECT_EQ(corners[k].m_position[1], expected[k][1]) << "batch " << b << ", corner " << k;
        }
    }
    EXPECT_EQ(Fragment(0).m_textures[0], m_atlasTexture->GetRenderObjectIndex());
    EXPECT_TRUE(HasDefine(FragmentShader(1), "ALPHA_TEST")) << FragmentShader(1);
    EXPECT_TRUE(HasDefine(FragmentShader(1), "TEXTURE_BLEND")) << FragmentShader(1);
    EXPECT_EQ(Fragment(0).m_sortBias, 0.0f);
}

// Blend, depth-stencil and rasterizer states, the world-box flag and the
// object constant for a table of trees.
TEST_F(VuriviruRender, StatesAndConstantsFollowTheGroupAndTheTree)
{
    struct SCase
    {
        const char* m_what;
        ESortGroup m_group;
        bool m_atlas;
        bool m_raster;
        uint8_t m_blend, m_depthStencil, m_rasterizer;
        uint32_t m_flags;
        bool m_hdr, m_fog;
    };
    const SCase cases[] = {
        {"screen", SG_HUD3, false, false, 8, 3, 2, 0, false, false},
        {"screen atlas", SG_HUD3, true, false, 20, 3, 2, 0, false, false},
        {"translucent", SG_Translucent1, false, true, 8, 34, 0, 1, true, true},
        {"decals", SG_ComposeDecalsSorted1, false, false, 8, 26, 2, 1, true, true},
        {"weapon", SG_WeaponTranslucent1, false, false, 8, 35, 2, 1, true, true},
        {"weapon 2", SG_WeaponTranslucent2, false, false, 8, 6, 2, 1, true, true},
        {"translucent 2", SG_Translucent2, false, false, 8, 36, 2, 1, true, false},
        {"overlay", SG_Overlay1, false, false, 8, 3, 2, 1, true, true},
    };
    const Box box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    for (const SCase& c : cases)
    {
        NewFrame();
        CVuriviruObjectPtr root = Root();
        if (c.m_atlas)
            WithAtlas(*root);
        Node(root, "quad", Quad(0, 0, 1, 1));
        Matrix m = Matrix::Identity();
        m.SetTranslation(Vec3(1, 2, 3));
        GVuriviruRender.Draw(root.Get(), c.m_group, m, 1.0f, nullptr, c.m_group == SG_HUD3 ? nullptr : &box, c.m_raster,
                             nullptr, nullptr, nullptr, 0);
        ASSERT_GE(Fragments(), 1u) << c.m_what;
        const SFragmentObject& f = Fragment(0);
        EXPECT_EQ(f.m_sortGroup, static_cast<uint32_t>(c.m_group)) << c.m_what;
        EXPECT_EQ(f.m_blendState, c.m_blend) << c.m_what;
        EXPECT_EQ(f.m_depthStencilState, c.m_depthStencil) << c.m_what;
        EXPECT_EQ(f.m_rasterizerState, c.m_rasterizer) << c.m_what;
        EXPECT_EQ(f.m_flags & 1u, c.m_flags) << c.m_what;
        const std::string path = FragmentShader(0);
        EXPECT_EQ(HasDefine(path, "HDR"), c.m_hdr) << c.m_what << ": " << path;
        EXPECT_EQ(HasDefine(path, "FOG"), c.m_fog) << c.m_what << ": " << path;
        const float* rows = Constant(f, "ObjectToWorld");
        ASSERT_NE(rows, nullptr) << c.m_what;
        EXPECT_EQ(rows[3], 1.0f) << c.m_what << ": row 0 ends with the x translation";
        EXPECT_EQ(rows[7], 2.0f) << c.m_what;
        EXPECT_EQ(rows[11], 3.0f) << c.m_what;
    }
}

// The manager draws its playing trees on the screen in the order they
// started.
TEST_F(VuriviruRender, ManagerDrawsItsPlayingTreesInStartOrder)
{
    std::vector<int> ids;
    for (const uint32_t color : {0xFFFF0000u, 0xFF0000FFu})
    {
        CVuriviruObjectPtr tree(new CVuriviruObject(String("tree")));
        CVuriviruObjectPtr node(new CVuriviruObject(String("node")));
        tree->AddItem(node, true);
        ids.push_back(GVuriviruManager.Start(tree, 0.0f, 0.0f, false, false));
        SetPolygon(*node, Quad(0, 0, 1, 1), m_sprite);
        node->m_absolute.m_color = color;
    }
    GVuriviruManager.Render();
    ASSERT_EQ(Fragments(), 4u);
    EXPECT_EQ(VuriviruVertices(Fragment(0))[0].m_color[0], 1.0f) << "the red tree, started first";
    EXPECT_EQ(VuriviruVertices(Fragment(2))[0].m_color[2], 1.0f) << "then the blue one";
    for (const int id : ids)
        GVuriviruManager.Stop(id, 0.0f);
}

// A specular triangle with a normal map takes SPECULAR, the normal map and
// the light cube as its fourth and fifth textures and its specular values;
// an outlined tree takes OUTLINE and the main texture's texel offset.
TEST_F(VuriviruRender, SpecularAndOutlineConstants)
{
    CVuriviruObjectPtr root = Root();
    root->sprite_outline_enabled = true;
    CVuriviruObjectPtr quad = Node(root, "quad", Quad(0, 0, 1, 1));
    quad->m_absolute.m_specularIntensity = 0.5f;
    quad->m_absolute.m_specularPower = 8.0f;
    m_mask->AddRef(true, 0);
    quad->m_absolute.m_normal.m_res = m_mask;
    DrawScreen(*root);
    ASSERT_EQ(Fragments(), 2u);
    const std::string path = FragmentShader(0);
    EXPECT_TRUE(HasDefine(path, "SPECULAR")) << path;
    EXPECT_TRUE(HasDefine(path, "OUTLINE")) << path;
    EXPECT_EQ(Fragment(0).m_textures[3], m_mask->GetRenderObjectIndex());
    EXPECT_EQ(Fragment(0).m_textures[4], TextureIdOf(GVuriviruRender.m_lightCube));
    const float* specular = Constant(Fragment(0), "VuriviruSpecularParams");
    ASSERT_NE(specular, nullptr);
    EXPECT_EQ(specular[0], 0.5f);
    EXPECT_EQ(specular[1], 8.0f);
    const float* offset = Constant(Fragment(0), "VuriviruOutlineUVOffset");
    ASSERT_NE(offset, nullptr);
    const float w = static_cast<float>(std::max(1u, m_sprite->GetWidth()));
    EXPECT_EQ(offset[0], 1.0f / w);
    EXPECT_EQ(offset[1], 0.0f);
    EXPECT_NE(Constant(Fragment(0), "VuriviruTangentToWorld"), nullptr);
}

// --- Render-target compose ---

// A mesh tree farther than r_vuriviru_pp_min_distance draws directly, and
// with r_vuriviru_pp_enable 0 at any distance; a screen tree with neutral
// post-process values goes through the target with compose shader 0.
TEST_F(VuriviruRender, RenderTargetDecision)
{
    m_host.m_hasCamera = true;
    m_host.m_camera.m_position = Vec3(0, 0, 0);
    const Box near(Vec3(4, -1, -1), Vec3(6, 1, 1));
    const Box far(Vec3(20, -1, -1), Vec3(22, 1, 1));
    CTestGeometry mesh;
    mesh.SetMeshes({{Box(Vec3(0, 0, 0), Vec3(1, 1, 1)), 2}});
    CVuriviruObjectPtr root = Root();
    Node(root, "quad", Quad(0, 0, 1, 1));
    struct SCase
    {
        const char* m_what;
        const Box* m_box;
        int m_enable;
        bool m_target;
    };
    const SCase cases[] = {{"near", &near, 1, true}, {"far", &far, 1, false}, {"near, disabled", &near, 0, false}};
    for (const SCase& c : cases)
    {
        VVuriviruPPEnable.ForceSet(c.m_enable);
        const CPPVuriviruParams params = CVuriviruRender::DecidePostProcess(root.Get(), c.m_box, &mesh, 0);
        EXPECT_EQ(params.m_enabled, c.m_target) << c.m_what;
        EXPECT_FALSE(params.m_useDesaturation || params.m_useDistortion || params.m_useChromaticAberration);
    }
    VVuriviruPPEnable.ForceSet(1);

    NewFrame();
    m_record.m_postProcess = true;
    DrawScreen(*root);
    ASSERT_EQ(Fragments(), 3u) << "two triangles into the target, one compose quad";
    EXPECT_EQ(Fragment(0).m_sortGroup, static_cast<uint32_t>(SG_VuriviruGroups));
    EXPECT_EQ(Fragment(0).m_blendState, 20) << "the target's alpha keeps what shows behind";
    const SFragmentObject& compose = Fragment(2);
    EXPECT_EQ(compose.m_sortGroup, static_cast<uint32_t>(SG_HUD3));
    EXPECT_EQ(compose.m_blendState, 14);
    EXPECT_EQ(compose.m_count, 6u);
    EXPECT_EQ(compose.m_vuriviruGroup, 1u);
    EXPECT_EQ(FragmentShader(2), "ppVuriviru//FOG");
    const CRenderList& list = GRender.GetCurrentRenderList();
    ASSERT_EQ(list.m_vuriviruGroups.Count(), 1u);
    const CVuriviruFragmentGroup& group = list.m_vuriviruGroups[0];
    EXPECT_EQ(group.m_first, 0u);
    EXPECT_EQ(group.m_count, 2u);
    EXPECT_EQ(group.m_pixelWidth, 1280.0f) << "a screen group at the render size";
    EXPECT_EQ(group.m_viewRight, 1.0f);
    EXPECT_EQ(list.m_vuriviruFragmentCount, 2u);

    // An atlas tree's group counts its one batch, which the target draws.
    NewFrame();
    WithAtlas(*root);
    DrawScreen(*root);
    ASSERT_EQ(GRender.GetCurrentRenderList().m_vuriviruGroups.Count(), 1u);
    EXPECT_EQ(GRender.GetCurrentRenderList().m_vuriviruGroups[0].m_count, 1u);
    EXPECT_EQ(Fragment(0).m_count, 6u);
}

// With a clip box each chunk's group takes its chunk box; a chunk past the
// boxes given takes its mesh's box.
TEST_F(VuriviruRender, ChunkPastTheChunkBoxesTakesItsMeshBox)
{
    CTestGeometry mesh;
    const Box first(Vec3(0, 0, 0), Vec3(1, 1, 1));
    const Box second(Vec3(2, 2, 2), Vec3(3, 3, 3));
    mesh.SetMeshes({{first, 2}, {second, 2}});
    CVuriviruObjectPtr root = Root();
    Node(root, "quad", Quad(0, 0, 1, 1));
    const Box clip(Vec3(0, 0, 0), Vec3(64, 64, 0));
    const Box chunkBoxes[1] = {Box(Vec3(0, 0, 0), Vec3(32, 32, 0))};
    GVuriviruRender.Draw(root.Get(), SG_Translucent1, Matrix::Identity(), 1.0f, &clip, nullptr, false, &mesh, nullptr,
                         chunkBoxes, 1);
    const CRenderList& list = GRender.GetCurrentRenderList();
    ASSERT_EQ(list.m_vuriviruGroups.Count(), 2u);
    EXPECT_EQ(list.m_vuriviruGroups[0].m_uvBox, chunkBoxes[0]);
    EXPECT_EQ(list.m_vuriviruGroups[1].m_uvBox, second);
    EXPECT_EQ(list.m_vuriviruGroups[1].m_boxFromChunk, 1);
    EXPECT_EQ(list.m_vuriviruGroups[1].m_clipBox, clip);
    EXPECT_EQ(list.m_vuriviruGroups[1].m_first, 2u) << "after the first group's two triangles";
}

TEST_F(VuriviruRender, ComputeUVBoxCoversTheTrianglesWithinTheRenderSize)
{
    struct SCase
    {
        Vec2 m_min, m_max;
        Vec3 m_expected;
    };
    const SCase cases[] = {{{100.0f, 50.0f}, {300.2f, 200.7f}, {300.0f, 201.0f, 0.0f}},
                           {{-50.0f, -30.0f}, {-20.0f, -10.0f}, {-1.0f, -1.0f, 0.0f}},
                           {{0.0f, 0.0f}, {2000.0f, 900.0f}, {1280.0f, 720.0f, 0.0f}}};
    for (const SCase& c : cases)
    {
        CRenderTris tri;
        tri.m_corners[0] = CVuriviruPoint{c.m_min.x, c.m_min.y};
        tri.m_corners[1] = CVuriviruPoint{c.m_max.x, c.m_min.y};
        tri.m_corners[2] = CVuriviruPoint{c.m_max.x, c.m_max.y};
        Box box;
        CVuriviruRender::ComputeUVBox(box, &tri, 1);
        EXPECT_EQ(box.min, Vec3(0, 0, 0));
        EXPECT_EQ(box.max, c.m_expected) << c.m_max.x;
    }
}

// The group's size: forced to a percentage of the render size; from the
// projected corners; the full size with a corner behind the camera.
TEST_F(VuriviruRender, ComposeGroupSize)
{
    GRender.m_renderWidth = 1920;
    GRender.m_renderHeight = 1080;
    m_host.m_hasCamera = true;
    struct SCase
    {
        const char* m_what;
        int m_forceRes;
        float m_behind; // the view-projection's z row: negative puts every corner behind
        float m_width, m_height;
    };
    const SCase cases[] = {{"forced", 50, 1.0f, 960.0f, 540.0f},
                           {"projected", 0, 1.0f, 1920.0f, 540.0f},
                           {"behind", 0, -1.0f, 1920.0f, 1080.0f}};
    for (const SCase& c : cases)
    {
        NewFrame();
        VVuriviruForceRes.ForceSet(c.m_forceRes);
        Matrix viewProj = Matrix::Identity();
        viewProj(2, 2) = c.m_behind;
        viewProj(3, 2) = c.m_behind;
        m_host.m_camera.m_viewProj = viewProj;
        unsigned index = 0;
        CVuriviruFragmentGroup* group = GRender.GetCurrentRenderList().CreateVuriviruFragmentGroup(index);
        group->m_uvBox = Box(Vec3(-1.0f, -0.5f, 0.0f), Vec3(1.0f, 0.5f, 0.0f));
        const float rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        GVuriviruRender.RenderToTextureComposeQuad(GRender.m_geometries[GVuriviruRender.m_stream], group, index,
                                                   SG_Translucent1, CPPVuriviruParams(), Matrix::Identity(), rows,
                                                   nullptr, 0, false, nullptr);
        group = &GRender.GetCurrentRenderList().m_vuriviruGroups[index - 1];
        EXPECT_EQ(group->m_pixelWidth, c.m_width) << c.m_what;
        EXPECT_EQ(group->m_pixelHeight, c.m_height) << c.m_what;
    }
}

// A screen tree of an atlas has its vertices written by the walk itself; a
// refracting one still goes through the triangle records. Both give the
// same vertices, batches and window order for a tree of every kind of node:
// flat, deep with walls, alpha tested, with a mask of its own, a text node,
// one with a window and a hidden one.
TEST_F(VuriviruRender, AtlasBatchesWrittenByTheWalkMatchTheRecords)
{
    CVuriviruObjectPtr root = Root();
    WithAtlas(*root);
    Node(root, "flat", Quad(0, 0, 10, 10))->m_absolute.m_color = 0x80FF8000u;
    // Between two like nodes in the draw order: its own mask alone parts it
    // from them.
    CVuriviruObjectPtr masked = Node(root, "masked", Quad(2, 2, 8, 9));
    masked->m_absolute.m_mask.m_name = String("own");
    m_mask->AddRef(true, 0);
    masked->m_absolute.m_mask.m_res = m_mask;
    CVuriviruObjectPtr deep = Node(root, "deep", Quad(5, 5, 15, 25));
    deep->m_absolute.m_depth = 4.0f;
    deep->m_absolute.m_depthBorder = true;
    deep->m_absolute.m_intensity = 0.25f;
    CVuriviruObjectPtr tested = Node(root, "tested", Quad(1, 2, 3, 4));
    tested->m_absolute.m_alphaTest = true;
    tested->m_absolute.m_alphaTestRef = 0.5f;
    CVuriviruObjectPtr text = Node(root, "text", Quad(0, 0, 40, 20), GTexRes.GetRes(String("#rtvurivirutext"), 0));
    text->m_absolute.m_sprite.m_res->RemoveRef(0); // Node took its own reference
    text->m_absolute.m_text = UniString(L"AB");
    text->m_absolute.m_textPrepared = UniString(L"AB");
    text->m_absolute.m_textFontResource = String("plain");
    CVuriviruObjectPtr framed = Node(root, "framed", Quad(3, 3, 6, 6));
    CTestWindow* window = new CTestWindow;
    framed->m_window = IVuriviruWindowPtr(window);
    Node(framed, "inside", Quad(7, 7, 9, 12))->m_absolute.m_alpha = 0.25f;
    Node(root, "hidden", Quad(0, 0, 50, 50))->visible = false;
    Node(root, "last", Quad(4, 1, 6, 30));

    // The glyphs' fragments (group 46) may come before or after a bucket's
    // in the list: the text is printed as the walk meets it, and the list is
    // sorted by group.
    struct SDrawn
    {
        std::vector<SVuriviruVertex> m_vertices;
        std::vector<std::vector<unsigned>> m_batches; // first, count, main, mask, text group
        unsigned m_beforeWindow = 0;                  // the batches drawn before the window
    };
    const auto draw = [&]
    {
        NewFrame();
        DrawScreen(*root);
        SDrawn drawn;
        const CGeometryObject& stream = GRender.m_geometries[GVuriviruRender.m_stream];
        const auto* vertices = reinterpret_cast<const SVuriviruVertex*>(stream.m_backData->Data());
        drawn.m_vertices.assign(vertices, vertices + stream.m_backData->Count() / sizeof(SVuriviruVertex));
        for (unsigned i = 0; i < Fragments(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            if (f.m_sortGroup == static_cast<uint32_t>(SG_VuriviruText))
                continue;
            drawn.m_batches.push_back(
                {f.m_baseVertex, f.m_count, f.m_textures[0], f.m_textures[1], f.m_vuriviruTextGroup});
            if (!window->m_fragmentsAtRender.empty() && i < window->m_fragmentsAtRender.back())
                ++drawn.m_beforeWindow;
        }
        return drawn;
    };
    const SDrawn written = draw();
    ASSERT_EQ(window->m_fragmentsAtRender.size(), 1u);
    root->refr_scale = 0.5f;
    const SDrawn recorded = draw();
    ASSERT_EQ(window->m_fragmentsAtRender.size(), 2u);
    EXPECT_EQ(written.m_beforeWindow, 1u) << "the last node's and the framed one's triangles, one batch";
    EXPECT_EQ(written.m_beforeWindow, recorded.m_beforeWindow);

    // The fan of every drawn node, the deep one's back copies and walls:
    // 2 + (4 + 8) + 2 + 2 + 2 + 2 + 2 + 2 triangles.
    ASSERT_EQ(written.m_vertices.size(), 3u * 26u);
    ASSERT_EQ(written.m_vertices.size(), recorded.m_vertices.size());
    EXPECT_EQ(std::memcmp(written.m_vertices.data(), recorded.m_vertices.data(),
                          written.m_vertices.size() * sizeof(SVuriviruVertex)),
              0);
    EXPECT_EQ(written.m_batches, recorded.m_batches);
    // The window ends the first bucket and its child's triangles begin the
    // next: at least the masked, tested and text nodes make batches of
    // their own.
    EXPECT_GE(written.m_batches.size(), 6u);
}

// A stream filled to the last vertex by one atlas tree leaves the next none:
// its bucket logs what it wanted and draws nothing, and the stream is not
// left locked, so the next frame draws it.
TEST_F(VuriviruRender, AtlasTreeAfterAFullStreamLogsAndTheNextFrameDraws)
{
    CVuriviruObjectPtr filler = Root();
    WithAtlas(*filler);
    std::vector<Vec2> fan;
    for (int i = 0; i < 4098; ++i) // 4096 triangles: all 12288 vertices
        fan.push_back(Vec2(std::cos(0.001f * i) * 100.0f, std::sin(0.001f * i) * 100.0f));
    Node(filler, "fan", fan);
    CVuriviruObjectPtr quad = Root();
    WithAtlas(*quad);
    Node(quad, "quad", Quad(0, 0, 4, 4));
    CWarningLog log;
    DrawScreen(*filler);
    ASSERT_EQ(Fragments(), 1u);
    DrawScreen(*quad);
    EXPECT_EQ(Fragments(), 1u) << "nothing of the quad";
    ASSERT_EQ(log.m_logged.size(), 1u);
    EXPECT_EQ(log.m_logged[0].m_text, "Vuriviru vertex buffer too small! (wanted to lock 6 verts, max is 12288)\n");

    NewFrame();
    DrawScreen(*quad);
    EXPECT_EQ(Fragments(), 1u);
    EXPECT_EQ(log.m_logged.size(), 1u);
}
} // namespace

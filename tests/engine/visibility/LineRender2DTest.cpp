// The line renderer's 2D calls without a device: for each call the batch it
// writes (sort group, primitive, variant, states) and its vertices in order,
// with colours scaled by the alpha scale or written raw, and texture
// coordinates.
#include "tests/support/RenderInternals.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Alpha 0xFF, scaled by 0.5 in the tables: 0x80.
constexpr uint32_t Color = 0xFF102030u;
// Half of 255 is 127.5 and the expected byte is 128, so the scaled alpha rounds up where cutting
// it off would give 0x7F. Red, green and blue stay as they were.
constexpr uint32_t Scaled = 0x80102030u;

// One expected vertex. The texture coordinates default to 0, so the rows for untextured calls can
// leave them out and still have them compared.
struct SVertex
{
    float x, y;
    uint32_t color;
    float u = 0.0f, v = 0.0f;
};

// One expected fragment. The tables fill it by position, so the order of the fields here is the
// order of the values in each row.
struct SBatch
{
    ESortGroup group;
    EPrimType prim;
    const char* shader;
    std::vector<SVertex> vertices;
};

// A texture object of the given size in texels for the texture resource.
class CSizedTexture
{
public:
    // The size is set on the texture object, not on the resource. The image calls take from it
    // both the area an image covers and the width of half a texel.
    CSizedTexture(unsigned width, unsigned height)
        : m_texture(Path())
    {
        m_object = GRender.GetNewTextureObject(m_texture);
        m_object->m_textureInfo.width = width;
        m_object->m_textureInfo.height = height;
    }
    // The object comes from GRender, so this class discards its flags and does not delete it. The
    // body runs before the members are destroyed, so m_texture still exists at this point.
    ~CSizedTexture() { m_object->m_flags.Discard(); }
    CTextureRes* operator->() { return &m_texture; }
    CTextureRes* Get() { return &m_texture; }

private:
    // Static because it runs in the initialiser list, before any member exists. Each instance gets
    // the same path, so two textures in one test differ by their resource and texture object and
    // not by name.
    static CPath Path()
    {
        CPath path;
        path.Set("sized");
        return path;
    }
    CTextureRes m_texture;
    CTextureObject* m_object;
};

// Adds to the line renderer's fixture a comparison of a whole frame with a table: the fragments
// are matched first, then the vertices inside each one.
class LineRender2D : public LineRenderFixture
{
protected:
    // Every fragment of the frame is a batch of the call, in order; their
    // vertices as expected (uv compared where the batch is textured or the
    // case says so).
    void ExpectBatches(const std::string& what, const std::vector<SBatch>& batches, bool compareUV)
    {
        // A failed ASSERT leaves this helper but not the test that called it. The count is checked
        // first because the loop below indexes the fragments by the expected number.
        ASSERT_EQ(FragmentCount(), batches.size()) << what;
        for (unsigned b = 0; b < batches.size(); ++b)
        {
            const SBatch& expected = batches[b];
            const SFragmentObject& f = Fragment(b);
            EXPECT_EQ(f.m_sortGroup, expected.group) << what;
            EXPECT_EQ(f.m_primType, expected.prim) << what;
            EXPECT_EQ(ShaderPath(f.m_shader), expected.shader) << what;
            EXPECT_EQ(f.m_blendState, BS_ALPHA_RGB) << what;
            // The same guard for the vertices: with a different count, the loop would read
            // positions that do not belong to this fragment.
            ASSERT_EQ(f.m_count, expected.vertices.size()) << what;
            const UtilVertex* v = Vertices(f);
            for (unsigned i = 0; i < expected.vertices.size(); ++i)
            {
                // Positions and texture coordinates are compared with a tolerance of a few float
                // steps, since some come out of arithmetic. The depth and the colour have to match
                // exactly.
                const SVertex& e = expected.vertices[i];
                EXPECT_FLOAT_EQ(v[i].m_pos.x, e.x) << what << " vertex " << i;
                EXPECT_FLOAT_EQ(v[i].m_pos.y, e.y) << what << " vertex " << i;
                EXPECT_EQ(v[i].m_pos.z, 0.0f) << what << " vertex " << i;
                EXPECT_EQ(v[i].m_color, e.color) << what << " vertex " << i;
                if (compareUV)
                {
                    EXPECT_FLOAT_EQ(v[i].m_uv.x, e.u) << what << " vertex " << i;
                    EXPECT_FLOAT_EQ(v[i].m_uv.y, e.v) << what << " vertex " << i;
                }
            }
        }
    }
};

// The shader name and its options as ShaderPath joins them. The whole string is compared, so an
// option too many or too few fails the case as well.
constexpr const char* Plain = "lineTranslucent//WORLD_SPACE//VERTEX_COLOR";
constexpr const char* Textured = "lineTranslucent//WORLD_SPACE//TEXTURE_COLOR";

// The untextured calls, with the alpha scale at 0.5.
TEST_F(LineRender2D, UntexturedCallsWriteTheirVerticesInOrderWithTheirColours)
{
    // The draw is stored and runs later in the loop, so whatever a lambda captures by reference
    // has to live until the loop ends. An empty list of batches means that the call must add no
    // fragment at all.
    struct SCase
    {
        const char* what;
        std::function<void()> draw;
        std::vector<SBatch> batches;
    };
    // The two segments do not touch. Closing them therefore shows as one extra segment from the
    // last end (7, 8) back to the first start (1, 2), and the gap between (3, 4) and (5, 6) stays
    // open.
    TDynArray<TPair<Vec2, Vec2>> segments;
    segments.PushBack({Vec2(1, 2), Vec2(3, 4)});
    segments.PushBack({Vec2(5, 6), Vec2(7, 8)});
    // Closing needs a first and a last segment. With none there is nothing to join, and the call
    // must draw nothing.
    const TDynArray<TPair<Vec2, Vec2>> noSegments;
    TDynArray<Vec2> points;
    points.PushBack(Vec2(0, 0));
    points.PushBack(Vec2(10, 0));
    points.PushBack(Vec2(10, 10));
    // A single point makes no segment, and closing it must not add one from the point to itself.
    TDynArray<Vec2> onePoint;
    onePoint.PushBack(Vec2(3, 3));
    CLineRender& r = GLineRender;
    // Quads and frames sort their corners on each axis: (100, 50) and (10, 20) become low (10, 20)
    // and high (100, 50). Lines keep their ends as given. The arrowhead's side offset is half the
    // width, 4 / 2 = 2, and its apex lies 3 x 2 = 6 ahead, at y = 16. A curve of n points gives n
    // - 1 segments, with inner points written twice. At t = 0.5 the straight Bezier gives (0 + 3 x
    // 10 + 3 x 20 + 30) / 8 = 15. A curve's segments keep the raw colour while its arrowhead is
    // scaled, and a negative arrow position leaves the arrowhead out.
    const std::vector<SCase> cases = {
        {"quad, corners swapped",
         [&] { r.DrawQuad2D(Color, Vec2(100, 50), Vec2(10, 20), SG_Console); },
         {{SG_Console,
           PT_TRIANGLE_LIST,
           Plain,
           {{10, 20, Scaled},
            {100, 20, Scaled},
            {10, 50, Scaled},
            {10, 50, Scaled},
            {100, 20, Scaled},
            {100, 50, Scaled}}}}},
        {"gradient quad: c4 left, c2 right",
         [&] { r.DrawQuad2D(0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, Vec2(0, 0), Vec2(8, 4), SG_HUD1); },
         {{SG_HUD1,
           PT_TRIANGLE_LIST,
           Plain,
           {{0, 0, 0x80000004u},
            {8, 0, 0x80000002u},
            {0, 4, 0x80000004u},
            {0, 4, 0x80000004u},
            {8, 0, 0x80000002u},
            {8, 4, 0x80000002u}}}}},
        {"frame in four colours",
         [&] { r.DrawRect2D(0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, Vec2(9, 7), Vec2(1, 2), SG_HUD3); },
         {{SG_HUD3,
           PT_LINE_LIST,
           Plain,
           {{1, 2, 0x80000001u},
            {1, 7, 0x80000001u},
            {1, 7, 0x80000002u},
            {9, 7, 0x80000002u},
            {9, 7, 0x80000003u},
            {9, 2, 0x80000003u},
            {9, 2, 0x80000004u},
            {1, 2, 0x80000004u}}}}},
        {"frame in two colours: left and bottom c1, right and top c2",
         [&] { r.DrawRect2D(0xFF000001u, 0xFF000002u, Vec2(1, 2), Vec2(9, 7), SG_HUD3); },
         {{SG_HUD3,
           PT_LINE_LIST,
           Plain,
           {{1, 2, 0x80000001u},
            {1, 7, 0x80000001u},
            {1, 7, 0x80000001u},
            {9, 7, 0x80000001u},
            {9, 7, 0x80000002u},
            {9, 2, 0x80000002u},
            {9, 2, 0x80000002u},
            {1, 2, 0x80000002u}}}}},
        {"frame in one colour",
         [&] { r.DrawRect2D(Color, Vec2(1, 2), Vec2(9, 7), SG_HUD3); },
         {{SG_HUD3,
           PT_LINE_LIST,
           Plain,
           {{1, 2, Scaled},
            {1, 7, Scaled},
            {1, 7, Scaled},
            {9, 7, Scaled},
            {9, 7, Scaled},
            {9, 2, Scaled},
            {9, 2, Scaled},
            {1, 2, Scaled}}}}},
        {"line",
         [&] { r.DrawLine(Color, Vec2(3, 4), Vec2(1, 2), SG_Console); },
         {{SG_Console, PT_LINE_LIST, Plain, {{3, 4, Scaled}, {1, 2, Scaled}}}}},
        {"segments",
         [&] { r.DrawLines(Color, segments, false); },
         {{SG_HUD3, PT_LINE_LIST, Plain, {{1, 2, Scaled}, {3, 4, Scaled}, {5, 6, Scaled}, {7, 8, Scaled}}}}},
        {"segments, closed",
         [&] { r.DrawLines(Color, segments, true); },
         {{SG_HUD3,
           PT_LINE_LIST,
           Plain,
           {{1, 2, Scaled}, {3, 4, Scaled}, {5, 6, Scaled}, {7, 8, Scaled}, {7, 8, Scaled}, {1, 2, Scaled}}}}},
        {"no segments, closed", [&] { r.DrawLines(Color, noSegments, true); }, {}},
        {"polyline of three points",
         [&] { r.Draw2D(Color, points, false); },
         {{SG_HUD3, PT_LINE_LIST, Plain, {{0, 0, Scaled}, {10, 0, Scaled}, {10, 0, Scaled}, {10, 10, Scaled}}}}},
        {"polyline of three points, closed",
         [&] { r.Draw2D(Color, points, true); },
         {{SG_HUD3,
           PT_LINE_LIST,
           Plain,
           {{0, 0, Scaled}, {10, 0, Scaled}, {10, 0, Scaled}, {10, 10, Scaled}, {10, 10, Scaled}, {0, 0, Scaled}}}}},
        {"polyline of one point", [&] { r.Draw2D(Color, onePoint, true); }, {}},
        {"triangle: z and w not read",
         [&] { r.DrawTris(Color, Vec4(1, 2, 5, 5), Vec4(3, 4, 5, 5), Vec4(5, 6, 5, 5)); },
         {{SG_HUD3, PT_TRIANGLE_LIST, Plain, {{1, 2, Scaled}, {3, 4, Scaled}, {5, 6, Scaled}}}}},
        // dir (0, 2): side (1, 0); apex 3 x dir ahead, base 4 wide.
        {"arrowhead",
         [&] { r.DrawArrow2D(Color, Vec2(10, 10), Vec2(0, 2), Vec2(4, 3)); },
         {{SG_HUD3, PT_TRIANGLE_LIST, Plain, {{10, 16, Scaled}, {8, 10, Scaled}, {12, 10, Scaled}}}}},
        {"Bezier of two points: the segment p0 to p3, raw colour, no arrowhead",
         [&] { r.DrawBezier2D(Color, Vec2(0, 0), Vec2(5, 9), Vec2(7, -3), Vec2(10, 0), 2, -1.0f, Vec2(4, 4)); },
         {{SG_HUD3, PT_LINE_LIST, Plain, {{0, 0, Color}, {10, 0, Color}}}}},
        // A straight Bezier (control points on the line at thirds) samples
        // evenly; the arrowhead at its end points along +x.
        {"Bezier of three points with an arrowhead",
         [&] { r.DrawBezier2D(Color, Vec2(0, 0), Vec2(10, 0), Vec2(20, 0), Vec2(30, 0), 3, 1.0f, Vec2(2, 1)); },
         {{SG_HUD3, PT_LINE_LIST, Plain, {{0, 0, Color}, {15, 0, Color}, {15, 0, Color}, {30, 0, Color}}},
          {SG_HUD3, PT_TRIANGLE_LIST, Plain, {{31, 0, Scaled}, {30, 1, Scaled}, {30, -1, Scaled}}}}},
        // Hermite from (0,0) to (10,0), end tangents (0,10) and (0,-10): at
        // t = 0.5 the point is (5, 2.5).
        {"Catmull-Rom of three points",
         [&] { r.DrawCatmullRom2D(Color, Vec2(0, 0), Vec2(10, 0), Vec2(0, 10), Vec2(0, -10), 3, -1.0f, Vec2(1, 1)); },
         {{SG_HUD3, PT_LINE_LIST, Plain, {{0, 0, Color}, {5, 2.5f, Color}, {5, 2.5f, Color}, {10, 0, Color}}}}},
        {"curve of one point", [&] { r.DrawCatmullRom2D(Color, Vec2(0, 0), Vec2(1, 1), {}, {}, 1, 0.5f, {}); }, {}},
    };
    for (const SCase& c : cases)
    {
        // The 2D calls do not clear what they reserve: the stream's storage
        // holds another frame's bytes, so a vertex or field left unwritten
        // shows (untextured texture coordinates are 0).
        NewFrame();
        // The bytes are laid between two frame starts, so the draw below runs in a frame whose
        // storage already holds them.
        CGeometryObject::ByteArray& bytes = *GLineRender.GetGeometry()->m_backData;
        bytes.Resize(Capacity * sizeof(UtilVertex));
        // Read as a float, four of these bytes are about 1.5e16, and read as a colour 0x5A5A5A5A.
        // Neither occurs in the tables, so a field that was skipped cannot match by chance.
        std::memset(bytes.Data(), 0x5A, bytes.Count());
        NewFrame();
        // The scale belongs to the shared renderer. It is set just for the draw and put back
        // before the checks, so a check that stops early cannot leave it at 0.5 for the next case.
        GLineRender.m_alphaScale = 0.5f;
        c.draw();
        GLineRender.m_alphaScale = 1.0f;
        ExpectBatches(c.what, c.batches, true);
    }
}

// Images: half a texel in from the edges, v from the bottom at lo.y.
TEST_F(LineRender2D, TexturedCallsWriteTheirTextureCoordinates)
{
    // Width and height differ, so a mix-up of the two axes shows both in the covered area and in
    // the half-texel inset.
    CSizedTexture texture(64, 32);
    // Half a texel is 0.5 / 64 = 0.0078125 across and 0.5 / 32 = 0.015625 down, so an image runs
    // from 0.0078125 to 0.9921875 in u and from 0.984375 to 0.015625 in v.
    const float u0 = 0.5f / 64, u1 = 1.0f - 0.5f / 64;
    const float vLo = 1.0f - 0.5f / 32, vHi = 0.5f / 32;
    const Vec2 p[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)};
    // All eight numbers differ, so a coordinate paired with the wrong corner or the wrong axis
    // fails.
    const Vec2 uv[4] = {Vec2(0.1f, 0.2f), Vec2(0.3f, 0.4f), Vec2(0.5f, 0.6f), Vec2(0.7f, 0.8f)};
    CLineRender& r = GLineRender;
    struct SCase
    {
        const char* what;
        std::function<void()> draw;
        std::vector<SBatch> batches;
    };
    // The image placed at (10, 20) ends at (10 + 64, 20 + 32) = (74, 52). Just the two image calls
    // without uv use the inset. Four corners without uv get the full 0 to 1 range, with v = 1 at
    // p0 and p1, and uv that is passed in is written as given. The triangle is the exception: it
    // subtracts half a texel without clamping, so a v of 0 becomes -0.015625.
    const std::vector<SCase> cases = {
        {"image at a place covers its size",
         [&] { r.DrawQuad2D(texture.Get(), Color, Vec2(10, 20), SG_HUD3); },
         {{SG_HUD3,
           PT_TRIANGLE_LIST,
           Textured,
           {{10, 20, Scaled, u0, vLo},
            {74, 20, Scaled, u1, vLo},
            {10, 52, Scaled, u0, vHi},
            {10, 52, Scaled, u0, vHi},
            {74, 20, Scaled, u1, vLo},
            {74, 52, Scaled, u1, vHi}}}}},
        {"image between corners given in any order",
         [&] { r.DrawQuad2D(texture.Get(), Color, Vec2(30, 5), Vec2(20, 1), SG_Console); },
         {{SG_Console,
           PT_TRIANGLE_LIST,
           Textured,
           {{20, 1, Scaled, u0, vLo},
            {30, 1, Scaled, u1, vLo},
            {20, 5, Scaled, u0, vHi},
            {20, 5, Scaled, u0, vHi},
            {30, 1, Scaled, u1, vLo},
            {30, 5, Scaled, u1, vHi}}}}},
        {"four corners with their uv: p0 p1 p2 p0 p2 p3",
         [&] { r.DrawQuad2DWithUV(texture.Get(), Color, p, uv, SG_HUD4); },
         {{SG_HUD4,
           PT_TRIANGLE_LIST,
           Textured,
           {{0, 0, Scaled, 0.1f, 0.2f},
            {4, 0, Scaled, 0.3f, 0.4f},
            {4, 4, Scaled, 0.5f, 0.6f},
            {0, 0, Scaled, 0.1f, 0.2f},
            {4, 4, Scaled, 0.5f, 0.6f},
            {0, 4, Scaled, 0.7f, 0.8f}}}}},
        {"four corners without uv",
         [&] { r.DrawQuad2DWithUV(texture.Get(), Color, p, nullptr, SG_HUD4); },
         {{SG_HUD4,
           PT_TRIANGLE_LIST,
           Textured,
           {{0, 0, Scaled, 0, 1},
            {4, 0, Scaled, 1, 1},
            {4, 4, Scaled, 1, 0},
            {0, 0, Scaled, 0, 1},
            {4, 4, Scaled, 1, 0},
            {0, 4, Scaled, 0, 0}}}}},
        {"rectangle with a uv rectangle",
         [&] {
             // Each uv corner goes with the position corner of the same place in the call: (0.25,
             // 0.5) at (1, 2) and (0.75, 1) at (3, 4). The vertices go up the left side first,
             // unlike those of the plain image calls.
             r.DrawQuad2DWithUV(texture.Get(), Color, Vec2(1, 2), Vec2(3, 4), Vec2(0.25f, 0.5f), Vec2(0.75f, 1),
                                SG_HUD3);
         },
         {{SG_HUD3,
           PT_TRIANGLE_LIST,
           Textured,
           {{1, 2, Scaled, 0.25f, 0.5f},
            {1, 4, Scaled, 0.25f, 1},
            {3, 4, Scaled, 0.75f, 1},
            {1, 2, Scaled, 0.25f, 0.5f},
            {3, 4, Scaled, 0.75f, 1},
            {3, 2, Scaled, 0.75f, 0.5f}}}}},
        {"textured triangle: uv from z and w, half a texel back",
         [&] { r.DrawTris(texture.Get(), Color, Vec4(1, 2, 0.5f, 0.5f), Vec4(3, 4, 1, 0), Vec4(5, 6, 0, 1)); },
         {{SG_HUD3,
           PT_TRIANGLE_LIST,
           Textured,
           {{1, 2, Scaled, 0.5f - u0, 0.5f - vHi}, {3, 4, Scaled, 1 - u0, -vHi}, {5, 6, Scaled, -u0, 1 - vHi}}}}},
    };
    for (const SCase& c : cases)
    {
        NewFrame();
        GLineRender.m_alphaScale = 0.5f;
        c.draw();
        GLineRender.m_alphaScale = 1.0f;
        ExpectBatches(c.what, c.batches, true);
        // ExpectBatches may have stopped at a wrong count without ending this test, so Fragment(0)
        // needs its own guard.
        ASSERT_GE(FragmentCount(), 1u);
        EXPECT_EQ(Fragment(0).m_textures[0], texture->GetRenderObjectIndex()) << c.what;
    }
    // The expected values above come from formulas. These two literals tie the formulas to fixed
    // numbers, so a slip in a formula shows here.
    EXPECT_FLOAT_EQ(u0, 0.0078125f);
    EXPECT_FLOAT_EQ(vLo, 0.984375f);
}

// The fan: (p[n-1], p0, centre), then (p[k], p[k+1], centre); p[k] at
// angle k 2pi / n from +y towards +x. The colour is written unscaled.
TEST_F(LineRender2D, AFilledCircleIsAFanOf12To32TrianglesByItsRadius)
{
    struct SCase
    {
        float radius;
        unsigned segments;
    };
    // The counts agree with 24 times the circumference, cut to a whole number and held between 12
    // and 32. Radius 0.05 gives 7.5 and is raised to 12, and 0.1 gives 15.08, so 15. The pair
    // 0.2122 and 0.2123 gives 31.999 and 32.01, either side of the step to the upper limit, and 10
    // is held at 32.
    const SCase cases[] = {{0.05f, 12}, {0.1f, 15}, {0.2122f, 31}, {0.2123f, 32}, {10.0f, 32}};
    const Vec3 centre(100.0f, 50.0f, 0.0f);
    for (const SCase& c : cases)
    {
        NewFrame();
        // With the scale at 0.5 a scaled colour would have alpha 0x80, so the raw colour expected
        // below can be told from it.
        GLineRender.m_alphaScale = 0.5f;
        // The call takes its colour as an int. The value turns negative in the cast but keeps its
        // bits, and the vertices are compared with the unsigned form.
        GLineRender.DrawFilledCircle2D(static_cast<int>(Color), centre, c.radius);
        GLineRender.m_alphaScale = 1.0f;
        ASSERT_EQ(FragmentCount(), 1u);
        const SFragmentObject& f = Fragment(0);
        EXPECT_EQ(f.m_count, 3 * c.segments) << c.radius;
        EXPECT_EQ(f.m_sortGroup, SG_HUD3);
        EXPECT_EQ(f.m_primType, PT_TRIANGLE_LIST);
        EXPECT_EQ(f.m_blendState, BS_ALPHA_RGB);
        EXPECT_EQ(f.m_depthStencilState, DSS_3);
        const UtilVertex* v = Vertices(f);
        const unsigned n = c.segments;
        // Sine goes to x and cosine to y, so k = 0 is the point straight above the centre in +y,
        // at (100, 50 + radius).
        auto at = [&](unsigned k)
        {
            const float theta = float(k) * 6.2831855f / float(n);
            return Vec2(centre.x + std::sin(theta) * c.radius, centre.y + std::cos(theta) * c.radius);
        };
        for (unsigned t = 0; t < n; ++t)
        {
            // The first triangle closes the ring and the others follow it round. With n = 12 the
            // pairs are (11, 0), (0, 1), (1, 2) up to (10, 11), so each edge of the rim is used
            // once. The special case also keeps t - 1 from wrapping below zero in unsigned
            // arithmetic.
            const unsigned a = t == 0 ? n - 1 : t - 1;
            const unsigned b = t == 0 ? 0 : t;
            EXPECT_FLOAT_EQ(v[3 * t].m_pos.x, at(a).x) << c.radius << " triangle " << t;
            EXPECT_FLOAT_EQ(v[3 * t].m_pos.y, at(a).y) << c.radius << " triangle " << t;
            EXPECT_FLOAT_EQ(v[3 * t + 1].m_pos.x, at(b).x) << c.radius << " triangle " << t;
            EXPECT_FLOAT_EQ(v[3 * t + 1].m_pos.y, at(b).y) << c.radius << " triangle " << t;
            // The centre is compared exactly, unlike the rim, because no arithmetic is expected to
            // touch it.
            EXPECT_EQ(v[3 * t + 2].m_pos.x, centre.x);
            EXPECT_EQ(v[3 * t + 2].m_pos.y, centre.y);
            for (unsigned i = 0; i < 3; ++i)
                EXPECT_EQ(v[3 * t + i].m_color, Color) << "raw";
        }
    }
}

// The 2D calls take the scissor current at the call.
TEST_F(LineRender2D, EachCallTakesTheScissorOfItsMoment)
{
    // The output is larger than the clip rectangle on both axes, so the expected scissor is the
    // rectangle's own and not one cut at the border.
    GRender.m_outputWidth = 320;
    GRender.m_outputHeight = 200;
    // The right and bottom values are the last pixels inside. The fragment stores the ends one
    // past them, so 19 and 29 become 20 and 30 in the checks below.
    const Rect clip{10, 10, 19, 29};
    GLineRender.SetScissorTest(&clip);
    GLineRender.DrawQuad2D(Color, Vec2(0, 0), Vec2(50, 50), SG_HUD3);
    // Cleared before anything is checked: the first fragment must keep the scissor it was drawn
    // with, and the line that follows must have none.
    GLineRender.SetScissorTest(nullptr);
    GLineRender.DrawLine(Color, Vec2(0, 0), Vec2(50, 50), SG_HUD3);
    ASSERT_EQ(FragmentCount(), 2u);
    EXPECT_EQ(Fragment(0).m_rasterizerState, RS_SOLID_CULL_NONE_SCISSOR);
    EXPECT_EQ(Fragment(0).m_scissor[2], 20);
    EXPECT_EQ(Fragment(0).m_scissor[3], 30);
    EXPECT_EQ(Fragment(1).m_rasterizerState, RS_SOLID_CULL_NONE);
}

// Once the frame's stream is nearly full a 2D call that does not fit draws
// nothing (and a curve then draws no arrowhead either), while a smaller one
// still draws.
TEST_F(LineRender2D, ACallThatNoLongerFitsDrawsNothingWhileASmallerOneStillDoes)
{
    // Leaves room for exactly four vertices. Their contents do not matter here, so the locked
    // range is not written.
    UtilVertex* fill = GLineRender.Lock(Capacity - 4, SG_HUD3, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA, 0.0f, nullptr);
    ASSERT_NE(fill, nullptr);
    GLineRender.Unlock();
    // A quad needs six vertices and four are left.
    GLineRender.DrawQuad2D(Color, Vec2(0, 0), Vec2(1, 1), SG_HUD3);
    // Four points make three segments, again six vertices. The arrowhead needs three and would fit
    // by itself, so the unchanged count shows that it is skipped together with its curve.
    GLineRender.DrawBezier2D(Color, Vec2(0, 0), Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), 4, 1.0f, Vec2(1, 1));
    EXPECT_EQ(FragmentCount(), 1u);
    // Two lines of two vertices use up the last four exactly. They stay separate fragments, as
    // this test does not turn merging on.
    GLineRender.DrawLine(Color, Vec2(1, 2), Vec2(3, 4), SG_HUD3);
    GLineRender.DrawLine(Color, Vec2(5, 6), Vec2(7, 8), SG_HUD3);
    ASSERT_EQ(FragmentCount(), 3u);
    // The first line starts at Capacity - 4 and the second at Capacity - 2, so the refused calls
    // have used up no room.
    EXPECT_EQ(Fragment(2).m_baseVertex, Capacity - 2);
    EXPECT_EQ(Vertices(Fragment(2))[1].m_pos.x, 7.0f);
    // A refused call must not leave the stream locked.
    EXPECT_FALSE(GLineRender.GetGeometry()->m_locked);
}
} // namespace

namespace
{
// In group 39, a call that continues the last fragment in every state grows
// it; anything else starts a new one, so the fragments keep the calls' order.
TEST_F(LineRender2D, RunsOfOneStateInTheUIGroupAreOneFragmentInTheOrderOfTheCalls)
{
    // Each test that expects joined fragments turns merging on for itself.
    GLineRender.m_mergeBatches = true;
    GRender.m_outputWidth = 320;
    GRender.m_outputHeight = 200;
    // Same size and same path, so the texture object is what keeps images of a and b apart.
    CSizedTexture a(8, 8), b(8, 8);
    const Rect clip{10, 10, 19, 29};
    CLineRender& r = GLineRender;
    // One unit wide and placed by x, so the position of a rectangle tells which call drew it.
    const auto quad = [&](float x) { r.DrawQuad2D(Color, Vec2(x, 0), Vec2(x + 1, 1), SG_HUD3); };
    const auto image = [&](CSizedTexture& t, float x)
    { r.DrawQuad2DWithUV(t.Get(), Color, Vec2(x, 0), Vec2(x + 1, 1), Vec2(0, 0), Vec2(1, 1), SG_HUD3); };
    struct SCase
    {
        const char* what;
        std::function<void()> draw;
        std::vector<unsigned> counts; // vertices of each fragment, in order
    };
    const std::vector<SCase> cases = {
        {"rectangles of several colours",
         [&]
         {
             quad(0);
             quad(10);
             quad(20);
         },
         {18}},
        {"images of one texture",
         [&]
         {
             image(a, 0);
             image(a, 10);
             r.DrawQuad2D(a.Get(), Color, Vec2(0, 0), SG_HUD3);
         },
         {18}},
        {"an image of another texture between",
         [&]
         {
             image(a, 0);
             image(b, 10);
             image(a, 20);
         },
         {6, 6, 6}},
        {"an untextured rectangle between images",
         [&]
         {
             image(a, 0);
             quad(10);
             image(a, 20);
         },
         {6, 6, 6}},
        {"outlines and lines",
         [&]
         {
             r.DrawRect2D(Color, Vec2(0, 0), Vec2(5, 5), SG_HUD3);
             r.DrawLine(Color, Vec2(0, 0), Vec2(1, 1), SG_HUD3);
         },
         {10}},
        {"an outline between rectangles",
         [&]
         {
             quad(0);
             r.DrawRect2D(Color, Vec2(0, 0), Vec2(5, 5), SG_HUD3);
             quad(10);
         },
         {6, 8, 6}},
        {"a new clip between",
         [&]
         {
             quad(0);
             r.SetScissorTest(&clip);
             quad(10);
             quad(20);
             r.SetScissorTest(nullptr);
             quad(30);
         },
         {6, 12, 6}},
        {"another sort group",
         [&]
         {
             r.DrawQuad2D(Color, Vec2(0, 0), Vec2(1, 1), SG_Console);
             r.DrawQuad2D(Color, Vec2(0, 0), Vec2(1, 1), SG_Console);
         },
         {6, 6}},
        {"a locked batch between",
         [&]
         {
             quad(0);
             // A batch taken with Lock starts a fragment of its own even though its states match
             // the rectangle before it. The rectangle after it does join it, which gives 6 and
             // then 12.
             UtilVertex* v = r.Lock(6, SG_HUD3, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
             // The caller of Lock fills the vertices itself, and it has to do so before Unlock.
             std::fill(v, v + 6, UtilVertex{Vec3(0, 0, 0), Color, Vec2(0, 0)});
             r.Unlock();
             quad(10);
         },
         {6, 12}},
    };
    for (const SCase& c : cases)
    {
        NewFrame();
        c.draw();
        ASSERT_EQ(FragmentCount(), c.counts.size()) << c.what;
        // The running sum of the counts so far. For counts of 6, 12 and 6 the fragments must start
        // at 0, 6 and 18, so joining leaves neither gaps nor overlaps in the stream.
        uint32_t next = 0;
        for (unsigned i = 0; i < c.counts.size(); ++i)
        {
            EXPECT_EQ(Fragment(i).m_count, c.counts[i]) << c.what << " fragment " << i;
            EXPECT_EQ(Fragment(i).m_baseVertex, next) << c.what << " fragment " << i;
            next += Fragment(i).m_count;
        }
    }
    // A batch that no longer fits grows nothing; a smaller one still joins.
    NewFrame();
    // Leaves room for eight vertices, in the same state as the rectangles drawn by quad.
    UtilVertex* fill = r.Lock2D(Capacity - 8, SG_HUD3, PT_TRIANGLE_LIST, nullptr);
    ASSERT_NE(fill, nullptr);
    r.Unlock();
    // Twelve do not fit in eight. The null result means that nothing was locked, so no Unlock
    // follows it.
    ASSERT_EQ(r.Lock2D(12, SG_HUD3, PT_TRIANGLE_LIST, nullptr), nullptr);
    quad(0);
    ASSERT_EQ(FragmentCount(), 1u);
    // The rectangle's six vertices joined the filling batch: Capacity - 8 + 6 = Capacity - 2. The
    // refused request in between did not break the run.
    EXPECT_EQ(Fragment(0).m_count, Capacity - 2);
    EXPECT_FALSE(r.GetGeometry()->m_locked);
    // The merged rectangles keep their vertices in the order of the calls.
    NewFrame();
    quad(0);
    quad(10);
    quad(20);
    ASSERT_EQ(FragmentCount(), 1u);
    // Each rectangle takes six vertices and begins at its low corner, so vertices 0, 6 and 12 have
    // x = 0, 10 and 20.
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_EQ(Vertices(Fragment(0))[6 * k].m_pos.x, 10.0f * k);
}
} // namespace

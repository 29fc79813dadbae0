// The screen passes on the device: the constants of screen rectangles, the
// texels blits and stretch blits read back (clamped by half a texel only at
// inner edges), the grey frame copy behind the menus with its square icon,
// and outlines drawn only for a box in front of the camera. The passes are
// called directly on the test thread, with the context grabbed and the frame
// sizes of the 1280 x 720 mode; sources are painted with the colour fill.
#include "engine/render/GFXDriverOpenGL.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int ModeWidth = static_cast<int>(RendererGLEnvironment::Width);
constexpr int ModeHeight = static_cast<int>(RendererGLEnvironment::Height);

struct SPixel
{
    int r, g, b, a;
};

void ExpectVec4(const Vec4& actual, const Vec4& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what;
}

// The constants of the recorded slot-1 uploads, in order.
std::vector<std::vector<Vec4>> ObjectConstants(const CDriverCallRecord& record)
{
    std::vector<std::vector<Vec4>> out;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
    {
        if (e.m_call.m_kind != SDriverCall::ConstantBuffer || e.m_call.m_values[0] != CB_OBJECT)
            continue;
        std::vector<Vec4> entries(e.m_data.size() / sizeof(Vec4));
        std::memcpy(entries.data(), e.m_data.data(), entries.size() * sizeof(Vec4));
        out.push_back(entries);
    }
    return out;
}

const SDriverCall* FirstCall(const CDriverCallRecord& record, SDriverCall::EKind kind)
{
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        if (e.m_call.m_kind == kind)
            return &e.m_call;
    return nullptr;
}

const void* ProgramOf(const char* path)
{
    const CShaderObject* shader = GRender.SystemShader(SampleShaders::Get(path));
    return shader ? shader->m_program.GetProgram() : nullptr;
}

// Draws straight to the device on the test thread, with the frame sizes of
// the mode and the read list's copy mode, time and outline inputs restored
// afterwards.
class RenderBlitsGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        // The state every frame starts from (front faces clockwise, as the
        // screen quad is drawn), as after a presented frame.
        GGFXDriver.ResetState();
        CFrameState& fs = GRender.m_frameState;
        m_savedFrameState = fs;
        fs.m_outputWidth = fs.m_renderWidth = ModeWidth;
        fs.m_outputHeight = fs.m_renderHeight = ModeHeight;
        CRenderList& list = GRender.GetReadList();
        m_savedCopyMode = list.m_backBufferCopyMode;
        m_savedRealTime = list.m_realTime;
        m_savedNearZ = list.m_nearZ;
        std::memcpy(m_savedOutlineAlpha, list.m_outlineAlpha, sizeof(m_savedOutlineAlpha));
    }
    void TearDown() override
    {
        if (!m_grab)
            return;
        CRenderList& list = GRender.GetReadList();
        list.m_backBufferCopyMode = m_savedCopyMode;
        list.m_realTime = m_savedRealTime;
        list.m_nearZ = m_savedNearZ;
        std::memcpy(list.m_outlineAlpha, m_savedOutlineAlpha, sizeof(m_savedOutlineAlpha));
        GRender.m_frameState = m_savedFrameState;
        GGFXDriver.UnbindPSTexture(0);
        GGFXDriver.UnbindPSTexture(15);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
        m_grab.reset();
    }

    // Fills the rectangle of the target with one colour (the colour fill
    // over a viewport).
    static void Paint(ERenderTargets target, int x, int y, int w, int h, SPixel c)
    {
        GRender.SetRenderTargets(target, RT_None, RT_None, false);
        GGFXDriver.SetViewport(Rect{x, y, x + w, y + h});
        GGFXDriver.SetDepthStencilState(DSS_3);
        GRender.RenderClearColorRect(Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    }

    // The whole target, rows from the bottom as viewports count them.
    static std::vector<unsigned char> Read(ERenderTargets target)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(ModeWidth) * ModeHeight * 4);
        unsigned char* out = pixels.data();
        GRender.m_renderTargets[target].CopyToCPU(out, static_cast<int>(pixels.size()));
        return pixels;
    }

    static SPixel At(const std::vector<unsigned char>& pixels, int x, int y)
    {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * ModeWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    static void ExpectPixel(const SPixel& actual, const SPixel& expected, const std::string& what, int tolerance = 1)
    {
        EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
        EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
        EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
    }

    // A source block of 4 x 4 distinct texels at (x0, y0) of RT_Temp23,
    // inside a magenta ring.
    static constexpr int BlockX = 8;
    static constexpr int BlockY = 8;
    static SPixel BlockTexel(int x, int y) { return {20 + 60 * x, 20 + 60 * y, 100, 255}; }
    static constexpr SPixel Ring = {255, 0, 255, 255};
    static void PaintBlock()
    {
        Paint(RT_Temp23, BlockX - 2, BlockY - 2, 8, 8, Ring);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                Paint(RT_Temp23, BlockX + x, BlockY + y, 1, 1, BlockTexel(x, y));
    }

    std::unique_ptr<CGLContextGrab> m_grab;
    CFrameState m_savedFrameState;
    uint32_t m_savedCopyMode = 0;
    float m_savedRealTime = 0.0f;
    float m_savedNearZ = 0.0f;
    float m_savedOutlineAlpha[3] = {};
};
} // namespace

TEST(ScreenRectToPosUVRects, GrowsClampsAndDerivesTheTextureRectangle)
{
    const struct
    {
        const char* what;
        Vec4 rect;
        Vec2 expand;
        Vec4 pos;
        Vec4 uv;
    } cases[] = {
        {"inside", {-0.5f, -0.5f, 0.5f, 0.5f}, {0.1f, 0.05f}, {-0.7f, -0.6f, 0.7f, 0.6f}, {0.15f, 0.2f, 0.85f, 0.8f}},
        {"not grown",
         {-0.25f, 0.0f, 0.5f, 0.75f},
         {0.0f, 0.0f},
         {-0.25f, 0.0f, 0.5f, 0.75f},
         {0.375f, 0.125f, 0.75f, 0.5f}},
        {"near the edges: clamped, the texture rectangle follows",
         {-0.95f, 0.9f, 0.2f, 0.99f},
         {0.05f, 0.05f},
         {-1.0f, 0.8f, 0.3f, 1.0f},
         {0.0f, 0.0f, 0.65f, 0.1f}},
        {"past the screen",
         {-2.0f, -3.0f, 2.0f, 1.5f},
         {0.0f, 0.0f},
         {-1.0f, -1.0f, 1.0f, 1.0f},
         {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        Vec4 pos, uv;
        ScreenRectToPosUVRects(pos, uv, c.rect, c.expand);
        ExpectVec4(pos, c.pos, c.what);
        ExpectVec4(uv, c.uv, c.what);
    }
}

// Slot 1 holds the position transform (quad only), one transform per texture
// rectangle (v's scale negative for the quad) and the extra constants.
TEST_F(RenderBlitsGL, ScreenRectanglesUploadTheirTransformsAndConstants)
{
    const struct
    {
        const char* what;
        bool quad;
        Vec4 rect;
        std::vector<Vec4> uvs;
        std::vector<Vec4> consts;
        std::vector<Vec4> expected;
        int vertices;
    } cases[] = {
        {"whole screen",
         true,
         {-1.0f, -1.0f, 1.0f, 1.0f},
         {{0.0f, 0.0f, 1.0f, 1.0f}},
         {},
         {{1.0f, -1.0f, 0.0f, 0.0f}, {0.5f, -0.5f, 0.5f, 0.5f}},
         4},
        {"a rectangle with two texture rectangles and a constant",
         true,
         {-0.5f, 0.0f, 0.5f, 1.0f},
         {{0.25f, 0.0f, 0.75f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}},
         {{1.0f, 2.0f, 3.0f, 4.0f}},
         {{0.5f, -0.5f, 0.0f, -0.5f},
          {0.25f, -0.25f, 0.5f, 0.25f},
          {0.5f, -0.5f, 0.5f, 0.5f},
          {1.0f, 2.0f, 3.0f, 4.0f}},
         4},
        {"full-screen triangle",
         false,
         {},
         {{0.2f, 0.4f, 0.6f, 1.0f}},
         {{9.0f, 8.0f, 7.0f, 6.0f}},
         {{0.2f, 0.3f, 0.4f, 0.7f}, {9.0f, 8.0f, 7.0f, 6.0f}},
         3},
    };
    ASSERT_TRUE(GRender.BindSystemShader(SampleShaders::Get("clear")));
    GRender.SetRenderTargets(RT_Temp23, RT_None, RT_None, false);
    GGFXDriver.SetViewport(Rect{0, 0, 4, 4});
    for (const auto& c : cases)
    {
        CDriverCallRecord record;
        if (c.quad)
            GRender.DrawScreenRect(c.rect, c.uvs.data(), static_cast<unsigned>(c.uvs.size()), c.consts.data(),
                                   static_cast<unsigned>(c.consts.size()));
        else
            GRender.DrawFullScreenRect(c.uvs.data(), static_cast<unsigned>(c.uvs.size()), c.consts.data(),
                                       static_cast<unsigned>(c.consts.size()));
        const auto uploads = ObjectConstants(record);
        ASSERT_EQ(uploads.size(), 1u) << c.what;
        ASSERT_EQ(uploads[0].size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectVec4(uploads[0][i], c.expected[i], c.what);
        const SDriverCall* draw = FirstCall(record, SDriverCall::Draw);
        ASSERT_NE(draw, nullptr) << c.what;
        EXPECT_EQ(draw->m_values[0], c.vertices) << c.what;
        EXPECT_EQ(record.DrawCount(), 1u) << c.what;
    }
}

// The clamp rectangle moves an edge half a source texel inwards only where
// the source rectangle stops short of the source's border (right and bottom
// are exclusive); the clamping program is used only when an edge moves.
TEST_F(RenderBlitsGL, StretchBlitClampsOnlyInnerEdges)
{
    const float du = 0.5f / ModeWidth, dv = 0.5f / ModeHeight;
    const struct
    {
        const char* what;
        Rect src;
        bool clampUV;
        bool moved[4]; // left, top, right, bottom
    } cases[] = {
        {"whole target", {0, 0, ModeWidth, ModeHeight}, true, {false, false, false, false}},
        {"touching the left border only", {0, 100, 640, 400}, true, {false, true, true, true}},
        {"touching the right and bottom borders", {640, 360, ModeWidth, ModeHeight}, true, {true, true, false, false}},
        {"one texel short of the right and bottom borders",
         {0, 0, ModeWidth - 1, ModeHeight - 1},
         true,
         {false, false, true, true}},
        {"inside, clamping off", {10, 10, 20, 20}, false, {true, true, true, true}},
    };
    for (const auto& c : cases)
    {
        CDriverCallRecord record;
        const Rect dstRect = {0, 0, 16, 8};
        GRender.StretchBlit(RT_BackBufferCopy, dstRect, RT_Temp23, c.src, c.clampUV, BS_OPAQUE, "");
        const Vec4 uv = {static_cast<float>(c.src.m_left) / ModeWidth, static_cast<float>(c.src.m_top) / ModeHeight,
                         static_cast<float>(c.src.m_right) / ModeWidth,
                         static_cast<float>(c.src.m_bottom) / ModeHeight};
        const Vec4 clamp = {uv.x + (c.moved[0] ? du : 0.0f), uv.y + (c.moved[1] ? dv : 0.0f),
                            uv.z - (c.moved[2] ? du : 0.0f), uv.w - (c.moved[3] ? dv : 0.0f)};
        const bool anyMoved = c.moved[0] || c.moved[1] || c.moved[2] || c.moved[3];

        EXPECT_EQ(record.Markers(), std::vector<std::string>{"StretchBlit"}) << c.what;
        const SDriverCall* program = FirstCall(record, SDriverCall::Program);
        ASSERT_NE(program, nullptr) << c.what;
        EXPECT_EQ(program->m_objects[0], ProgramOf(c.clampUV && anyMoved ? "blit//CLAMP_UV" : "blit")) << c.what;
        const SDriverCall* viewport = FirstCall(record, SDriverCall::Viewport);
        ASSERT_NE(viewport, nullptr) << c.what;
        EXPECT_EQ((Rect{static_cast<int32_t>(viewport->m_values[0]), static_cast<int32_t>(viewport->m_values[1]),
                        static_cast<int32_t>(viewport->m_values[2]), static_cast<int32_t>(viewport->m_values[3])}),
                  dstRect)
            << c.what;
        const auto uploads = ObjectConstants(record);
        ASSERT_EQ(uploads.size(), 1u) << c.what;
        ASSERT_EQ(uploads[0].size(), 3u) << c.what;
        ExpectVec4(uploads[0][1],
                   {(uv.z - uv.x) * 0.5f, (uv.w - uv.y) * -0.5f, (uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f}, c.what);
        ExpectVec4(uploads[0][2], clamp, c.what);
    }
}

// Blits copy the same texels; mirrored, the rectangle turns half a turn.
TEST_F(RenderBlitsGL, BlitsCopyTheSourceTexels)
{
    PaintBlock();
    const Rect block = {BlockX, BlockY, BlockX + 4, BlockY + 4};
    for (const bool mirror : {false, true})
    {
        Paint(RT_BackBufferCopy, 0, 0, 32, 32, {0, 0, 0, 255});
        GRender.Blit(RT_BackBufferCopy, RT_Temp23, block, mirror, BS_OPAQUE, "");
        const auto pixels = Read(RT_BackBufferCopy);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ExpectPixel(At(pixels, BlockX + x, BlockY + y), mirror ? BlockTexel(3 - x, 3 - y) : BlockTexel(x, y),
                            "texel " + std::to_string(x) + "," + std::to_string(y) + (mirror ? " mirrored" : ""));
        ExpectPixel(At(pixels, BlockX - 1, BlockY), {0, 0, 0, 255}, "outside the viewport");
    }

    // A texture over a whole target.
    Paint(RT_BackBufferCopy, 0, 0, 32, 32, {0, 0, 0, 255});
    GRender.Blit(GRender.m_renderTargets[RT_BackBufferCopy], GRender.m_renderTargets[RT_Temp23].GetTexture(),
                 BS_OPAQUE);
    const auto pixels = Read(RT_BackBufferCopy);
    ExpectPixel(At(pixels, BlockX + 2, BlockY + 1), BlockTexel(2, 1), "whole target");
    ExpectPixel(At(pixels, BlockX - 1, BlockY - 1), Ring, "whole target, ring");
}

// The screenshot resolve copies the frame opaque, with the program its mode
// names and no marker; the antialiased one averages the 16 samples added up
// in its source.
TEST_F(RenderBlitsGL, ScreenshotCopiesTheFrameOpaque)
{
    PaintBlock();
    Paint(RT_Temp23, BlockX, BlockY, 1, 1, {40, 80, 120, 10});
    for (const bool antialiased : {false, true})
    {
        Paint(RT_BackBufferCopy, 0, 0, 32, 32, {0, 0, 0, 255});
        CDriverCallRecord record;
        GRender.Screenshot(GRender.m_renderTargets[RT_BackBufferCopy], GRender.m_renderTargets[RT_Temp23], antialiased);
        EXPECT_TRUE(record.Markers().empty());
        const SDriverCall* program = FirstCall(record, SDriverCall::Program);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->m_objects[0], ProgramOf(antialiased ? "screenshot//ANTIALIASED" : "screenshot"));
        EXPECT_EQ(record.DrawCount(), 1u);
        const auto pixels = Read(RT_BackBufferCopy);
        const auto resolved = [antialiased](SPixel texel)
        {
            return antialiased ? SPixel{texel.r / 16, texel.g / 16, texel.b / 16, 255}
                               : SPixel{texel.r, texel.g, texel.b, 255};
        };
        ExpectPixel(At(pixels, BlockX, BlockY), resolved({40, 80, 120, 10}), antialiased ? "antialiased" : "plain");
        ExpectPixel(At(pixels, BlockX + 3, BlockY + 2), resolved(BlockTexel(3, 2)),
                    antialiased ? "antialiased" : "plain");
    }
}

// A 4 x 4 block stretched over 16 x 16 pixels: with clamping the outer
// pixels read the block's own edge texels; without it they blend in the
// ring around the block.
TEST_F(RenderBlitsGL, StretchBlitReadsNothingOutsideTheSourceRectangleWhenClamped)
{
    PaintBlock();
    const Rect src = {BlockX, BlockY, BlockX + 4, BlockY + 4};
    const Rect dst = {0, 0, 16, 16};
    for (const bool clampUV : {true, false})
    {
        GRender.StretchBlit(RT_BackBufferCopy, dst, RT_Temp23, src, clampUV, BS_OPAQUE, "");
        const auto pixels = Read(RT_BackBufferCopy);
        const struct
        {
            int x, y;
            SPixel texel;
        } corners[] = {
            {0, 0, BlockTexel(0, 0)}, {15, 0, BlockTexel(3, 0)}, {0, 15, BlockTexel(0, 3)}, {15, 15, BlockTexel(3, 3)}};
        for (const auto& corner : corners)
        {
            const SPixel p = At(pixels, corner.x, corner.y);
            const std::string what = "corner " + std::to_string(corner.x) + "," + std::to_string(corner.y);
            if (clampUV)
            {
                ExpectPixel(p, corner.texel, what);
            }
            else
            {
                EXPECT_GT(std::abs(p.b - corner.texel.b), 10) << what << ": the ring blends in";
            }
        }
        // Pixel 6 of 16 lies between texels 1 and 2: a blend of the two.
        const SPixel middle = At(pixels, 6, 1);
        EXPECT_GT(middle.r, BlockTexel(1, 0).r);
        EXPECT_LT(middle.r, BlockTexel(2, 0).r);
    }
}

// Mode 0 draws nothing; mode 2 before any copy shows no grey frame; mode 1
// takes the copy and shows it in grey; a later mode 2 shows that old copy.
TEST_F(RenderBlitsGL, BackbufferCopyShowsTheTakenFrameInGrey)
{
    CTextureRes*& iconSlot = GResourceSystem.m_systemTextures[14];
    CTextureRes* savedIcon = iconSlot;
    iconSlot = nullptr;
    const SPixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    const int greyOfRed = static_cast<int>(std::lround(0.2126 * 255));
    const struct
    {
        const char* what;
        uint32_t mode;
        SPixel frame; // the back buffer before the call
        SPixel shown;
        bool drawsNothing;
    } steps[] = {
        {"mode 0: nothing", 0, red, red, true},
        {"mode 2 before any copy: no grey frame", 2, red, red, true},
        {"mode 1: the copy, shown in grey", 1, red, {greyOfRed, greyOfRed, greyOfRed, 255}, false},
        {"mode 2: the copy taken before, in grey", 2, green, {greyOfRed, greyOfRed, greyOfRed, 255}, false},
    };
    for (const auto& step : steps)
    {
        Paint(RT_BackBuffer, 0, 0, ModeWidth, ModeHeight, step.frame);
        GRender.GetReadList().m_backBufferCopyMode = step.mode;
        {
            CDriverCallRecord record;
            GRender.RenderBackbufferCopy();
            EXPECT_EQ(record.m_entries.empty(), step.drawsNothing) << step.what;
        }
        const auto pixels = Read(RT_BackBuffer);
        for (const auto& [x, y] :
             {std::pair{0, 0}, std::pair{ModeWidth / 2, ModeHeight / 2}, std::pair{ModeWidth - 1, ModeHeight - 1}})
            ExpectPixel(At(pixels, x, y), step.shown, step.what, 2);
        if (step.mode == 1)
            ExpectPixel(At(Read(RT_BackBufferCopy), 7, 7), step.frame, "the copy");
    }
    iconSlot = savedIcon;
}

// The icon: a texture resource that is loaded, with a texture object whose
// texture is a white target; it draws nothing when it loads nothing.
namespace
{
class CIconTexture : public CTextureRes
{
public:
    CIconTexture()
        : CTextureRes(CPath())
    {
    }
    void GPULoad() override {}
    void GPUUnload() override {}
};
} // namespace

// The icon is square on the 16:9 window (its x scale is height over width)
// and turns with real time; it is drawn over whatever the frame shows.
TEST_F(RenderBlitsGL, BackbufferCopyIconIsSquareAndTurns)
{
    Paint(RT_Temp23, 0, 0, ModeWidth, ModeHeight, {255, 255, 255, 255});
    CIconTexture icon;
    CTextureObject* object = GRender.GetNewTextureObject(icon);
    ASSERT_NE(object, nullptr);
    object->m_view = GRender.m_renderTargets[RT_Temp23].GetTexture();
    icon.AddRef(false, 0);
    CTextureRes*& iconSlot = GResourceSystem.m_systemTextures[14];
    CTextureRes* savedIcon = iconSlot;
    iconSlot = &icon;

    // The icon's half side is 0.1 of the half height: 36 pixels. Turned by
    // 45 degrees its corner reaches 51 pixels along the axes.
    const float quarterTurn = 3.14159265f / 8.0f; // 2t = 45 degrees
    const struct
    {
        const char* what;
        float time;
        int dx, dy;
        bool inside;
    } cases[] = {
        {"centre", 0.0f, 0, 0, true},
        {"right edge inside", 0.0f, 33, 0, true},
        {"right of the edge", 0.0f, 40, 0, false},
        {"top edge inside", 0.0f, 0, 33, true},
        {"above the edge", 0.0f, 0, 40, false},
        {"turned: corner on the x axis", quarterTurn, 45, 0, true},
        {"turned: corner on the y axis", quarterTurn, 0, -45, true},
        {"turned: off the diagonal", quarterTurn, 30, 30, false},
    };
    const SPixel background = {0, 0, 64, 255};
    for (const auto& c : cases)
    {
        Paint(RT_BackBuffer, 0, 0, ModeWidth, ModeHeight, background);
        GRender.GetReadList().m_backBufferCopyMode = 2;
        GRender.GetReadList().m_realTime = c.time;
        // The frame copy, when one was taken, covers the frame: the icon is
        // judged against the grey frame instead.
        GRender.RenderBackbufferCopy();
        const auto pixels = Read(RT_BackBuffer);
        const SPixel p = At(pixels, ModeWidth / 2 + c.dx, ModeHeight / 2 + c.dy);
        const bool white = p.r == 255 && p.g == 255 && p.b == 255;
        EXPECT_EQ(white, c.inside) << c.what << ": " << p.r << "," << p.g << "," << p.b;
    }

    iconSlot = savedIcon;
    icon.RemoveRef(0);
    object->m_view = nullptr;
    object->Discard();
    icon.SetRenderObjectIndex(0);
}

// Outlines: the outlined box's screen bounds drive the mask clear, the
// dilate and the compose; a box wholly behind the camera draws nothing.
TEST_F(RenderBlitsGL, OutlinesDrawOnlyForABoxInFrontOfTheCamera)
{
    // Clip w is the view depth z: the camera looks along +z.
    Matrix viewProj = Matrix::Identity();
    viewProj(2, 3) = 1.0f;
    viewProj(3, 3) = 0.0f;
    GRender.m_frameState.m_views[ERV_Camera].m_viewProj[ESE_Left] = viewProj;
    CRenderList& list = GRender.GetReadList();
    list.m_nearZ = 0.15f;
    list.m_outlineAlpha[0] = 1.0f;
    list.m_outlineAlpha[1] = 0.5f;
    list.m_outlineAlpha[2] = 0.0f;
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    const uint32_t savedCount = fragments.m_fragments.Count();

    const struct
    {
        const char* what;
        Box box;
        bool drawn;
    } cases[] = {
        {"in front", {{-0.5f, -0.25f, 2.0f}, {0.5f, 0.25f, 4.0f}}, true},
        {"behind", {{-0.5f, -0.25f, -4.0f}, {0.5f, 0.25f, -2.0f}}, false},
    };
    // The outline list holds what the last drawn frame filed into it.
    GRender.m_sortLists[SG_Outlines].Clear();
    for (const auto& c : cases)
    {
        SFragmentObject fragment = {};
        fragment.m_bounds = c.box;
        fragment.m_sortGroup = SG_Outlines;
        fragment.m_cullMask = 1;
        fragments.m_fragments.PushBack(fragment);
        GRender.m_sortLists[SG_Outlines].PushBack(SFragmentId::Make(0, fragments.m_fragments.Count() - 1));

        CDriverCallRecord record;
        GRender.DrawOutlines(ESE_Left, RT_BackBuffer);

        GRender.m_sortLists[SG_Outlines].Clear();
        fragments.m_fragments.Resize(savedCount);
        if (!c.drawn)
        {
            EXPECT_TRUE(record.m_entries.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(record.Markers(), (std::vector<std::string>{"Outlines", "Outline dilate", "Outline compose"}));
        const SDriverCall* clear = FirstCall(record, SDriverCall::Clear);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->m_values[0], 1) << "colour only";
        EXPECT_EQ(record.DrawCount(), 2u) << "dilate and compose; the fragment has no program";

        // The box spans x -0.25..0.25 and y -0.125..0.125 on screen.
        const Vec4 bounds = {-0.25f, -0.125f, 0.25f, 0.125f};
        Vec4 dilatePos, dilateUV, composePos, composeUV;
        ScreenRectToPosUVRects(dilatePos, dilateUV, bounds, Vec2(6.0f / ModeWidth, 6.0f / ModeHeight));
        ScreenRectToPosUVRects(composePos, composeUV, bounds, Vec2(5.0f / ModeWidth, 5.0f / ModeHeight));
        const auto position = [](const Vec4& r)
        { return Vec4((r.z - r.x) * 0.5f, (r.w - r.y) * -0.5f, (r.x + r.z) * 0.5f, -(r.y + r.w) * 0.5f); };
        const auto uploads = ObjectConstants(record);
        ASSERT_EQ(uploads.size(), 2u);
        ASSERT_EQ(uploads[0].size(), 6u);
        ExpectVec4(uploads[0][0], position(dilatePos), "dilate position");
        ExpectVec4(uploads[0][2], {1.8f / ModeWidth, 1.8f / ModeHeight, -1.8f / ModeWidth, 0.0f}, "dilate offsets");
        // Colours 0xFF00FF00 and 0xFF00FFFF at intensity 2 and strengths 1 and 0.5.
        ExpectVec4(uploads[0][3], {0.0f, 2.0f, 0.0f, 2.0f}, "group 1");
        ExpectVec4(uploads[0][4], {0.0f, 1.0f, 1.0f, 1.0f}, "group 2");
        ExpectVec4(uploads[0][5], {0.0f, 0.0f, 0.0f, 0.0f}, "group 3");
        ASSERT_EQ(uploads[1].size(), 3u);
        ExpectVec4(uploads[1][0], position(composePos), "compose position");
        ExpectVec4(uploads[1][2], {0.5f / ModeWidth, 0.5f / ModeHeight, -0.5f / ModeWidth, 0.5f / ModeHeight},
                   "compose offsets");
    }
}

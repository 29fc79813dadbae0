// The later post-processing passes on the device: FXAA, chromatic
// aberration, radial blur, the screen blur and the debug view recorded call
// by call (targets, viewports, programs, slots, texture rectangles and
// constants) for a table of sizes and parameters, each leaving no slot
// bound; and their pictures read back: FXAA softens a diagonal edge and
// keeps straight ones, chromatic aberration moves red and blue apart along
// the line from the centre, the radial blur keeps its centre and smears
// away from it, the screen blur softens the back buffer.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PostPassesGLTest
{
namespace
{
constexpr unsigned SlotCount = 17;

using SPass = CDriverCallRecord::SPass;

// DrawScreenRect of the whole screen with the whole texture.
const Vec4 WholeScreenPosition = {1.0f, -1.0f, 0.0f, 0.0f};
const Vec4 WholeScreenTexture = {0.5f, -0.5f, 0.5f, 0.5f};

// The 2D texture bound to a pixel slot's unit, 0 for none.
GLint BoundTexture(unsigned slot)
{
    GLint name = 0;
    glActiveTexture(GL_TEXTURE0 + slot);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

void ExpectConsts(const std::vector<Vec4>& actual, const std::vector<Vec4>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectVec4Near(actual[i], expected[i], what + " c" + std::to_string(i));
}

const void* ProgramOf(const char* path)
{
    const CShaderObject* shader = GRender.SystemShader(SampleShaders::Get(path));
    return shader ? shader->m_program.GetProgram() : nullptr;
}

const void* Texture(uint32_t target) { return GRender.m_renderTargets[target].GetTexture(); }
float TargetWidth(uint32_t target) { return float(GRender.m_renderTargets[target].GetWidth()); }
float TargetHeight(uint32_t target) { return float(GRender.m_renderTargets[target].GetHeight()); }

// The passes' programs in the resource system's slots for the scope.
class CPostPassShaders : public SampleShaders::CScopedSlots
{
public:
    CPostPassShaders()
    {
        CResourceSystem& s = GResourceSystem;
        Install(&s.m_chromaticAberrationShader, "ppChromaticAberration");
        Install(&s.m_radialBlurShader, "ppRadialBlur");
        Install(&s.m_fxaaShader, "fxaa");
        Install(&s.m_debugViewShaders[0], "debugView");
        Install(&s.m_debugViewShaders[1], "debugView//ALPHA");
        Install(&s.m_blurShader, "ppBlur");
        Install(&s.m_blitShaders[0], "blit");
        Install(&s.m_blitShaders[1], "blit//CLAMP_UV");
    }
};

// Draws straight to the device on the test thread at the frame sizes of
// the mode (or a smaller render size), restored afterwards.
class PostPassesGL : public ::testing::Test
{
protected:
    static constexpr unsigned W = RendererGLEnvironment::Width;
    static constexpr unsigned H = RendererGLEnvironment::Height;

    void SetUp() override
    {
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        GGFXDriver.ResetState();
        m_shaders = std::make_unique<CPostPassShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "post-processing programs missing from the sample shaders";
        CFrameState& fs = GRender.m_frameState;
        m_savedFrame = fs;
        SetRenderSize(W, H);
        fs.m_outputWidth = W;
        fs.m_outputHeight = H;
    }
    void TearDown() override
    {
        if (!m_grab)
            return;
        GRender.m_frameState = m_savedFrame;
        for (unsigned slot = 0; slot < SlotCount; ++slot)
            GGFXDriver.UnbindPSTexture(slot);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        GGFXDriver.InvalidateVertexArrayObject();
        m_shaders.reset();
        m_grab.reset();
    }

    static void SetRenderSize(unsigned w, unsigned h)
    {
        GRender.m_frameState.m_renderWidth = w;
        GRender.m_frameState.m_renderHeight = h;
    }

    // Fills a rectangle of the target (texel rows from the bottom, as
    // viewports count them) with one grey or colour.
    static void Fill(ERenderTargets target, int x, int y, int w, int h, const Vec4& colour)
    {
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GRender.SetRenderTargets(target, RT_None, RT_None, false);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    static void Fill(ERenderTargets target, int x, int y, int w, int h, float grey)
    {
        Fill(target, x, y, w, h, Vec4(grey, grey, grey, 1.0f));
    }

    // The mode-sized corner of the target as floats, rows from the bottom.
    class CImage
    {
    public:
        explicit CImage(ERenderTargets target)
            : m_pixels(size_t(W) * H * 4)
        {
            GRender.SetRenderTargets(target, RT_None, RT_None, false);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, W, H, GL_RGBA, GL_FLOAT, m_pixels.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
        }
        float At(unsigned x, unsigned y, unsigned channel = 0) const
        {
            return m_pixels[(size_t(y) * W + x) * 4 + channel];
        }

    private:
        std::vector<float> m_pixels;
    };

    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CPostPassShaders> m_shaders;
    CFrameState m_savedFrame;
};

// Every single pass binds its destination alone, at its viewport, with its
// program, source slot, rectangles and constants, and unbinds its source.
TEST_F(PostPassesGL, EachPassDrawsItsTargetWithItsRectanglesAndConstants)
{
    const float w13 = TargetWidth(RT_Temp13), h13 = TargetHeight(RT_Temp13);
    const float w23 = TargetWidth(RT_Temp23), h23 = TargetHeight(RT_Temp23);
    CRadialBlurParams radial;
    radial.m_enabled = true;
    radial.m_strength = 0.02f;
    radial.m_alpha = 0.75f;
    radial.m_position = Vec2(0.25f, 0.6f);
    // cx = 0.5, cy = -0.2: the offset rectangle is (-0.5, -1.2, 1.5, 0.8) s.
    const auto offsetRect = [](float s) { return Vec4(-0.5f * s, -1.2f * s, 1.5f * s, 0.8f * s); };
    const struct
    {
        const char* name;
        unsigned renderWidth, renderHeight;
        std::function<void()> run;
        const char* marker;
        uint32_t target;
        int64_t viewportWidth, viewportHeight;
        const char* program;
        unsigned slot;
        uint32_t source;
        std::vector<Vec4> consts;
    } cases[] = {
        {"chromatic aberration",
         W,
         H,
         [] { GRender.PPChromaticAberration(RT_Temp23, RT_BackBuffer, 3.0f); },
         "Chromatic aberration",
         RT_BackBuffer,
         W,
         H,
         "ppChromaticAberration",
         12,
         RT_Temp23,
         {FullScreenRectConstant({0.0f, 0.0f, W / w23, H / h23}),
          {H / 1080.0f * 3.0f / w23, H / 1080.0f * 3.0f / h23, 0.0f, 0.0f}}},
        // A negative strength is passed on with its sign; a smaller render
        // size reads part of the source.
        {"chromatic aberration, negative, smaller render size",
         960,
         540,
         [] { GRender.PPChromaticAberration(RT_Temp14, RT_Temp13, -0.002f); },
         "Chromatic aberration",
         RT_Temp13,
         960,
         540,
         "ppChromaticAberration",
         12,
         RT_Temp14,
         {FullScreenRectConstant({0.0f, 0.0f, 960.0f / TargetWidth(RT_Temp14), 540.0f / TargetHeight(RT_Temp14)}),
          {-0.001f / TargetWidth(RT_Temp14), -0.001f / TargetHeight(RT_Temp14), 0.0f, 0.0f}}},
        {"radial blur, first pass",
         W,
         H,
         [&] { GRender.PPRadialBlur(RT_Temp13, RT_Temp23, W, H, radial, 1.0f); },
         "Radial blur",
         RT_Temp13,
         W,
         H,
         "ppRadialBlur",
         12,
         RT_Temp23,
         {FullScreenRectConstant({0.0f, 0.0f, W / w23, H / h23}),
          FullScreenRectConstant(offsetRect(0.02f)),
          {0.75f, 0.0f, 0.0f, 0.0f}}},
        {"radial blur, second pass at twice the scale",
         W,
         H,
         [&] { GRender.PPRadialBlur(RT_BackBuffer, RT_Temp13, W, H, radial, 2.0f); },
         "Radial blur",
         RT_BackBuffer,
         W,
         H,
         "ppRadialBlur",
         12,
         RT_Temp13,
         {FullScreenRectConstant({0.0f, 0.0f, W / w13, H / h13}),
          FullScreenRectConstant(offsetRect(0.04f)),
          {0.75f, 0.0f, 0.0f, 0.0f}}},
        // The lens flares' glow: a quarter-size rectangle.
        {"radial blur over a quarter",
         W,
         H,
         [&] { GRender.PPRadialBlur(RT_Compose, RT_Temp13, 320, 180, radial, 1.0f); },
         "Radial blur",
         RT_Compose,
         320,
         180,
         "ppRadialBlur",
         12,
         RT_Temp13,
         {FullScreenRectConstant({0.0f, 0.0f, 320.0f / w13, 180.0f / h13}),
          FullScreenRectConstant(offsetRect(0.02f)),
          {0.75f, 0.0f, 0.0f, 0.0f}}},
        {"FXAA",
         960,
         540,
         [] { GRender.FXAA(RT_Temp23, RT_Temp14); },
         "FXAA",
         RT_Temp14,
         960,
         540,
         "fxaa",
         0,
         RT_Temp23,
         {WholeScreenPosition, WholeScreenTexture, {1.0f / 960.0f, 1.0f / 540.0f, 0.0f, 0.0f}}},
        // The debug view's viewport is the source's size, not the render size.
        {"debug view of the colour",
         960,
         540,
         [] { GRender.DebugView(RT_Temp14, CRender::DVS_Color); },
         "DebugView",
         RT_BackBuffer,
         int64_t(TargetWidth(RT_Temp14)),
         int64_t(TargetHeight(RT_Temp14)),
         "debugView",
         0,
         RT_Temp14,
         {WholeScreenPosition, WholeScreenTexture}},
        {"debug view of the alpha",
         W,
         H,
         [] { GRender.DebugView(RT_OffscreenHalf, CRender::DVS_Alpha); },
         "DebugView",
         RT_BackBuffer,
         int64_t(TargetWidth(RT_OffscreenHalf)),
         int64_t(TargetHeight(RT_OffscreenHalf)),
         "debugView//ALPHA",
         0,
         RT_OffscreenHalf,
         {WholeScreenPosition, WholeScreenTexture}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetRenderSize(c.renderWidth, c.renderHeight);
        CDriverCallRecord record;
        c.run();
        EXPECT_EQ(record.Markers(), std::vector<std::string>{c.marker});
        const std::vector<SPass> passes = record.Passes();
        ASSERT_EQ(passes.size(), 1u);
        const SPass& pass = passes[0];
        EXPECT_EQ(pass.m_colour, c.target);
        EXPECT_EQ(pass.m_second, uint32_t(RT_None));
        EXPECT_EQ(pass.m_depth, uint32_t(RT_None));
        const int64_t viewport[4] = {0, 0, c.viewportWidth, c.viewportHeight};
        EXPECT_TRUE(std::equal(viewport, viewport + 4, pass.m_viewport))
            << "viewport " << pass.m_viewport[2] << " x " << pass.m_viewport[3];
        EXPECT_EQ(pass.m_draws, 1u);
        ASSERT_NE(ProgramOf(c.program), nullptr);
        EXPECT_EQ(pass.m_program, ProgramOf(c.program));
        for (unsigned slot = 0; slot < SlotCount; ++slot)
            EXPECT_EQ(pass.m_textures[slot], slot == c.slot ? Texture(c.source) : nullptr) << "slot " << slot;
        EXPECT_EQ(BoundTexture(c.slot), 0) << "the source is unbound";
        ExpectConsts(pass.m_consts, c.consts, "constants");
    }
}

// The screen blur: the back buffer down to half size in RT_Temp13, blurred
// there twice (9 and 3 times the amount, through RT_Compose) and stretched
// back over the whole back buffer.
TEST_F(PostPassesGL, ScreenBlurBlursAHalfSizeCopyTwiceAndStretchesItBack)
{
    const float amounts[] = {1.0f, 0.25f};
    const float w13 = TargetWidth(RT_Temp13), h13 = TargetHeight(RT_Temp13);
    const float wc = TargetWidth(RT_Compose), hc = TargetHeight(RT_Compose);
    // The targets' size, not the render size, sets the rectangles; the
    // render height scales the blur.
    SetRenderSize(960, 540);
    for (const float amount : amounts)
    {
        SCOPED_TRACE("amount " + std::to_string(amount));
        CDriverCallRecord record;
        GRender.PPScreenBlur(amount);
        EXPECT_EQ(record.Markers(), (std::vector<std::string>{"Screen blur", "StretchBlit", "Gauss glow blur",
                                                              "Gauss glow blur", "StretchBlit"}));
        const std::vector<SPass> passes = record.Passes();
        ASSERT_EQ(passes.size(), 6u);
        const uint32_t targets[6] = {RT_Temp13, RT_Compose, RT_Temp13, RT_Compose, RT_Temp13, RT_BackBuffer};
        const uint32_t sources[6] = {RT_BackBuffer, RT_Temp13, RT_Compose, RT_Temp13, RT_Compose, RT_Temp13};
        for (size_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE("pass " + std::to_string(i));
            const SPass& pass = passes[i];
            EXPECT_EQ(pass.m_colour, targets[i]);
            EXPECT_EQ(pass.m_depth, uint32_t(RT_None));
            EXPECT_EQ(pass.m_draws, 1u);
            const bool blit = i == 0 || i == 5;
            EXPECT_EQ(pass.m_textures[blit ? 0 : 12], Texture(sources[i]));
            const int64_t size[2] = {i == 5 ? W : W / 2, i == 5 ? H : H / 2};
            const int64_t viewport[4] = {0, 0, size[0], size[1]};
            EXPECT_TRUE(std::equal(viewport, viewport + 4, pass.m_viewport))
                << "viewport " << pass.m_viewport[2] << " x " << pass.m_viewport[3];
        }
        // Down: the whole back buffer into the top-left half.
        ASSERT_EQ(passes[0].m_consts.size(), 3u);
        ExpectVec4Near(passes[0].m_consts[1], WholeScreenTexture, "down, texture rectangle");
        // Back up: the top-left half, clamped half a texel inside.
        ASSERT_EQ(passes[5].m_consts.size(), 3u);
        ExpectVec4Near(passes[5].m_consts[1],
                       {W / 2 / w13 * 0.5f, -(H / 2 / h13) * 0.5f, W / 2 / w13 * 0.5f, H / 2 / h13 * 0.5f},
                       "up, texture rectangle");
        EXPECT_EQ(passes[5].m_program, ProgramOf("blit//CLAMP_UV"));
        // The two blurs' vertical offsets: 9 a and 3 a pixels of a 1080-line
        // picture at 540 lines.
        for (size_t blur = 0; blur < 2; ++blur)
        {
            const float k = 540.0f * (blur == 0 ? 9.0f : 3.0f) * amount / 1080.0f;
            const SPass& vertical = passes[1 + 2 * blur];
            ASSERT_EQ(vertical.m_consts.size(), 4u);
            ExpectVec4Near(vertical.m_consts[0], FullScreenRectConstant({0.0f, 0.0f, W / 2 / w13, H / 2 / h13}),
                           "blur rectangle");
            ExpectVec4Near(vertical.m_consts[2], {0.0f, 1.4652f * k / h13, 0.0f, 0.7916f * k / h13}, "blur offsets");
            const SPass& horizontal = passes[2 + 2 * blur];
            ASSERT_EQ(horizontal.m_consts.size(), 4u);
            ExpectVec4Near(horizontal.m_consts[0], FullScreenRectConstant({0.0f, 0.0f, W / 2 / wc, H / 2 / hc}),
                           "blur back rectangle");
        }
        EXPECT_EQ(BoundTexture(0), 0);
        EXPECT_EQ(BoundTexture(12), 0);
    }
}

// Without its program a pass draws nothing and leaves the slots as they were.
TEST_F(PostPassesGL, APassWithoutItsProgramDrawsNothing)
{
    SampleShaders::CScopedSlots missing;
    CResourceSystem& s = GResourceSystem;
    missing.Install(&s.m_chromaticAberrationShader, "");
    missing.Install(&s.m_radialBlurShader, "");
    missing.Install(&s.m_fxaaShader, "");
    missing.Install(&s.m_debugViewShaders[1], "");
    GLint before[SlotCount];
    for (unsigned slot = 0; slot < SlotCount; ++slot)
        before[slot] = BoundTexture(slot);
    CDriverCallRecord record;
    GRender.PPChromaticAberration(RT_Temp23, RT_BackBuffer, 1.0f);
    GRender.PPRadialBlur(RT_Temp13, RT_Temp23, W, H, CRadialBlurParams(), 1.0f);
    GRender.FXAA(RT_Temp23, RT_BackBuffer);
    GRender.DebugView(RT_Temp14, CRender::DVS_Alpha);
    EXPECT_EQ(record.DrawCount(), 0u);
    for (unsigned slot = 0; slot < SlotCount; ++slot)
        EXPECT_EQ(BoundTexture(slot), before[slot]) << "slot " << slot;
}

// A 45-degree staircase is blended across its steps; an edge along an axis
// and flat areas keep their pixels.
TEST_F(PostPassesGL, FXAASoftensADiagonalEdgeAndKeepsStraightOnes)
{
    Fill(RT_Temp23, 0, 0, W, H, 0.0f);
    // White left of x = y + 20 in the rows 0..199; white left of x = 600
    // in the rows 300..499.
    for (int y = 0; y < 200; ++y)
        Fill(RT_Temp23, 0, y, y + 20, 1, 1.0f);
    Fill(RT_Temp23, 0, 300, 600, 200, 1.0f);
    GRender.FXAA(RT_Temp23, RT_Temp14);
    const CImage out(RT_Temp14);

    for (unsigned y = 10; y < 190; ++y)
    {
        const unsigned edge = y + 20; // the first black pixel of the row
        EXPECT_LT(out.At(edge - 1, y), 0.97f) << "last white pixel, row " << y;
        EXPECT_GT(out.At(edge, y), 0.03f) << "first black pixel, row " << y;
        EXPECT_NEAR(out.At(edge - 6, y), 1.0f, 1e-3f) << "inside, row " << y;
        EXPECT_NEAR(out.At(edge + 6, y), 0.0f, 1e-3f) << "outside, row " << y;
    }
    for (unsigned y = 305; y < 495; y += 7)
    {
        EXPECT_NEAR(out.At(599, y), 1.0f, 1e-3f) << "straight edge, row " << y;
        EXPECT_NEAR(out.At(600, y), 0.0f, 1e-3f) << "straight edge, row " << y;
    }
    EXPECT_NEAR(out.At(900, 600), 0.0f, 1e-3f);
}

// Red and blue are read from opposite sides along the line from the
// centre, by 20 * 0.5 pixels halfway to the edge: a white bar there turns
// into a red, a white and a blue one side by side; red lies towards the
// centre on both sides of it with a positive strength, outwards with a
// negative one. Green stays where it was.
TEST_F(PostPassesGL, ChromaticAberrationMovesRedAndBlueApartAlongTheRadius)
{
    // k = 720 / 1080 * 30 = 20 pixels at the screen's edge; the bars stand
    // at a quarter of the width from the centre each side.
    const struct
    {
        float strength;
        float redShift; // on the right-hand bar, in pixels (+ outwards)
    } cases[] = {{30.0f, -10.0f}, {-30.0f, 10.0f}};
    const unsigned bars[2] = {318, 958}; // 4 pixels wide, centred at 320 and 960
    for (const auto& c : cases)
    {
        SCOPED_TRACE("strength " + std::to_string(c.strength));
        Fill(RT_Temp23, 0, 0, W, H, 0.0f);
        for (const unsigned x : bars)
            Fill(RT_Temp23, int(x), 0, 4, int(H), 1.0f);
        GRender.PPChromaticAberration(RT_Temp23, RT_Temp13, c.strength);
        const CImage out(RT_Temp13);
        const unsigned row = H / 2;
        for (int side = 0; side < 2; ++side)
        {
            // Centroid of each channel around the bar, in pixels.
            const float centre = side == 0 ? 320.0f : 960.0f;
            float mean[3] = {};
            for (unsigned channel = 0; channel < 3; ++channel)
            {
                float sum = 0.0f, moment = 0.0f;
                for (unsigned x = unsigned(centre) - 30; x < unsigned(centre) + 30; ++x)
                {
                    sum += out.At(x, row, channel);
                    moment += out.At(x, row, channel) * (float(x) + 0.5f);
                }
                ASSERT_GT(sum, 3.0f) << "channel " << channel << " of bar " << side;
                mean[channel] = moment / sum;
            }
            const float outwards = side == 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(mean[1], centre, 0.25f) << "green stays, bar " << side;
            EXPECT_NEAR((mean[0] - centre) * outwards, c.redShift, 1.0f) << "red, bar " << side;
            EXPECT_NEAR((mean[2] - centre) * outwards, -c.redShift, 1.0f) << "blue, bar " << side;
        }
    }
}

// Around an off-centre blur centre: a dot on the centre stays sharp, a dot
// away from it is smeared outwards (away from the centre) and not inwards;
// with alpha 0 the picture is kept as it was.
TEST_F(PostPassesGL, RadialBlurKeepsItsCentreAndSmearsAwayFromIt)
{
    CRadialBlurParams params;
    params.m_enabled = true;
    params.m_strength = 0.005f;
    params.m_alpha = 1.0f;
    // (0.75, 0.25) of the picture: texel (960, 180), rows from the top.
    params.m_position = Vec2(0.75f, 0.25f);
    Fill(RT_Temp23, 0, 0, W, H, 0.0f);
    Fill(RT_Temp23, 958, 178, 4, 4, 1.0f);
    Fill(RT_Temp23, 638, 358, 4, 4, 1.0f);
    Fill(RT_Temp13, 0, 0, W, H, 0.5f);
    GRender.PPRadialBlur(RT_Temp13, RT_Temp23, W, H, params, 1.0f);
    const CImage out(RT_Temp13);

    // The dot on the centre: steps of a few thousandths of a pixel.
    EXPECT_GT(out.At(959, 179), 0.95f);
    EXPECT_NEAR(out.At(964, 179), 0.0f, 1e-3f);
    EXPECT_NEAR(out.At(955, 179), 0.0f, 1e-3f);
    EXPECT_NEAR(out.At(959, 184), 0.0f, 1e-3f);
    // The other dot lies (-320, +180) from the centre: each step is 2 s of
    // that, (-3.2, 1.8) pixels, over eight samples.
    const auto along = [&](float t) { return out.At(unsigned(639.5f - 320.0f * t), unsigned(359.5f + 180.0f * t)); };
    EXPECT_GT(along(0.0f), 0.1f) << "the dot itself";
    EXPECT_GT(along(0.02f), 0.1f) << "smeared outwards";
    EXPECT_GT(along(0.035f), 0.05f) << "smeared outwards, farther";
    EXPECT_NEAR(along(-0.02f), 0.0f, 1e-3f) << "nothing towards the centre";
    EXPECT_NEAR(along(0.1f), 0.0f, 1e-3f) << "beyond the eighth sample";
    EXPECT_NEAR(out.At(100, 600), 0.0f, 1e-3f) << "black stays black";

    params.m_alpha = 0.0f;
    Fill(RT_Temp13, 0, 0, W, H, 0.5f);
    GRender.PPRadialBlur(RT_Temp13, RT_Temp23, W, H, params, 1.0f);
    const CImage kept(RT_Temp13);
    EXPECT_NEAR(kept.At(639 - 6, 359 + 3), 0.0f, 1e-3f);
    EXPECT_NEAR(kept.At(639, 359), 1.0f, 1e-3f);
}

// The back buffer's sharp split turns into a ramp over some pixels; far
// from it the picture is unchanged.
TEST_F(PostPassesGL, ScreenBlurSoftensTheBackBuffer)
{
    Fill(RT_BackBuffer, 0, 0, W, H, 0.0f);
    Fill(RT_BackBuffer, 0, 0, 640, H, 1.0f);
    GRender.PPScreenBlur(1.0f);
    const CImage out(RT_BackBuffer);
    const unsigned row = H / 2;
    for (unsigned d = 1; d <= 4; ++d)
    {
        EXPECT_LT(out.At(640 - d, row), 0.97f) << d << " left of the split";
        EXPECT_GT(out.At(639 + d, row), 0.03f) << d << " right of the split";
    }
    EXPECT_GT(out.At(620, row), out.At(660, row));
    EXPECT_NEAR(out.At(300, row), 1.0f, 2.0f / 255.0f);
    EXPECT_NEAR(out.At(1000, row), 0.0f, 2.0f / 255.0f);
}
} // namespace
} // namespace PostPassesGLTest

// The post-processing chain on the device: for a table of cvars and scene
// values, the passes it draws in order with their destinations (the last
// always the back buffer) and the tone-mapping variant it picks; the
// constants, texture rectangles and slots of tone mapping, the glow source,
// the half-size copy and depth of field (its variant by radius and by the
// forced quality); the tone-mapping program's picture: the scene copied
// with post-processing off, glow and sun shafts adding light, the vignette
// darkening the corners only, the gamma exponent, the depth-of-field alpha;
// and the glow source's bright pass.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PostProcessGLTest
{
namespace
{
// Bounds the texture slots DrawsOf keeps: slots 0 to 16. The highest slot a test reads is 15, and
// a binding beyond the array is dropped instead of written past its end.
constexpr unsigned SlotCount = 17;
// Must exceed the largest variant index a test installs, which is 503 (all bits but Dof), since
// OnlyToneMapping writes the table at that index unchecked.
constexpr unsigned ToneMappingCount = CResourceSystem::ToneMappingVariants;

// The resource system's path of a tone-mapping variant index.
std::string ToneMappingPath(unsigned index)
{
    // The order is the bit order: entry n belongs to bit value 2 << n, so it has to stay in step
    // with the constants Vig to Blur below.
    static const char* const defines[8] = {"VIGNETTE", "NOISE", "DOF",           "SUN_SHAFTS",
                                           "SHARPEN",  "GLOW",  "COLOR_GRADING", "BLUR"};
    std::string path = "ppToneMapping";
    // Bit 0 works in reverse: it adds a define when it is clear. Index 0 gives
    // "ppToneMapping//POST_PROCESS_OFF", index 1 the bare "ppToneMapping".
    if (!(index & 1))
        path += "//POST_PROCESS_OFF";
    // Starting at 2u steps over bit 0. Index 73 = 1 + 8 + 64 gives "ppToneMapping//DOF//GLOW".
    for (unsigned bit = 0; bit < 8; ++bit)
        if (index & (2u << bit))
            path += std::string("//") + defines[bit];
    return path;
}

// The chain's programs for the scope. Of the tone-mapping and depth-of-field
// tables only one slot each is filled (Only...): a pass that picks another
// variant finds no program and draws nothing.
class CChainShaders : public SampleShaders::CScopedSlots
{
public:
    // Copies both variant tables before OnlyToneMapping and OnlyDOF wipe them; the single slots go
    // through Install of the base class. It ends with one variant in each table, so the tables are
    // never left empty by intent.
    CChainShaders()
    {
        CResourceSystem& s = GResourceSystem;
        std::copy(s.m_toneMappingShaders, s.m_toneMappingShaders + ToneMappingCount, m_savedToneMapping);
        std::copy(s.m_dofShaders, s.m_dofShaders + 4, m_savedDOF);
        Install(&s.m_glowSourceShader, "ppGlowSource");
        Install(&s.m_blurShader, "ppBlur");
        Install(&s.m_downsampleColorShader, "downsampleColor");
        Install(&s.m_fxaaShader, "fxaa");
        Install(&s.m_chromaticAberrationShader, "ppChromaticAberration");
        Install(&s.m_radialBlurShader, "ppRadialBlur");
        Install(&s.m_blitShaders[0], "blit");
        Install(&s.m_blitShaders[1], "blit//CLAMP_UV");
        OnlyToneMapping(1);
        OnlyDOF(0);
    }
    // Runs before the base class destructor, so the two tables are back in place before the base
    // part is destroyed.
    ~CChainShaders()
    {
        CResourceSystem& s = GResourceSystem;
        std::copy(m_savedToneMapping, m_savedToneMapping + ToneMappingCount, s.m_toneMappingShaders);
        std::copy(m_savedDOF, m_savedDOF + 4, s.m_dofShaders);
    }
    // A copy would write the saved tables back a second time when it is destroyed, perhaps while
    // another object still has its own variants installed.
    CChainShaders(const CChainShaders&) = delete;
    CChainShaders& operator=(const CChainShaders&) = delete;

    // Returns false if the sample shaders have no such variant. The tests assert on the result, so
    // that a missing program is not mistaken for a pass that chose the wrong variant. The index
    // must be below ToneMappingCount.
    bool OnlyToneMapping(unsigned index)
    {
        std::fill(GResourceSystem.m_toneMappingShaders, GResourceSystem.m_toneMappingShaders + ToneMappingCount,
                  nullptr);
        // The temporary string lives until the end of this statement, so the pointer from c_str()
        // is valid for the whole call to Get.
        GResourceSystem.m_toneMappingShaders[index] = SampleShaders::Get(ToneMappingPath(index).c_str());
        return GResourceSystem.m_toneMappingShaders[index] != nullptr;
    }
    // Same contract as OnlyToneMapping, for an index of 0 to 3. The sample count is 1 << index, so
    // index 3 is the variant with 8 samples.
    bool OnlyDOF(unsigned index)
    {
        static const char* const paths[4] = {"ppDOF//DOF_SAMPLE_COUNT=1", "ppDOF//DOF_SAMPLE_COUNT=2",
                                             "ppDOF//DOF_SAMPLE_COUNT=4", "ppDOF//DOF_SAMPLE_COUNT=8"};
        std::fill(GResourceSystem.m_dofShaders, GResourceSystem.m_dofShaders + 4, nullptr);
        GResourceSystem.m_dofShaders[index] = SampleShaders::Get(paths[index]);
        return GResourceSystem.m_dofShaders[index] != nullptr;
    }

private:
    // Plain pointer copies: the destructor writes them back and deletes nothing.
    CShaderRes* m_savedToneMapping[ToneMappingCount] = {};
    CShaderRes* m_savedDOF[4] = {};
};

// One draw as the driver saw it: the innermost marker open, its targets and
// viewport, and the textures and slot-1 constants it was made with.
struct SDraw
{
    std::string m_marker;
    // RT_None stands until the record shows a SetTargets call, so targets bound before recording
    // began do not appear here.
    uint32_t m_colour = RT_None;
    uint32_t m_second = RT_None;
    uint32_t m_depth = RT_None;
    // No expected viewport starts at -1, so a draw made without a recorded viewport call fails the
    // comparison.
    int64_t m_viewport[4] = {-1, -1, -1, -1};
    // Compared by address with the textures of the render targets and never dereferenced.
    const void* m_textures[SlotCount] = {};
    // The latest upload to CB_OBJECT before the draw, cut into Vec4s; empty if there was none.
    std::vector<Vec4> m_consts;
};

// Replays the record through one running state and takes a full copy of it at each draw. State
// carries over as it does on the device: a texture or constant set for one draw is also seen in
// the next unless it is replaced.
std::vector<SDraw> DrawsOf(const CDriverCallRecord& record)
{
    std::vector<SDraw> draws;
    std::vector<std::string> markers;
    SDraw state;
    for (const auto& entry : record.m_entries)
    {
        const SDriverCall& call = entry.m_call;
        switch (call.m_kind)
        {
            case SDriverCall::MarkerBegin: markers.push_back(entry.m_text); break;
            case SDriverCall::MarkerEnd:
                // An end without a recorded begin is ignored, since pop_back on an empty vector is
                // undefined.
                if (!markers.empty())
                    markers.pop_back();
                break;
            case SDriverCall::SetTargets:
                state.m_colour = CDriverCallRecord::TargetIndex(call.m_objects[0]);
                state.m_second = CDriverCallRecord::TargetIndex(call.m_objects[1]);
                state.m_depth = CDriverCallRecord::TargetIndex(call.m_objects[2]);
                break;
            case SDriverCall::Viewport: std::copy(call.m_values, call.m_values + 4, state.m_viewport); break;
            case SDriverCall::PSTexture:
                // The slot is used as an array index, so it is checked against the array's size
                // first.
                if (call.m_values[0] < SlotCount)
                    state.m_textures[call.m_values[0]] = call.m_objects[0];
                break;
            case SDriverCall::ConstantBuffer:
                // Uploads to other constant buffers are skipped; they would otherwise replace the
                // constants the tests compare.
                if (call.m_values[0] == CB_OBJECT)
                {
                    // The division keeps whole Vec4s only, and the copy uses the resized length,
                    // so it reads no further than the recorded data.
                    state.m_consts.resize(entry.m_data.size() / sizeof(Vec4));
                    std::memcpy(state.m_consts.data(), entry.m_data.data(), state.m_consts.size() * sizeof(Vec4));
                }
                break;
            case SDriverCall::Draw:
                // The innermost open marker names the pass. A draw outside all markers gets an
                // empty name, which Sequence prints as two quotes.
                state.m_marker = markers.empty() ? "" : markers.back();
                draws.push_back(state);
                break;
            default: break;
        }
    }
    return draws;
}

// "marker>target" of every draw, space-separated, with short names.
std::string Sequence(const std::vector<SDraw>& draws)
{
    // A marker missing from the table comes out in quotes, so an unexpected pass shows up by name
    // in the failed comparison instead of vanishing.
    const auto markerName = [](const std::string& m) -> std::string
    {
        static const std::pair<const char*, const char*> names[] = {
            {"Glow source", "glow"},   {"Gauss glow blur", "blur"},    {"Downsample color", "down"},
            {"Tone mapping", "tone"},  {"Depth of field", "dof"},      {"FXAA", "fxaa"},
            {"Radial blur", "radial"}, {"Chromatic aberration", "ca"}, {"StretchBlit", "stretch"},
        };
        for (const auto& n : names)
            if (m == n.first)
                return n.second;
        return "'" + m + "'";
    };
    // Targets without a short name are printed as their index, which keeps a wrong destination
    // readable in the failure message.
    const auto targetName = [](uint32_t t) -> std::string
    {
        switch (t)
        {
            case RT_BackBuffer: return "BB";
            case RT_Compose: return "Compose";
            case RT_Normals: return "Normals";
            case RT_Temp13: return "T13";
            case RT_Temp14: return "T14";
            case RT_Temp15: return "T15";
            case RT_Temp23: return "T23";
            default: return std::to_string(t);
        }
    };
    std::string out;
    // The separator goes in front of each draw but the first, so the result compares equal to
    // strings such as "glow>Normals tone>BB". No draws give an empty string.
    for (const SDraw& d : draws)
        out += (out.empty() ? "" : " ") + markerName(d.m_marker) + ">" + targetName(d.m_colour);
    return out;
}

// Asks GL itself, not the call record, so it shows what is bound after a pass has finished. It
// needs a current context, returns 0 for an empty slot, and leaves the given unit as the active
// one.
GLint BoundTexture(unsigned slot)
{
    GLint name = 0;
    glActiveTexture(GL_TEXTURE0 + slot);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// One NaN or infinity in one component is enough to fail; an empty list passes, so the callers
// check the size separately.
bool AllFinite(const std::vector<Vec4>& consts)
{
    for (const Vec4& c : consts)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
            return false;
    return true;
}

// Puts the renderer into a known state for each test and back afterwards. The tests change the
// frame state, the scene parameters and the menu flag of the live renderer, so all three are saved
// as whole values, and the shader tables are guarded by m_shaders.
class PostProcessGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        // Taken before the shaders are installed and released after they are gone, so both the
        // installing and the restoring happen while the grab is held.
        m_grab = std::make_unique<CGLContextGrab>();
        m_shaders = std::make_unique<CChainShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "post-processing programs missing from the sample shaders";
        m_savedFrame = GRender.m_frameState;
        m_savedParams = GRender.GetReadList().m_sceneParams;
        m_savedMenuFrame = GRender.GetReadList().m_menuFrame;
        CFrameState& fs = GRender.m_frameState;
        // Render and output size both start as the full size of RT_Compose, so the rectangles
        // cover whole textures unless a test shrinks them.
        fs.m_outputWidth = GRender.m_renderTargets[RT_Compose].GetWidth();
        fs.m_outputHeight = GRender.m_renderTargets[RT_Compose].GetHeight();
        fs.m_renderWidth = fs.m_outputWidth;
        fs.m_renderHeight = fs.m_outputHeight;
        // Keeps the sun shaft bit out of the variant until a case sets the flag itself.
        fs.m_sunShaftsDrawn = 0;
        Params() = SSceneRenderParams();
        GRender.GetReadList().m_menuFrame = 0;
        // The pass sequences expected below contain no lens flare draw.
        VDrawLensFlares.ForceSet(0);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp ended early. Without a grab nothing was saved,
        // and writing the members back would overwrite the renderer with default values.
        if (m_grab)
        {
            GRender.m_frameState = m_savedFrame;
            Params() = m_savedParams;
            GRender.GetReadList().m_menuFrame = m_savedMenuFrame;
            // Unbinds the last pass's targets while the grab is still held; then the shaders go,
            // and the grab last, the reverse of SetUp.
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_shaders.reset();
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    // Returns a reference into the read list, so a write through it is what the next pass sees.
    // Nothing is buffered in the fixture.
    static SSceneRenderParams& Params() { return GRender.GetReadList().m_sceneParams; }
    static const void* Texture(uint32_t target) { return GRender.m_renderTargets[target].GetTexture(); }
    // The size of the whole texture, not of the part drawn to. It is a float so that the divisions
    // in the expected rectangles are not cut to integers.
    static float Width(uint32_t target) { return float(GRender.m_renderTargets[target].GetWidth()); }
    static float Height(uint32_t target) { return float(GRender.m_renderTargets[target].GetHeight()); }

    // Declared before m_shaders, so destroying the members also releases the shaders first and the
    // grab second.
    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CChainShaders> m_shaders;
    CFrameState m_savedFrame;
    SSceneRenderParams m_savedParams;
    uint8_t m_savedMenuFrame = 0;
};

// Variant bits.
constexpr unsigned On = 1, Vig = 2, Noise = 4, Dof = 8, Shafts = 16, Sharp = 32, Glow = 64, Grading = 128, Blur = 256;

// Each case starts from defaults, applies its changes, installs the expected variant alone and
// runs the whole chain. One string comparison then covers the order of the passes, their
// destinations and the variant: had the chain picked another one, its "tone>" or "dof>" entry
// would be missing.
TEST_F(PostProcessGL, ChainPicksTheVariantPassesAndDestinations)
{
    // Each blur needs a source and a different destination, so the passes alternate. An even
    // number of them brings the result back to where it started: Normals here, T14 for the soft
    // blur, T13 for the screen blur.
    const std::string glow = "glow>Normals blur>T13 blur>Normals blur>T13 blur>Normals";
    const std::string softBlur = "down>T14 blur>T13 blur>T14";
    // Follows tone mapping's write to the back buffer, so the last stretch puts the blurred
    // picture there again.
    const std::string screenBlur = "stretch>T13 blur>Compose blur>T13 blur>Compose blur>T13 stretch>BB";
    struct SCase
    {
        const char* name;
        // Receives parameters that have just been reset, so a case names only what differs from
        // the defaults.
        std::function<void(SSceneRenderParams&)> scene;
        // Runs after the cvars and frame flags have been set to their defaults, so what it forces
        // stays in force.
        std::function<void()> state; // cvars and the frame
        unsigned variant;
        std::string passes;
    };
    const auto none = [](SSceneRenderParams&) {};
    const auto defaults = [] {};
    const SCase cases[] = {
        {"defaults: glow, tone mapping into the back buffer", none, defaults, On | Glow, glow + " tone>BB"},
        {"post-processing off keeps the soft blur, drops the screen blur",
         [](SSceneRenderParams& p)
         {
             // Four effects are requested at once, but only the soft blur's passes appear. The
             // variant is still 0, without the Blur bit, although those passes run.
             p.m_blurEnabled = 1;
             p.m_block.m_screenBlur = 0.5f;
             p.m_dof.m_enabled = true;
             p.m_block.m_chromaticAberration = 0.5f;
         },
         [] { VPPEnable.ForceSet(0); }, 0, softBlur + " tone>BB"},
        {"a menu frame is drawn as with post-processing off",
         [](SSceneRenderParams& p) { p.m_radialBlur.m_enabled = true; },
         []
         {
             // With FXAA forced on and radial blur enabled, neither draws, and the glow passes
             // that run by default are gone too.
             GRender.GetReadList().m_menuFrame = 1;
             VFXAA.ForceSet(1);
         },
         0, "tone>BB"},
        {"glow off, soft blur on", [](SSceneRenderParams& p) { p.m_blurEnabled = 1; },
         [] { VPPGlowEnable.ForceSet(0); }, On | Blur, softBlur + " tone>BB"},
        {"glow without its blurs", none, [] { VPPGlowBlurEnable.ForceSet(0); }, On | Glow, "glow>Normals tone>BB"},
        {"the soft blur needs its cvar", [](SSceneRenderParams& p) { p.m_blurEnabled = 1; },
         [] { VPPBlurEnable.ForceSet(0); }, On | Glow, glow + " tone>BB"},
        {"depth of field alone writes the back buffer", [](SSceneRenderParams& p) { p.m_dof.m_enabled = true; },
         defaults, On | Glow | Dof, glow + " tone>T23 dof>BB"},
        {"FXAA alone writes the back buffer", none, [] { VFXAA.ForceSet(1); }, On | Glow, glow + " tone>T23 fxaa>BB"},
        {"a chromatic aberration of 0.001 is off",
         [](SSceneRenderParams& p) { p.m_block.m_chromaticAberration = -0.001f; }, defaults, On | Glow,
         glow + " tone>BB"},
        {"a chromatic aberration of -0.002 runs",
         [](SSceneRenderParams& p) { p.m_block.m_chromaticAberration = -0.002f; }, defaults, On | Glow,
         glow + " tone>T23 ca>BB"},
        {"radial blur alone: tone mapping, T13 between", [](SSceneRenderParams& p) { p.m_radialBlur.m_enabled = true; },
         defaults, On | Glow, glow + " tone>T23 radial>T13 radial>BB"},
        {"every pass after tone mapping",
         [](SSceneRenderParams& p)
         {
             // Each pass reads the target the one before it wrote and writes a different one.
             // Radial blur takes two draws; here its input is T13, so its first draw goes to T23,
             // whereas with T23 as input it goes to T13.
             p.m_dof.m_enabled = true;
             p.m_block.m_chromaticAberration = 0.002f;
             p.m_radialBlur.m_enabled = true;
         },
         [] { VFXAA.ForceSet(1); }, On | Glow | Dof, glow + " tone>T23 dof>T15 fxaa>T14 ca>T13 radial>T23 radial>BB"},
        {"depth of field then chromatic aberration",
         [](SSceneRenderParams& p)
         {
             p.m_dof.m_enabled = true;
             p.m_block.m_chromaticAberration = 0.002f;
         },
         defaults, On | Glow | Dof, glow + " tone>T23 dof>T15 ca>BB"},
        {"FXAA then radial blur", [](SSceneRenderParams& p) { p.m_radialBlur.m_enabled = true; },
         [] { VFXAA.ForceSet(1); }, On | Glow, glow + " tone>T23 fxaa>T14 radial>T13 radial>BB"},
        {"a screen blur above 1 runs as 1", [](SSceneRenderParams& p) { p.m_block.m_screenBlur = 2.0f; }, defaults,
         On | Glow, glow + " tone>BB " + screenBlur},
        {"a negative screen blur does nothing", [](SSceneRenderParams& p) { p.m_block.m_screenBlur = -1.0f; }, defaults,
         On | Glow, glow + " tone>BB"},
        {"every image effect",
         [](SSceneRenderParams& p)
         {
             // The index is 1 + 2 + 4 + 16 + 32 + 64 + 128 + 256 = 503. Depth of field is left out
             // because it would add a pass of its own. The sharpness of 0.98 is 0.02 away from 1,
             // enough to set its bit.
             p.m_vignetteEnabled = 1;
             p.m_noiseEnabled = 1;
             p.m_block.m_sharpness = 0.98f;
             p.m_colorGradingEnabled = 1;
             p.m_blurEnabled = 1;
         },
         [] { GRender.m_frameState.m_sunShaftsDrawn = 1; }, On | Vig | Noise | Shafts | Sharp | Glow | Grading | Blur,
         glow + " " + softBlur + " tone>BB"},
        {"film grain off, sharpness within 0.01 of 1",
         [](SSceneRenderParams& p)
         {
             // The noise flag is set but the film grain cvar is 0, and 1.009 differs from 1 by
             // 0.009, so neither the Noise nor the Sharp bit is expected.
             p.m_noiseEnabled = 1;
             p.m_block.m_sharpness = 1.009f;
         },
         [] { VPPFilmGrainEnable.ForceSet(0); }, On | Glow, glow + " tone>BB"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share the renderer, so each input that one of them may change is set again
        // here. A new case that touches another cvar or flag needs a reset for it in this block.
        Params() = SSceneRenderParams();
        c.scene(Params());
        GRender.GetReadList().m_menuFrame = 0;
        GRender.m_frameState.m_sunShaftsDrawn = 0;
        VPPEnable.ForceSet(1);
        VPPGlowEnable.ForceSet(1);
        VPPGlowBlurEnable.ForceSet(1);
        VPPBlurEnable.ForceSet(1);
        VPPFilmGrainEnable.ForceSet(1);
        VFXAA.ForceSet(0);
        // Has to follow the defaults above, which would otherwise undo the case's own settings.
        c.state();
        ASSERT_TRUE(m_shaders->OnlyToneMapping(c.variant)) << ToneMappingPath(c.variant);
        ASSERT_TRUE(m_shaders->OnlyDOF(3)); // the level's radius of 1

        // Created after the programs are installed and right before the chain runs, so the list of
        // draws belongs to this case.
        CDriverCallRecord record;
        GRender.PostProcess(0, ESE_Left);
        const std::vector<SDraw> draws = DrawsOf(record);
        EXPECT_EQ(Sequence(draws), c.passes);
        // Each pass of the chain writes one colour target and uses neither a second target nor a
        // depth target.
        for (const SDraw& d : draws)
        {
            EXPECT_EQ(d.m_second, uint32_t(RT_None)) << d.m_marker;
            EXPECT_EQ(d.m_depth, uint32_t(RT_None)) << d.m_marker;
        }
    }
}

// Calls the pass directly and compares what it sends to the driver, so the numbers are checked
// without reading a pixel. The cases cover full and odd render sizes, combined image parameters
// and the divisions by zero that equal ramp ends would cause.
TEST_F(PostProcessGL, ToneMappingPassesItsSlotsRectanglesAndConstants)
{
    const float g = GRender.GetVideoOutShaderGamma();
    struct SCase
    {
        const char* name;
        unsigned renderWidth, renderHeight;
        std::function<void(SSceneRenderParams&)> scene;
        // The video gamma divided by the scene's gamma, with the latter held at 0.0001 or more: a
        // gamma of 2 gives g / 2, and both 0 and 0.00009 give g * 10000.
        float power; // the gamma exponent p
        // With a start and end that differ, x = 1 / (end - start) and y = -start * x. From 0.2 to
        // 0.7 that is 2 and -0.4.
        Vec4 c2xy;   // the vignette ramp (.xy)
        // Two depth ramps, far in .xy and near in .zw, each built from its pair (a, b) as 1 / (a -
        // b) and a / (a - b). The pair 4, 12 gives -0.125 and -0.5; the pair 2, 1 gives 1 and 2.
        Vec4 c5;
    };
    const float W = Width(RT_Compose), H = Height(RT_Compose);
    const SCase cases[] = {
        {"level defaults",
         unsigned(W),
         unsigned(H),
         [](SSceneRenderParams&) {},
         g,
         {1.0f / -0.4f, 0.6f / 0.4f, 0, 0},
         {-0.1f, -1.0f, 1.0f, 1.0f}},
        {"odd render size, image parameters, gamma 2",
         unsigned(W) - 7,
         unsigned(H) - 5,
         [](SSceneRenderParams& p)
         {
             // The image parameters are multiplied by their gameplay counterparts: A is 1.5 * 0.5
             // = 0.75, B is 2 * 3 = 6 and then times the exponent g / 2, so 3g, and the colour is
             // (1, 3, 0.5).
             p.m_block.m_gamma = 2.0f;
             p.m_block.m_imgParamA = 1.5f;
             p.m_block.m_imgGameplayParamA = 0.5f;
             p.m_block.m_imgParamB = 2.0f;
             p.m_block.m_imgGameplayParamB = 3.0f;
             p.m_block.m_imgColor = {0.5f, 1.0f, 2.0f};
             p.m_block.m_imgGameplayColor = {2.0f, 3.0f, 0.25f};
             p.m_vignetteStart = 0.2f;
             p.m_vignetteEnd = 0.7f;
             p.m_dof = {true, 4.0f, 12.0f, 2.0f, 1.0f, 0.5f};
         },
         g / 2.0f,
         {2.0f, -0.4f, 0, 0},
         {-0.125f, -0.5f, 1.0f, 2.0f}},
        // Ramps of no length give factor 0 rather than inf or NaN.
        {"gamma 0, equal ramp ends",
         unsigned(W),
         unsigned(H),
         [](SSceneRenderParams& p)
         {
             // All three ramps have equal ends here, so 1 / (end - start) would divide by zero;
             // the constants are expected as plain zeros.
             p.m_block.m_gamma = 0.0f;
             p.m_vignetteStart = p.m_vignetteEnd = 0.4f;
             p.m_dof = {true, 7.0f, 7.0f, 3.0f, 3.0f, 1.0f};
         },
         g * 10000.0f,
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"gamma below 0.0001, equal far ends only",
         unsigned(W),
         unsigned(H),
         [](SSceneRenderParams& p)
         {
             p.m_block.m_gamma = 0.00009f;
             // The ramps are handled one by one: the far pair 7, 7 gives zeros while the near pair
             // 2, 0 still gives 1 / 2 = 0.5 and 2 / 2 = 1.
             p.m_dof = {true, 7.0f, 7.0f, 2.0f, 0.0f, 1.0f};
         },
         g * 10000.0f,
         {1.0f / -0.4f, 0.6f / 0.4f, 0, 0},
         {0, 0, 0.5f, 1.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = c.renderWidth;
        fs.m_renderHeight = c.renderHeight;
        Params() = SSceneRenderParams();
        c.scene(Params());
        const SSceneRenderParams& p = Params();
        // Derived from the parameters the case has set. Glow is on in all of these cases, and the
        // remaining effects stay at their defaults.
        const unsigned variant = On | (p.m_dof.m_enabled ? Dof : 0) | Glow;
        ASSERT_TRUE(m_shaders->OnlyToneMapping(variant));
        // A quarter of the render size, rounded up: a width of 25 gives (25 + 3) / 4 = 7.
        const unsigned qw = (c.renderWidth + 3) / 4, qh = (c.renderHeight + 3) / 4;

        // The pass takes its noise offset from rand(). Seeding, drawing two numbers and seeding
        // again with the same value lets the test know them in advance. A further rand() call
        // before the pass uses its two would shift the offsets and break the check.
        srand(17);
        const float r1 = float(rand()) / 2147483648.0f;
        const float r2 = float(rand()) / 2147483648.0f;
        srand(17);
        // Slot 7 is emptied too; slot 10 keeps its texture.
        GGFXDriver.SetPSTexture(7, GRender.m_renderTargets[RT_Temp13].GetTexture());
        // Gives slot 10 a texture on purpose, so that "left as it was" can be told apart from
        // "emptied" after the pass.
        GGFXDriver.SetPSTexture(10, GRender.m_renderTargets[RT_Temp15].GetTexture());
        const GLint lutBefore = BoundTexture(10);
        CDriverCallRecord record;
        // Drawn into T23 at the render size. The viewport must follow the render size, not the
        // size of the target.
        GRender.PPToneMapping(true, RT_Temp23, RT_Compose, RT_Normals, RT_Temp14, RT_Lighting, qw, qh, ESE_Left, false);
        const std::vector<SDraw> draws = DrawsOf(record);
        ASSERT_EQ(draws.size(), 1u);
        const SDraw& d = draws[0];
        EXPECT_EQ(d.m_colour, uint32_t(RT_Temp23));
        const int64_t viewport[4] = {0, 0, c.renderWidth, c.renderHeight};
        EXPECT_TRUE(std::equal(viewport, viewport + 4, d.m_viewport));
        EXPECT_EQ(d.m_textures[15], Texture(RT_DepthStencil));
        EXPECT_EQ(d.m_textures[12], Texture(RT_Compose));
        EXPECT_EQ(d.m_textures[13], Texture(RT_Normals));
        // The blur and sun shaft textures are expected in their slots even though the variant
        // installed here has neither bit set.
        EXPECT_EQ(d.m_textures[8], Texture(RT_Temp14));
        EXPECT_EQ(d.m_textures[11], Texture(RT_Lighting));
        // Afterwards the pass's slots are empty; the LUT's slot is left as it
        // was without a LUT.
        for (unsigned slot : {15u, 12u, 13u, 8u, 11u, 7u})
            EXPECT_EQ(BoundTexture(slot), 0) << "slot " << slot;
        EXPECT_EQ(BoundTexture(10), lutBefore);
        // Without this the comparison above could pass with 0 on both sides and prove nothing.
        EXPECT_NE(lutBefore, 0);

        const float wr = float(c.renderWidth), hr = float(c.renderHeight);
        const float wl = Width(RT_Lighting), hl = Height(RT_Lighting);
        const float wb = Width(RT_Temp14), hb = Height(RT_Temp14);
        // Texture coordinates of the drawn part: its size in pixels over the size of the whole
        // texture. The glow fills a quarter-size corner of RT_Normals.
        const Vec4 t1(0, 0, float(qw) / Width(RT_Normals), float(qh) / Height(RT_Normals));
        // Half the render size rounded up, while the blur rectangle below rounds down: a width of
        // 25 gives 13 here and 12 there.
        const Vec4 t4(0, 0, float((c.renderWidth + 1) / 2) / wl, float((c.renderHeight + 1) / 2) / hl);
        const Vec4 rects[6] = {
            {0, 0, wr / W, hr / H},
            t1,
            {-wr / W / 2, -hr / H / 2, wr / W / 2, hr / H / 2},
            {r1, r2, 0, 0}, // its size follows the noise texture
            t4,
            {0, 0, float(c.renderWidth / 2) / wb, float(c.renderHeight / 2) / hb},
        };
        // Six rectangles, t0 to t5, followed by seven constants, c0 to c6. The loops below rely on
        // this layout.
        ASSERT_EQ(d.m_consts.size(), 13u);
        for (unsigned i = 0; i < 6; ++i)
        {
            // The size of the noise rectangle depends on a texture the test does not look at, so
            // only its corner is checked. The difference of the two halves of the constant yields
            // that corner whatever the size is.
            if (i == 3)
            {
                // The rectangle's corner at the random offset.
                const Vec4& k = d.m_consts[3];
                EXPECT_NEAR(k.z - k.x, r1, 1e-3f) << "noise offset";
                EXPECT_NEAR(k.w - k.y, r2, 1e-3f) << "noise offset";
                continue;
            }
            ExpectVec4Near(d.m_consts[i], FullScreenRectConstant(rects[i]), "t" + std::to_string(i));
        }
        const CSceneParamBlock& b = p.m_block;
        // The first entry is the far edge of the glow and sun shaft rectangles, less half a texel
        // of RT_Compose. In the fifth, 0.5 is raised to the exponent: an exponent of 0.5 gives
        // 0.707.
        const Vec4 expected[7] = {
            {t1.z - 0.5f / W, t1.w - 0.5f / H, t4.z - 0.5f / W, t4.w - 0.5f / H},
            {p.m_glowTint.x, p.m_glowTint.y, p.m_glowTint.z, b.m_sharpness},
            {c.c2xy.x, c.c2xy.y, 0.5f / W, 0.5f / H},
            {p.m_noiseParams[0], p.m_noiseParams[1], b.m_imgParamA * b.m_imgGameplayParamA,
             b.m_imgParamB * b.m_imgGameplayParamB * c.power},
            {std::pow(0.5f, c.power), p.m_colorGradingStrength, 0.0f, p.m_blurAmount},
            c.c5,
            {b.m_imgColor.x * b.m_imgGameplayColor.x, b.m_imgColor.y * b.m_imgGameplayColor.y,
             b.m_imgColor.z * b.m_imgGameplayColor.z, 0.0f},
        };
        for (unsigned i = 0; i < 7; ++i)
            ExpectVec4Near(d.m_consts[6 + i], expected[i], "c" + std::to_string(i));
        // Covers the noise rectangle as well, of which only differences were compared.
        EXPECT_TRUE(AllFinite(d.m_consts));
    }
}

// Runs the three passes one by one at sizes that differ from their textures, and checks the
// viewport, the source texture and the constants of each.
TEST_F(PostProcessGL, GlowSourceHalfSizeCopyAndDepthOfFieldConstants)
{
    CFrameState& fs = GRender.m_frameState;
    // Render and output size shrink by different amounts, and so do width and height. A pass that
    // mixes up two of them produces a number that no longer matches.
    fs.m_renderWidth -= 6;
    fs.m_renderHeight -= 3;
    fs.m_outputWidth -= 2;
    fs.m_outputHeight -= 1;
    const float W = Width(RT_Compose), H = Height(RT_Compose);
    const float wr = float(fs.m_renderWidth), hr = float(fs.m_renderHeight);
    const float ow = float(fs.m_outputWidth), oh = float(fs.m_outputHeight);
    Params().m_glowThreshold = 0.8f;
    {
        CDriverCallRecord record;
        GRender.PPGlowSource(RT_Normals, 40, 30, true);
        const std::vector<SDraw> draws = DrawsOf(record);
        ASSERT_EQ(Sequence(draws), "glow>Normals");
        const int64_t viewport[4] = {0, 0, 40, 30};
        EXPECT_TRUE(std::equal(viewport, viewport + 4, draws[0].m_viewport));
        EXPECT_EQ(draws[0].m_textures[12], Texture(RT_Compose));
        ASSERT_EQ(draws[0].m_consts.size(), 3u);
        ExpectVec4Near(draws[0].m_consts[0], FullScreenRectConstant({0, 0, wr / W, hr / H}), "rectangle");
        // One texel of RT_Compose along both diagonals; the texel size comes from the full
        // texture, not from the reduced render size.
        ExpectVec4Near(draws[0].m_consts[1], {1 / W, 1 / H, -1 / W, 1 / H}, "taps");
        // The threshold of 0.8 reaches the shader as 0.2, and the flag passed as true as 1.
        ExpectVec4Near(draws[0].m_consts[2], {0.2f, 1.0f, 0, 0}, "threshold and flag");
    }
    {
        CDriverCallRecord record;
        GRender.DownsampleColor(RT_Temp14, RT_Compose, "PPBlurStretchBlit");
        const std::vector<SDraw> draws = DrawsOf(record);
        ASSERT_EQ(Sequence(draws), "down>T14");
        // Half the output size, rounded down by the integer division. The render size, which
        // differs here, plays no part in this pass.
        const int64_t viewport[4] = {0, 0, fs.m_outputWidth / 2, fs.m_outputHeight / 2};
        EXPECT_TRUE(std::equal(viewport, viewport + 4, draws[0].m_viewport));
        EXPECT_EQ(draws[0].m_textures[0], Texture(RT_Compose));
        ASSERT_EQ(draws[0].m_consts.size(), 2u);
        // The whole source is covered, although the output size is smaller than the texture; only
        // the texel offsets below follow the output size.
        ExpectVec4Near(draws[0].m_consts[0], FullScreenRectConstant({0, 0, 1, 1}), "rectangle");
        ExpectVec4Near(draws[0].m_consts[1], {0.5f / ow, 0.5f / oh, -0.5f / ow, 0.5f / oh}, "half texels");
    }

    // Depth of field: the variant by radius unless a quality of 0..3 is forced.
    const struct
    {
        // The radii lie on either side of the steps between variants: 0.1, 0.2, 0.3 and 0.334 each
        // pick the next one. A forced 4 or -2 is out of range and acts like -1, so radius 0.2
        // forced to 4 still gives variant 1.
        float radius;
        int force;
        unsigned variant;
    } dofCases[] = {
        {0.1f, -1, 0}, {0.2f, -1, 1}, {0.3f, -1, 2}, {0.334f, -1, 3}, {1.0f, -1, 3},
        {1.0f, 0, 0},  {0.1f, 2, 2},  {0.1f, 3, 3},  {0.2f, 4, 1},    {0.3f, -2, 2},
    };
    for (const auto& c : dofCases)
    {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + ", forced " + std::to_string(c.force));
        Params().m_dof.m_blurRadius = c.radius;
        VPPDofForceQuality.ForceSet(c.force);
        // With a single variant installed, the "dof>T15" below also proves that the pass chose
        // this one.
        ASSERT_TRUE(m_shaders->OnlyDOF(c.variant));
        CDriverCallRecord record;
        GRender.PPDOF(RT_Temp23, RT_Temp15);
        const std::vector<SDraw> draws = DrawsOf(record);
        ASSERT_EQ(Sequence(draws), "dof>T15");
        const int64_t viewport[4] = {0, 0, fs.m_renderWidth, fs.m_renderHeight};
        EXPECT_TRUE(std::equal(viewport, viewport + 4, draws[0].m_viewport));
        EXPECT_EQ(draws[0].m_textures[12], Texture(RT_Temp23));
        ASSERT_EQ(draws[0].m_consts.size(), 2u);
        ExpectVec4Near(draws[0].m_consts[0],
                       FullScreenRectConstant({0, 0, wr / Width(RT_Temp23), hr / Height(RT_Temp23)}), "rectangle");
        // The radius is scaled with the render height: a radius of 1 is 5 pixels at a height of
        // 1080 and 2.5 at 540. Dividing by width and height separately keeps it the same number of
        // pixels in both directions.
        const float d = c.radius * 5.0f * hr / 1080.0f;
        ExpectVec4Near(draws[0].m_consts[1], {d / wr, d / hr, 0, 0}, "radius");
    }
}

// The picture of tone mapping, from flat inputs: the scene is the clear
// colour of RT_Compose, the glow of RT_Normals, the sun shafts of
// RT_Lighting. With the default image parameters the curve keeps values up
// to 1, so the sums can be read back as they are.
TEST_F(PostProcessGL, ToneMappingCopiesTheSceneAndAddsGlowAndSunShafts)
{
    using SampleLevelTest::ReadTarget;
    // Binds the target on its own and clears it. The target stays bound, so the pass that follows
    // has to set its own output.
    const auto fill = [](ERenderTargets target, const Vec4& colour)
    {
        GRender.SetRenderTargets(target, RT_None, RT_None, false);
        GGFXDriver.ClearTargets(1, colour, 1.0f, 0);
    };
    struct SCase
    {
        const char* name;
        // Drives more than the installed program: the loop derives the sun shaft flag, the glow
        // cvar and the on/off argument of the pass from these bits.
        unsigned variant;
        std::function<void(SSceneRenderParams&)> scene;
        Vec4 centre;  // expected RGBA at the centre
        // 1 means as bright as the centre, 0 means black.
        float corner; // expected red at a corner, relative to the centre's
    };
    const SCase cases[] = {
        {"post-processing off copies the scene", 0, [](SSceneRenderParams&) {}, {0.4f, 0.2f, 0.6f, 1}, 1.0f},
        {"the image colour and exposure apply with it off",
         0,
         [](SSceneRenderParams& p)
         {
             // Red is 0.4 * 2 * 1.25 = 1, green 0.2 * 1.25 = 0.25 and blue 0.6 * 0.5 * 1.25 =
             // 0.375.
             p.m_block.m_imgColor = {2.0f, 1.0f, 0.5f};
             p.m_block.m_imgParamA = 1.25f;
         },
         {1.0f, 0.25f, 0.375f, 1},
         1.0f},
        {"glow adds its tint times the glow",
         On | Glow,
         [](SSceneRenderParams& p) {
             // The glow is 0.1 in each channel: red becomes 0.4 + 0.1 = 0.5, green 0.2 + 2 * 0.1 =
             // 0.4, and blue stays at 0.6 with a tint of 0.
             p.m_glowTint = {1, 2, 0, 0};
         },
         {0.5f, 0.4f, 0.6f, 1},
         1.0f},
        {"sun shafts add light", On | Shafts, [](SSceneRenderParams&) {}, {0.6f, 0.4f, 0.8f, 1}, 1.0f},
        {"the vignette darkens the corners, not the centre",
         On | Vig,
         [](SSceneRenderParams& p)
         {
             p.m_vignetteEnabled = 1;
             p.m_vignetteStart = 0.5f;
             p.m_vignetteEnd = 0.3f;
         },
         {0.4f, 0.2f, 0.6f, 1},
         0.0f},
        {"a vignette ramp of no length keeps the picture",
         On | Vig,
         [](SSceneRenderParams& p)
         {
             // Equal ends send zeros as ramp constants, and the picture must then come through
             // unchanged in the corners too, not black.
             p.m_vignetteEnabled = 1;
             p.m_vignetteStart = p.m_vignetteEnd = 0.3f;
         },
         {0.4f, 0.2f, 0.6f, 1},
         1.0f},
        // An exponent of 1/2 halves the white point w too: e (1 + e / w^2) /
        // (1 + e), then y / (1 - (2 - 1 / 0.5^0.5)(1 - y)); 0.4 gives 0.743,
        // then 0.875.
        {"a gamma of twice the video's brightens the mid-tones",
         On,
         [](SSceneRenderParams& p) { p.m_block.m_gamma = 2.0f * GRender.GetVideoOutShaderGamma(); },
         {0.8750f, 0.5085f, 1.0f, 1},
         1.0f},
        // Depth of field leaves the blur amount in alpha: none from ramps of
        // no length, all of it beyond a far ramp that ends before any depth.
        {"depth of field, ramps of no length",
         On | Dof,
         [](SSceneRenderParams& p) { p.m_dof = {true, 7.0f, 7.0f, 3.0f, 3.0f, 1.0f}; },
         {0.4f, 0.2f, 0.6f, 0},
         1.0f},
        {"depth of field, everything beyond the far ramp",
         On | Dof,
         [](SSceneRenderParams& p) { p.m_dof = {true, -3e9f, -2e9f, 3.0f, 3.0f, 1.0f}; },
         {0.4f, 0.2f, 0.6f, 1},
         1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Params() = SSceneRenderParams();
        // An exponent of 1: the gamma step keeps the values.
        Params().m_block.m_gamma = GRender.GetVideoOutShaderGamma();
        // Comes after the gamma is set, so that a case can replace it.
        c.scene(Params());
        GRender.m_frameState.m_sunShaftsDrawn = (c.variant & Shafts) ? 1 : 0;
        VPPGlowEnable.ForceSet((c.variant & Glow) ? 1 : 0);
        ASSERT_TRUE(m_shaders->OnlyToneMapping(c.variant));
        // The inputs are filled anew for each case. The output is cleared to zero as well, so a
        // pass that draws nothing cannot pass on the picture of the case before.
        fill(RT_Compose, {0.4f, 0.2f, 0.6f, 1.0f});
        fill(RT_Normals, {0.1f, 0.1f, 0.1f, 1.0f});
        fill(RT_Lighting, {0.2f, 0.2f, 0.2f, 1.0f});
        fill(RT_Temp23, {0.0f, 0.0f, 0.0f, 0.0f});
        const unsigned qw = (GRender.m_frameState.m_renderWidth + 3) / 4;
        const unsigned qh = (GRender.m_frameState.m_renderHeight + 3) / 4;
        // Variant 0 is the one built with post-processing off, so it is also the one for which the
        // pass is told so.
        GRender.PPToneMapping(c.variant != 0, RT_Temp23, RT_Compose, RT_Normals, RT_Temp14, RT_Lighting, qw, qh,
                              ESE_Left, false);
        const std::vector<float> pixels = ReadTarget(RT_Temp23);
        const unsigned w = SampleLevelTest::Width, h = SampleLevelTest::Height;
        // Four floats a pixel, row after row, hence (y * w + x) * 4.
        const float* centre = &pixels[(size_t(h / 2) * w + w / 2) * 4];
        // One pixel in from both edges.
        const float* corner = &pixels[(size_t(1) * w + 1) * 4];
        // Two and a half steps of an 8-bit channel, room for rounding in the filled inputs and in
        // the result.
        const float tolerance = 2.5f / 255.0f;
        EXPECT_NEAR(centre[0], c.centre.x, tolerance);
        EXPECT_NEAR(centre[1], c.centre.y, tolerance);
        EXPECT_NEAR(centre[2], c.centre.z, tolerance);
        EXPECT_NEAR(centre[3], c.centre.w, tolerance) << "alpha";
        EXPECT_NEAR(corner[0], c.centre.x * c.corner, tolerance);
    }
}

// The glow source keeps a quarter of the scene's excess over the threshold,
// weighed by the scene's alpha when flagged; nothing below the threshold.
TEST_F(PostProcessGL, GlowSourceKeepsAQuarterOfTheExcessOverTheThreshold)
{
    using SampleLevelTest::ReadTarget;
    const struct
    {
        const char* name;
        Vec4 scene; // RT_Compose holds two bits of alpha: 1/3 is exact
        float threshold;
        bool flag;
        // Worked out per channel as (scene - threshold) / 4, not below 0: 0.9 gives 0.5 / 4 =
        // 0.125, 0.6 gives 0.2 / 4 = 0.05, and 0.2 lies under 0.4 and gives 0. With the flag, an
        // alpha of 1/3 divides these by three.
        Vec4 expected;
    } cases[] = {
        {"below the threshold", {0.3f, 0.2f, 0.1f, 1.0f}, 0.4f, false, {0, 0, 0, 0}},
        {"the excess, a quarter of it", {0.9f, 0.6f, 0.2f, 1.0f}, 0.4f, false, {0.125f, 0.05f, 0, 0}},
        {"the alpha ignored without the flag", {0.9f, 0.6f, 0.2f, 1.0f / 3.0f}, 0.4f, false, {0.125f, 0.05f, 0, 0}},
        {"the alpha weighs it with the flag",
         {0.9f, 0.6f, 0.2f, 1.0f / 3.0f},
         0.4f,
         true,
         {0.125f / 3, 0.05f / 3, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GRender.SetRenderTargets(RT_Compose, RT_None, RT_None, false);
        GGFXDriver.ClearTargets(1, c.scene, 1.0f, 0);
        GRender.SetRenderTargets(RT_Normals, RT_None, RT_None, false);
        // White is a value no case expects inside the rectangle, so a missing draw fails there,
        // and pixels the pass did not touch can be recognised outside it.
        GGFXDriver.ClearTargets(1, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 0);
        Params().m_glowThreshold = c.threshold;
        const unsigned qw = (GRender.m_frameState.m_renderWidth + 3) / 4;
        const unsigned qh = (GRender.m_frameState.m_renderHeight + 3) / 4;
        GRender.PPGlowSource(RT_Normals, qw, qh, c.flag);
        const std::vector<float> pixels = ReadTarget(RT_Normals);
        const unsigned w = SampleLevelTest::Width;
        // The middle of the quarter-size rectangle; the row length is still that of the full
        // target.
        const float* inside = &pixels[(size_t(qh / 2) * w + qw / 2) * 4];
        // Same row, four pixels past the right edge of the rectangle.
        const float* outside = &pixels[(size_t(qh / 2) * w + qw + 4) * 4];
        // One and a half steps of a 10-bit channel.
        const float tolerance = 1.5f / 1023.0f;
        EXPECT_NEAR(inside[0], c.expected.x, tolerance);
        EXPECT_NEAR(inside[1], c.expected.y, tolerance);
        EXPECT_NEAR(inside[2], c.expected.z, tolerance);
        EXPECT_EQ(outside[0], 1.0f) << "only the quarter-size rectangle is written";
    }
}
} // namespace
} // namespace PostProcessGLTest

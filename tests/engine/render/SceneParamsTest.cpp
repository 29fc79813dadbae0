// The scene parameters: sun direction, wind, the image block's overlay blend,
// the sun curve, the render copy with its cvar masks and neutral look, the
// texture setters, the lens flare's use counts and the gameplay depth-of-field
// stack.
#include "engine/render/SceneParams.h"

#include "engine/console/CVar.h"
#include "engine/render/LensFlareDefinitions.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The renderer holds lens-flare definitions only by pointer; this test's own
// definition counts references and records gathers.
class CLensFlareGraph
{
public:
    struct SGatherCall
    {
        String m_name;
        Vec3 m_position;
        float m_intensity;
        bool m_directional;
    };

    // Starts at 0 and is moved by plain increments with no floor, so a release too many shows up
    // as a negative count instead of being hidden.
    int m_refs = 0;
    bool m_seen = true; // whether an element is seen
    std::vector<SGatherCall> m_gathers;
};

namespace
{
class CLensFlareDefinitionsProbe final : public ILensFlareDefinitions
{
public:
    // An unregistered name yields null. The "unknown" flare case depends on that answer.
    CLensFlareGraph* GetFlare(const String& name) const override
    {
        const auto found = m_flares.find(name.c_str());
        return found == m_flares.end() ? nullptr : found->second;
    }
    void AddRef(CLensFlareGraph& graph) override { ++graph.m_refs; }
    void RemoveRef(CLensFlareGraph& graph) override { --graph.m_refs; }
    // The viewer position is ignored. The answer is whatever m_seen was set to on the graph, so a
    // test decides visibility without any geometry.
    bool TryGather(const CLensFlareGraph& graph, const Vec3&) const override { return graph.m_seen; }
    int Gather(const CLensFlareGraph& graph, const char* name, const Vec3& position, float intensity,
               bool directional) const override
    {
        // The interface passes the graph as const, but the record has to be stored in it. The
        // graphs the tests register are non-const fixture members, so writing through the cast is
        // well defined.
        const_cast<CLensFlareGraph&>(graph).m_gathers.push_back({String(name), position, intensity, directional});
        return 0;
    }

    // Plain pointers without ownership: whoever fills the map must keep the graphs alive as long
    // as the probe can be asked for them.
    std::map<std::string, CLensFlareGraph*> m_flares;
};
} // namespace

namespace SceneParamsTest
{
namespace
{
// y = 2x over 0..1.
const String kLine("<curve><node position='(0,0)'/><node position='(1,2)'/></curve>");

// Clocks the tests set by hand.
class CTestHost : public IRenderHost
{
public:
    // Returns what the test last put into m_clocks, so time moves only through Step or a direct
    // write to that member.
    SRenderClocks GetClocks() const override { return m_clocks; }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return 1.0f; }
    void OnWindowUpdated() override {}

    // One frame: real time always runs, game time only when not paused.
    void Step(float dt, bool paused)
    {
        m_clocks.m_realDelta = dt;
        m_clocks.m_realTime += dt;
        // The delta is zeroed on a paused frame, not left at its last value. Code that sums deltas
        // then stands still just like code that reads the absolute game time.
        m_clocks.m_gameDelta = paused ? 0.0f : dt;
        m_clocks.m_gameTime += m_clocks.m_gameDelta;
    }

    SRenderClocks m_clocks;
};

// Compares all four components. A tolerance of 0 demands equal values, and callers with a Vec3 pad
// w with 0 on both sides.
void ExpectVec(const Vec4& got, const Vec4& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
    EXPECT_NEAR(got.w, expected.w, tolerance) << what;
}

// Shared fixture. It owns the host clocks and one CSceneParams, and it works on the current render
// list of the global GRender, so whatever a gather writes there has to be put back after each
// test.
class SceneParams : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        GRenderHost.Install(m_host);
        // Registers the files behind the short names used below, for example "rock" as
        // data/textures/rock.dds. A test that needs another texture has to add it here first.
        for (const char* name : {"rock", "sky", "lut", "flare", "ring"})
            AddTexture(name, std::string("data/textures/") + name + ".dds");
        // The render list is global and outlives the test, so its parameters and border flag are
        // saved before a gather can overwrite them.
        m_saved = List().m_sceneParams;
        m_savedBorders = List().m_clearBorders;
    }

    void TearDown() override
    {
        // The parameters give up their textures and flare first, while the texture manager and the
        // host are still up. Shutting GTexRes down earlier would leave this call releasing
        // textures of a closed manager.
        m_params.Shutdown();
        // m_params is a fixture member and is destroyed after TearDown has returned, so its curve
        // pointer is cleared here, before the resource systems go down.
        m_params.m_sunIntensityCurve = nullptr;
        List().m_sceneParams = m_saved;
        List().m_clearBorders = m_savedBorders;
        GTexRes.Shutdown();
        GRenderHost.Reset();
        CResourceTest::TearDown();
    }

    static CRenderList& List() { return GRender.GetCurrentRenderList(); }
    // Runs a gather and returns a reference into the global render list, not a copy. A later
    // Gather call changes what an earlier returned reference shows, so values needed from one
    // frame must be checked before the next.
    const SSceneRenderParams& Gather(bool neutral = false)
    {
        m_params.GatherRenderList(neutral);
        return List().m_sceneParams;
    }
    // Looks the texture up by the path built from its name without adding a reference; the exact
    // counts in the texture setter test rest on that.
    static CTextureRes* Registered(const char* name) { return GTexRes.FindRes(CProbeRes::MakePath(name)); }
    // ASSERT_TRUE leaves only this helper when it fails. The calling test is marked failed but
    // carries on with the old value of the variable.
    static void SetVar(CVar& variable, const char* value) { ASSERT_TRUE(variable.Set(String(value))) << value; }

    CTestHost m_host;
    CSceneParams m_params;
    SSceneRenderParams m_saved;
    uint8_t m_savedBorders = 0;
};

// --- Directions -------------------------------------------------------------

TEST_F(SceneParams, SunAndSunShaftDirectionsFollowPitchAndYaw)
{
    EXPECT_EQ(m_params.m_sunDirection.z, 0.0f) << "zero until the sun is set";
    // Sine and cosine of 45 degrees, about 0.7071.
    const float h = std::sqrt(0.5f);
    // The rows fit x = -cos(pitch) sin(yaw), y = -cos(pitch) cos(yaw), z = sin(pitch). For -30/270
    // that gives x = -0.866 * -1 = 0.866, y = 0 and z = -0.5. A positive pitch therefore points
    // up, and yaw 0 points along negative y.
    const struct
    {
        float pitch, yaw;
        Vec3 direction;
    } cases[] = {
        {90.0f, 0.0f, {0.0f, 0.0f, 1.0f}},           {0.0f, 0.0f, {0.0f, -1.0f, 0.0f}},
        {0.0f, 90.0f, {-1.0f, 0.0f, 0.0f}},          {45.0f, 180.0f, {0.0f, h, h}},
        {-30.0f, 270.0f, {0.8660254f, 0.0f, -0.5f}},
    };
    for (const auto& c : cases)
    {
        // Sun and sun shafts get the same angles through separate setters, and both have to arrive
        // at the same direction. The tolerance is needed because the cosine of 90 degrees is not
        // exactly 0 in float.
        m_params.SetSunProperties(c.pitch, c.yaw, 1.0f, {1, 1, 1, 1}, "", 1.0f);
        m_params.SetSunShaftPitchYaw(c.pitch, c.yaw);
        const std::string what = std::to_string(c.pitch) + "/" + std::to_string(c.yaw);
        ExpectVec(m_params.m_sunDirection, {c.direction.x, c.direction.y, c.direction.z, 0.0f}, 1e-5f, what);
        ExpectVec({m_params.m_sunShaftDirection.x, m_params.m_sunShaftDirection.y, m_params.m_sunShaftDirection.z, 0},
                  {c.direction.x, c.direction.y, c.direction.z, 0.0f}, 1e-5f, what);
    }
}

// --- Tick ---------------------------------------------------------------------

TEST_F(SceneParams, WindFollowsTheGameTime)
{
    // The wind vector is the direction times the length: 0.5067 * 0.375 = 0.1900 in the first row.
    // That length is 1.5 times the strength of 0.25, while the third row gives 2.39 / 2 = 1.195,
    // so the gust factor moves with time as well. The second row swaps x and y of the first: the
    // direction has swung from about 59.6 to 30.4 degrees, equally far on either side of the set
    // 45.
    const struct
    {
        float time, speed, angle, variation, strength;
        Vec2 direction, vector;
        float length;
    } cases[] = {
        {0.0f, 1.0f, 45.0f, 25.0f, 0.25f, {0.5066953f, 0.8621252f}, {0.1900107f, 0.3232970f}, 0.375f},
        {15.707963f, 1.0f, 45.0f, 25.0f, 0.25f, {0.8621252f, 0.5066953f}, {0.3232970f, 0.1900107f}, 0.375f},
        {2.0f, 0.5f, -90.0f, 10.0f, 2.0f, {0.0581027f, -0.9983106f}, {0.1388638f, -2.3859355f}, 2.3899731f},
    };
    for (const auto& c : cases)
    {
        m_params.m_windSpeed = c.speed;
        m_params.m_windAngle = c.angle;
        m_params.m_windAngleVariation = c.variation;
        m_params.m_windStrength = c.strength;
        // The game time is written directly, without a step, so the results have to come from the
        // absolute time and not from summed deltas. That is also why the rows can jump back from
        // 15.7 to 2 seconds.
        m_host.m_clocks.m_gameTime = c.time;
        m_params.Tick();
        const std::string what = "T = " + std::to_string(c.time);
        EXPECT_NEAR(m_params.m_windDirection.x, c.direction.x, 1e-4f) << what;
        EXPECT_NEAR(m_params.m_windDirection.y, c.direction.y, 1e-4f) << what;
        EXPECT_NEAR(m_params.m_windVector.x, c.vector.x, 1e-4f) << what;
        EXPECT_NEAR(m_params.m_windVector.y, c.vector.y, 1e-4f) << what;
        EXPECT_NEAR(m_params.m_windVectorLength, c.length, 1e-4f) << what;
    }
}

// An overlay that differs from the default block in a few fields. With the defaults of gamma 1 and
// screen blur 0, the amount blended in can be read directly as gamma minus 1 or as blur divided by
// 0.1.
CSceneParamBlock OverlayBlock()
{
    CSceneParamBlock block;
    block.m_screenBlur = 0.1f;
    block.m_gamma = 2.0f;
    block.m_imgColor = {0.0f, 0.5f, 3.0f};
    return block;
}

TEST_F(SceneParams, OverlayBlendsInAndOutFromWhereItStands)
{
    // The blend takes 0.2 s, so at this frame length the factor grows by 1/12 per frame.
    const float frame = 1.0f / 60.0f;
    const CSceneParamBlock overlay = OverlayBlock();
    // Kept as a copy for the exact comparison after the overlay has been blended out.
    const CSceneParamBlock level = m_params.m_levelBlock;
    m_params.ParamsSetOverlay(overlay);
    for (int i = 0; i < 6; ++i)
    {
        m_host.Step(frame, false);
        m_params.Tick();
    }
    // Each frame blends from the last one by a growing factor: after 0.1 s
    // the block has covered 1 - (11/12)(10/12)(9/12)(8/12)(7/12)(6/12).
    const float covered = 1.0f - (11.0f * 10 * 9 * 8 * 7 * 6) / (12.0f * 12 * 12 * 12 * 12 * 12);
    // The product leaves 332640 / 2985984 = 0.111 of the level, so the gamma reached is about
    // 1.889. A plain linear blend would stand at 1.5 after the same 0.1 s.
    EXPECT_NEAR(covered, 0.889f, 0.001f);
    EXPECT_NEAR(m_params.m_currentBlock.m_gamma, 1.0f + covered, 1e-4f);
    EXPECT_NEAR(m_params.m_currentBlock.m_screenBlur, 0.1f * covered, 1e-5f);
    // State 1 is seen here during the blend in, 3 once the overlay is held, and 0 when the level
    // is back in charge.
    EXPECT_EQ(m_params.m_overlayState, 1);

    m_params.ParamsUnsetOverlay();
    const float reached = m_params.m_currentBlock.m_gamma;
    m_host.Step(frame, false);
    m_params.Tick();
    // The blend timer starts over as well: the first frame back uses 1/12, taking gamma from 1.889
    // to about 1.815. Had the timer run on from 0.1 s, the factor would already be 7/12.
    EXPECT_NEAR(m_params.m_currentBlock.m_gamma, reached + (1.0f - reached) / 12.0f, 1e-5f)
        << "the way back starts from the state reached";
    // Starts at 1 because the first frame of the way back has been stepped above; together they
    // make the twelve frames of 0.2 s.
    for (int i = 1; i < 12; ++i)
    {
        m_host.Step(frame, false);
        m_params.Tick();
    }
    // One frame beyond the nominal twelve, since twelve float steps of 1/60 need not add up to a
    // full 0.2 s.
    m_host.Step(frame, false);
    m_params.Tick();
    EXPECT_EQ(m_params.m_overlayState, 0);
    // Compared for exact equality: once the blend has ended, the level's values must be there
    // without any rounding residue.
    for (unsigned f = 0; f < CSceneParamBlock::FieldCount; ++f)
        EXPECT_EQ(m_params.m_currentBlock.Field(f), level.Field(f)) << f;

    // A full blend in lands on the overlay and holds it.
    m_params.ParamsSetOverlay(overlay);
    // Thirteen frames for the same reason as on the way out: twelve could fall just short of 0.2
    // s.
    for (int i = 0; i < 13; ++i)
    {
        m_host.Step(frame, false);
        m_params.Tick();
    }
    EXPECT_EQ(m_params.m_overlayState, 3);
    for (unsigned f = 0; f < CSceneParamBlock::FieldCount; ++f)
        EXPECT_EQ(m_params.m_currentBlock.Field(f), overlay.Field(f)) << f;
    // The level block changes underneath a held overlay. The current block must not follow it
    // until the overlay is unset.
    m_params.m_levelBlock.m_gamma = 5.0f;
    m_params.Tick();
    EXPECT_EQ(m_params.m_currentBlock.m_gamma, 2.0f) << "held, whatever the level does";
}

TEST_F(SceneParams, WhilePausedTheOverlayCompletesButWindAndSunCurveStand)
{
    m_params.SetSunProperties(45.0f, 0.0f, 1.0f, {1, 1, 1, 1}, kLine.c_str(), 4.0f);
    // The curve must not start from this clock. After the step the game time is 3.5 s, but the
    // curve has run for 0.5 s since the sun was set.
    m_host.m_clocks.m_gameTime = 3.0f;
    m_host.Step(0.5f, false);
    m_params.Tick();
    const Vec2 wind = m_params.m_windVector;
    const float curve = m_params.m_sunCurveValue;
    EXPECT_NEAR(curve, 0.25f, 1e-4f); // 0.5 s of 4 s: y = 2 * 0.125

    m_params.ParamsSetOverlay(OverlayBlock());
    // Fifteen paused frames are 0.25 s of real time, more than the 0.2 s blend, while the game
    // time does not move at all. The overlay can finish only if it runs on the real clock.
    for (int i = 0; i < 15; ++i)
    {
        m_host.Step(1.0f / 60.0f, true);
        m_params.Tick();
    }
    EXPECT_EQ(m_params.m_overlayState, 3);
    EXPECT_EQ(m_params.m_currentBlock.m_screenBlur, 0.1f);
    // Exact equality is right here: the game time has not changed, so the same inputs must give
    // the same wind.
    EXPECT_EQ(m_params.m_windVector.x, wind.x);
    EXPECT_EQ(m_params.m_windVector.y, wind.y);
    EXPECT_EQ(m_params.m_sunCurveTime, 0.5f);
    EXPECT_EQ(m_params.m_sunCurveValue, curve);
}

TEST_F(SceneParams, SunCurveIsSampledByGameTimeOverItsDuration)
{
    // The curve is read at elapsed time over duration. One second of 2 s is x = 0.5 and y = 1; one
    // second of 4 s is x = 0.25 and y = 0.5.
    const struct
    {
        const char* curve;
        float duration, elapsed, value;
    } cases[] = {
        {kLine.c_str(), 2.0f, 1.0f, 1.0f},
        {kLine.c_str(), 4.0f, 1.0f, 0.5f},
        {kLine.c_str(), 0.0f, 1.0f, 0.0f}, // no division: the curve's start
        {"", 2.0f, 1.0f, 1.0f},            // no curve: factor 1
        {"<curve", 2.0f, 1.0f, 1.0f},      // unreadable curve: none
    };
    for (const auto& c : cases)
    {
        // No row expects this value, so a sun curve value left over from before would fail the
        // check.
        m_params.m_sunCurveValue = -7.0f;
        m_params.SetSunProperties(30.0f, 0.0f, 1.0f, {1, 1, 1, 1}, c.curve, c.duration);
        // Setting the sun restarts the curve. The host clock runs on from row to row, so without
        // the reset the second row would begin a second late.
        EXPECT_EQ(m_params.m_sunCurveTime, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            // The second is split into four frames, so the curve time has to be summed over ticks
            // rather than taken from the last delta.
            m_host.Step(c.elapsed / 4.0f, false);
            m_params.Tick();
        }
        const std::string what = std::string(c.curve) + " over " + std::to_string(c.duration);
        EXPECT_TRUE(std::isfinite(m_params.m_sunCurveValue)) << what;
        EXPECT_NEAR(m_params.m_sunCurveValue, c.value, 1e-4f) << what;
        EXPECT_NEAR(m_params.m_sunCurveTime, c.elapsed, 1e-6f) << what;
    }
    m_params.m_sunIntensity = 2.0f;
    m_params.m_sunColor = {0.5f, 0.5f, 0.5f, 1.0f};
    m_params.SetSunProperties(30.0f, 0.0f, 2.0f, {0.5f, 0.5f, 0.5f, 1.0f}, kLine.c_str(), 0.0f);
    // Samples the curve at its start, where y is 0. Intensity 2 times 0 leaves no light, so the
    // copy below has a black sun that is also switched off.
    m_params.Tick();
    const SSceneRenderParams& copy = Gather();
    EXPECT_EQ(copy.m_sunColor.x, 0.0f) << "a zero duration gives finite, dark constants";
    EXPECT_EQ(copy.m_sunEnabled, 0);
}

// --- The render copy ------------------------------------------------------------

// Everything on: a lit sun, an ambient cube, each masked post effect.
void LightEverything(CSceneParams& params, CTextureRes* cube, CTextureRes* lut)
{
    // Sets fields directly instead of going through the setters, so this helper must also do the
    // bookkeeping the setters would do, namely the texture references and the grading table id.
    // Callers must pass textures that are not null.
    params.m_sunColor = {1.0f, 0.5f, 0.25f, 1.0f};
    params.m_sunIntensity = 2.0f;
    params.m_ambientCube = cube;
    // This reference belongs to params and is given back by its Shutdown. It comes on top of the
    // one the caller got from GetRes.
    cube->AddRef(true, 0);
    // The fourth value alone is enough to count as lit. The dark row of the mask test therefore
    // has to lower all four.
    params.m_ambientCubeParams = {0.0f, 0.0f, 0.0f, 0.5f};
    params.m_levelBlock.m_sharpness = 3.0f;
    params.m_levelBlock.m_screenBlur = 0.4f;
    params.m_levelBlock.m_chromaticAberration = 0.3f;
    // The mask test gathers without a Tick, so the current block is filled by hand along with the
    // level's.
    params.m_currentBlock = params.m_levelBlock;
    params.m_sunShaftEnabled = true;
    params.m_radialBlur.m_enabled = true;
    params.m_dof.m_enabled = true;
    params.m_colorGradingLUT = lut;
    lut->AddRef(true, 0);
    // Any value but 0 serves here; an id of 0 switches colour grading off, as the "no grading
    // table" row checks.
    params.m_colorGradingLUTId = 9;
}

TEST_F(SceneParams, CvarsAndDarkLightsMaskTheCopy)
{
    using Check = std::function<void(const SSceneRenderParams&)>;
    using Setup = std::function<void(CSceneParams&)>;
    // For rows that change nothing but a cvar.
    const Setup none = [](CSceneParams&) {};
    // Each row changes one thing against the fully lit scene. Two effects do more than follow
    // their switch. Radial blur survives its cvar being 0 unless its alpha or strength is close to
    // nothing. A forced aberration of -0.2 wins even with aberration disabled, while 0.0005 is too
    // small to count and leaves the scene's 0.3.
    const struct
    {
        const char* what;
        // Null when the row needs no cvar; the value beside it is then unused.
        CVar* variable;
        const char* value;
        Setup setup;
        Check check;
    } cases[] = {
        {"all on", nullptr, nullptr, none,
         [](const SSceneRenderParams& c)
         {
             EXPECT_EQ(c.m_sunEnabled, 1);
             EXPECT_EQ(c.m_ambientCubeEnabled, 1);
             EXPECT_EQ(c.m_block.m_sharpness, 3.0f);
             EXPECT_EQ(c.m_block.m_screenBlur, 0.4f);
             EXPECT_EQ(c.m_block.m_chromaticAberration, 0.3f);
             EXPECT_EQ(c.m_sunShaftEnabled, 1);
             EXPECT_TRUE(c.m_radialBlur.m_enabled);
             EXPECT_TRUE(c.m_dof.m_enabled);
             EXPECT_EQ(c.m_colorGradingEnabled, 1);
             EXPECT_EQ(c.m_texInRange, 40.0f);
         }},
        {"no lights", &VDrawLights, "0", none,
         [](const SSceneRenderParams& c)
         {
             // The general light switch takes both the sun and the ambient cube with it, while the
             // two switches in the next rows affect one light each.
             EXPECT_EQ(c.m_sunEnabled, 0);
             EXPECT_EQ(c.m_ambientCubeEnabled, 0);
         }},
        {"no directional", &VDrawLightsDirectional, "0", none,
         [](const SSceneRenderParams& c)
         {
             EXPECT_EQ(c.m_sunEnabled, 0);
             EXPECT_EQ(c.m_ambientCubeEnabled, 1);
         }},
        {"no ambient cube", &VDrawLightsAmbientCube, "0", none,
         [](const SSceneRenderParams& c)
         {
             EXPECT_EQ(c.m_sunEnabled, 1);
             EXPECT_EQ(c.m_ambientCubeEnabled, 0);
         }},
        {"dark sun", nullptr, nullptr,
         [](CSceneParams& p)
         {
             // The colour is not black, but at intensity 1 it is too faint to be worth a sun, so
             // the gather must turn it off.
             p.m_sunColor = {0.005f, 0.005f, 0.005f, 1.0f};
             p.m_sunIntensity = 1.0f;
         },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_sunEnabled, 0); }},
        {"sun intensity 0", nullptr, nullptr, [](CSceneParams& p) { p.m_sunIntensity = 0.0f; },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_sunEnabled, 0); }},
        {"dark ambient cube", nullptr, nullptr,
         [](CSceneParams& p) {
             // All four values sit just under what still counts as light.
             p.m_ambientCubeParams = {0.009f, 0.009f, 0.009f, 0.009f};
         },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_ambientCubeEnabled, 0); }},
        {"no sharpen", &VPPSharpenEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_block.m_sharpness, 1.0f); }},
        {"no screen blur", &VPPScreenBlurEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_block.m_screenBlur, 0.0f); }},
        {"no chromatic aberration", &VPPCAEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_block.m_chromaticAberration, 0.0f); }},
        {"tiny forced aberration", &VPPCAForceVal, "0.0005", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_block.m_chromaticAberration, 0.3f); }},
        {"forced aberration", &VPPCAForceVal, "-0.2", [](CSceneParams&) { ASSERT_TRUE(VPPCAEnable.Set(String("0"))); },
         [](const SSceneRenderParams& c) { EXPECT_FLOAT_EQ(c.m_block.m_chromaticAberration, -0.2f); }},
        {"no sun shafts", &VPPSunShaftsEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_sunShaftEnabled, 0); }},
        {"radial blur strong enough without its cvar", &VPPRadialBlurEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_TRUE(c.m_radialBlur.m_enabled); }},
        {"faint radial blur without its cvar", &VPPRadialBlurEnable, "0",
         [](CSceneParams& p) { p.m_radialBlur.m_alpha = 0.01f; },
         [](const SSceneRenderParams& c) { EXPECT_FALSE(c.m_radialBlur.m_enabled); }},
        {"weak radial blur without its cvar", &VPPRadialBlurEnable, "0",
         [](CSceneParams& p) { p.m_radialBlur.m_strength = 0.00001f; },
         [](const SSceneRenderParams& c) { EXPECT_FALSE(c.m_radialBlur.m_enabled); }},
        {"no depth of field", &VPPDofEnable, "0", none,
         [](const SSceneRenderParams& c)
         {
             // The mask clears the enabled flag and leaves the distances as they were, so the
             // default far start of 10 is still in the copy.
             EXPECT_FALSE(c.m_dof.m_enabled);
             EXPECT_EQ(c.m_dof.m_farBlurStart, 10.0f);
         }},
        {"no colour grading", &VPPColorGradingEnable, "0", none,
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_colorGradingEnabled, 0); }},
        {"weak colour grading", nullptr, nullptr, [](CSceneParams& p) { p.m_colorGradingStrength = 0.00009f; },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_colorGradingEnabled, 0); }},
        {"no grading table", nullptr, nullptr, [](CSceneParams& p) { p.m_colorGradingLUTId = 0; },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_colorGradingEnabled, 0); }},
        {"texture range of the scene", nullptr, nullptr, [](CSceneParams& p) { p.m_texInRange = 12.0f; },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_texInRange, 12.0f); }},
        {"texture range 0 hands back to the cvar", &VTexInRange, "70", [](CSceneParams& p) { p.m_texInRange = 0.0f; },
         [](const SSceneRenderParams& c) { EXPECT_EQ(c.m_texInRange, 70.0f); }},
    };
    // These references belong to the test and keep both textures alive over all rows. They are
    // released after the loop.
    CTextureRes* cube = GTexRes.GetRes(String("sky"), 0);
    CTextureRes* lut = GTexRes.GetRes(String("lut"), 0);
    ASSERT_TRUE(cube && lut);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken before the setup runs, because a setup may set cvars too: the forced aberration
        // row turns VPPCAEnable off. Restoring at the end of the row keeps one row's values out of
        // the next.
        CConsoleVarsSnapshot vars;
        vars.Take();
        // A fresh object for each row, so fields changed by an earlier setup cannot carry over.
        // The fixture's Gather helper works on m_params and is therefore not used here.
        CSceneParams params;
        LightEverything(params, cube, lut);
        c.setup(params);
        if (c.variable)
            SetVar(*c.variable, c.value);
        params.GatherRenderList(false);
        c.check(List().m_sceneParams);
        EXPECT_TRUE(vars.Restore().empty());
        // Gives back the references LightEverything took; otherwise the counts on the cube and the
        // table would grow with every row.
        params.Shutdown();
    }
    cube->RemoveRef(0);
    lut->RemoveRef(0);
}

TEST_F(SceneParams, CopyScalesTheSunAndAddsTheCameraOffsets)
{
    m_params.SetSunProperties(90.0f, 0.0f, 2.0f, {1.0f, 0.5f, 0.25f, 1.0f}, kLine.c_str(), 2.0f);
    m_host.Step(0.5f, false);
    m_params.Tick(); // curve at 0.25: 0.5, so k = 1
    m_params.m_sunSpecularIntensity = 3.0f;
    m_params.m_specularMultiplier = 0.5f;
    // The copy packs both arguments into one vector: the colour's three channels, with the 0.7 in
    // w in place of the colour's own 1.0.
    m_params.SetSunLightSubtype(2, 0.7f, {0.2f, 0.4f, 0.6f, 1.0f});
    m_params.SetSunProjectorTexture("rock");
    m_params.SetSunShaftSunTexture("flare");
    // The copy carries render object indexes, not texture pointers, so distinct numbers are
    // assigned by hand to tell the slots apart. No billboard texture is set, and its index comes
    // out as 0.
    Registered("rock")->SetRenderObjectIndex(11);
    Registered("flare")->SetRenderObjectIndex(13);
    m_params.m_glowThreshold = 2.0f;
    m_params.m_glowThresholdOffset = 0.5f;
    m_params.m_glowTintOffset = {1.0f, 1.0f, 1.0f, 1.0f};
    m_params.SetBlinkColor2(true, {0.1f, 0.2f, 0.3f});
    m_params.SetFogProperties({0.3f, 0.4f, 0.5f, 1.0f}, 5.0f, 0.02f, 0.6f);
    // Fills the slot of the default texture, which the gather falls back on when no ambient cube
    // is set. The reference from GetRes is released at the end of the test.
    GResourceSystem.m_systemTextures[0] = GTexRes.GetRes(String("ring"), 0);
    GResourceSystem.m_systemTextures[0]->SetRenderObjectIndex(3);

    const SSceneRenderParams& copy = Gather();
    // The luminance is 0.2126 + 0.3576 + 0.0181 = 0.588. Times the specular intensity 3 and the
    // multiplier 0.5, about 0.882 is expected in w of the sun colour.
    const float luminance = 0.2126f + 0.7152f * 0.5f + 0.0722f * 0.25f;
    ExpectVec(copy.m_sunColor, {1.0f, 0.5f, 0.25f, luminance * 3.0f * 0.5f}, 1e-5f, "sun colour");
    ExpectVec(copy.m_sunSubtypeColor, {0.2f, 0.4f, 0.6f, 0.7f}, 1e-5f, "subtype colour");
    EXPECT_EQ(copy.m_sunLightSubtype, 2);
    EXPECT_EQ(copy.m_specularMultiplier, 0.5f);
    EXPECT_EQ(copy.m_sunProjectorTextureId, 11);
    EXPECT_EQ(copy.m_sunShaftSunTextureId, 13);
    EXPECT_EQ(copy.m_sunShaftBillboardTextureId, 0);
    EXPECT_EQ(copy.m_ambientCubeTextureId, 3) << "the default texture stands in for a missing cube";
    EXPECT_EQ(copy.m_ambientCubeEnabled, 0);
    // Base 2.0 plus offset 0.5. The offsets are added in the copy.
    EXPECT_EQ(copy.m_glowThreshold, 2.5f);
    // The default tint of 4, 4, 4, 0 plus an offset of 1 in all four components.
    ExpectVec(copy.m_glowTint, {5.0f, 5.0f, 5.0f, 1.0f}, 0.0f, "glow tint");
    ExpectVec(copy.m_blinkColor1, {1.0f, 1.0f, 1.0f, 1.0f}, 1e-6f, "blink 1 of its cvar");
    ExpectVec(copy.m_blinkColor2, {0.1f, 0.2f, 0.3f, 1.0f}, 1e-6f, "blink 2 overridden");
    ExpectVec(copy.m_fogColor, {0.3f, 0.4f, 0.5f, 1.0f}, 0.0f, "fog");
    EXPECT_EQ(copy.m_fogStart, 5.0f);
    EXPECT_EQ(copy.m_moodColorEnd, 300.0f);

    m_params.SetBlinkColor2(false, {0.1f, 0.2f, 0.3f});
    // Read as alpha, red, green, blue from the top byte down: 0x80 is alpha 128, 0xFF red 255,
    // 0x40 green 64 and 0x00 blue 0. Alpha comes first in the number but ends up in w.
    SetVar(VBlinkColor1, "0x80FF4000");
    ExpectVec(Gather().m_blinkColor1, {1.0f, 64.0f / 255.0f, 0.0f, 128.0f / 255.0f}, 1e-6f, "blink 1 ARGB");
    ExpectVec(Gather().m_blinkColor2, {1.0f, 136.0f / 255.0f, 0.0f, 1.0f}, 1e-6f, "blink 2 of its cvar");

    // A cutscene sets the border flag; the gather never clears it.
    EXPECT_EQ(List().m_clearBorders, m_savedBorders);
    // The flag set here stays in the global render list after the cutscene has ended. TearDown
    // puts the saved value back.
    m_params.m_cutscene = true;
    Gather();
    EXPECT_EQ(List().m_clearBorders, 1);
    m_params.m_cutscene = false;
    Gather();
    EXPECT_EQ(List().m_clearBorders, 1);

    // GResourceSystem is global, so the test's reference is released and the slot emptied before
    // the texture manager shuts down.
    GResourceSystem.m_systemTextures[0]->RemoveRef(0);
    GResourceSystem.m_systemTextures[0] = nullptr;
}

// Fills the scene with values that differ from the neutral ones, gathers once with the neutral
// flag, then checks which fields were replaced and which came through.
TEST_F(SceneParams, NeutralFramesKeepTheSunAndRadialBlurAndDropTheRestOfTheLook)
{
    CTextureRes* cube = GTexRes.GetRes(String("sky"), 0);
    CTextureRes* lut = GTexRes.GetRes(String("lut"), 0);
    LightEverything(m_params, cube, lut);
    cube->SetRenderObjectIndex(5);
    // With no curve the factor is 1, so red is 2.0 * 1.0 = 2, the value checked further down among
    // the kept fields.
    m_params.SetSunProperties(30.0f, 60.0f, 2.0f, {1.0f, 0.5f, 0.25f, 1.0f}, "", 1.0f);
    m_params.SetSunShaftBillboardTexture("flare");
    Registered("flare")->SetRenderObjectIndex(13);
    m_params.m_ambientColor = {0.5f, 0.6f, 0.7f, 0.8f};
    m_params.m_specularMultiplier = 3.0f;
    m_params.m_sunShaftDecay = 0.5f;
    m_params.m_glowTint = {1.0f, 2.0f, 3.0f, 4.0f};
    m_params.m_blurEnabled = m_params.m_noiseEnabled = m_params.m_vignetteEnabled = true;
    m_params.m_ssaoTemporalFiltering = false;
    // None of the neutral values checked below is 9, so a setting that slips through into the copy
    // fails its check. The same goes for the adaptation and mood parameters.
    m_params.SetSSAOParams(9, 9, 9, 9);
    m_params.SetAdaptationParams(9, 9, 9, 9);
    m_params.SetFogProperties({0, 0, 0, 0}, 1.0f, 1.0f, 1.0f);
    m_params.SetMoodColorParams(9, 9, 9, 9);
    m_params.SetBlinkColor2(true, {0.1f, 0.2f, 0.3f});
    m_params.SetLensFlareParams("missing", 1.0f);
    // A request on the stack would normally win over the level's depth of field. The neutral frame
    // must pass over both.
    m_params.AddGameplayDOF(1, String("aim"), 1, 2, 3, 4, 5);

    const SSceneRenderParams& copy = Gather(true);
    EXPECT_EQ(copy.m_specularMultiplier, 1.0f);
    // The sun is switched off as a light, yet its direction and colour still reach the copy, as
    // the last checks show. The ambient cube is treated the same way: disabled, but with its
    // texture index kept.
    EXPECT_EQ(copy.m_sunEnabled, 0);
    EXPECT_EQ(copy.m_ambientCubeEnabled, 0);
    // Only the three colour channels are replaced; the fourth value keeps the scene's 0.8.
    ExpectVec(copy.m_ambientColor, {0.1f, 0.1f, 0.1f, 0.8f}, 0.0f, "ambient");
    // The neutral value is 1 in every field except 11 and 13, where it is 0. The numbers follow
    // the block's field order, so moving a field there means changing them here.
    for (unsigned f = 0; f < CSceneParamBlock::FieldCount; ++f)
        EXPECT_EQ(copy.m_block.Field(f), f == 11 || f == 13 ? 0.0f : 1.0f) << f;
    EXPECT_EQ(copy.m_sunShaftEnabled, 0);
    EXPECT_EQ(copy.m_sunShaftDecay, 0.9f);
    EXPECT_FALSE(copy.m_dof.m_enabled);
    EXPECT_EQ(copy.m_dof.m_farBlurStart, 10.0f) << "the level default, not the gameplay stack";
    EXPECT_EQ(copy.m_colorGradingEnabled, 0);
    // Not only the flag but the table's id is cleared too.
    EXPECT_EQ(copy.m_colorGradingLUTId, 0u);
    ExpectVec(copy.m_glowTint, {4.0f, 4.0f, 4.0f, 0.0f}, 0.0f, "glow tint");
    EXPECT_EQ(copy.m_blurEnabled, 0);
    EXPECT_EQ(copy.m_noiseEnabled, 0);
    EXPECT_EQ(copy.m_vignetteEnabled, 0);
    EXPECT_EQ(copy.m_ssaoParams[0], 0.5f);
    EXPECT_EQ(copy.m_ssaoTemporalFiltering, 1u);
    EXPECT_EQ(copy.m_adaptationParams[3], 50.0f);
    ExpectVec(copy.m_fogColor, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, "fog");
    EXPECT_EQ(copy.m_fogStart, 10.0f);
    EXPECT_EQ(copy.m_fogMaxAmount, 0.8f);
    EXPECT_EQ(copy.m_moodColorStart, 1.0f);
    EXPECT_EQ(copy.m_moodColorEnd, 300.0f);
    // The override set above is ignored, and the colour comes from the cvar as if no override were
    // active.
    ExpectVec(copy.m_blinkColor2, {1.0f, 136.0f / 255.0f, 0.0f, 1.0f}, 1e-6f, "blink 2 of its cvar");
    // Kept as gathered.
    ExpectVec(copy.m_sunDirection, m_params.m_sunDirection, 0.0f, "sun direction");
    EXPECT_EQ(copy.m_sunColor.x, 2.0f);
    EXPECT_EQ(copy.m_ambientCubeTextureId, 5);
    EXPECT_EQ(copy.m_sunShaftBillboardTextureId, 13);
    EXPECT_TRUE(copy.m_radialBlur.m_enabled);
}

// --- Textures -------------------------------------------------------------------

TEST_F(SceneParams, TextureSettersHoldTheFileNamePartAndReleaseTheLast)
{
    using Setter = void (CSceneParams::*)(const char*);
    // Pairs each setter with the member it fills, so the same steps run for all five slots. A new
    // texture slot needs a row here and a higher count in the shared texture check below.
    const struct
    {
        const char* what;
        Setter set;
        CTextureRes* CSceneParams::*field;
    } setters[] = {
        {"projector", &CSceneParams::SetSunProjectorTexture, &CSceneParams::m_sunProjectorTexture},
        {"ambient cube", &CSceneParams::SetAmbientCube, &CSceneParams::m_ambientCube},
        {"sun", &CSceneParams::SetSunShaftSunTexture, &CSceneParams::m_sunShaftSunTexture},
        {"billboard", &CSceneParams::SetSunShaftBillboardTexture, &CSceneParams::m_sunShaftBillboardTexture},
        {"grading table", &CSceneParams::SetColorGradingLUT, &CSceneParams::m_colorGradingLUT},
    };
    for (const auto& s : setters)
    {
        SCOPED_TRACE(s.what);
        (m_params.*s.set)("levels/swamp\\Rock");
        // The path mixes both kinds of separator and has a capital R. The setter must cut after
        // the last separator of either kind and match the name regardless of case.
        CTextureRes* rock = Registered("rock");
        ASSERT_NE(rock, nullptr) << "looked up without its folders";
        EXPECT_EQ(m_params.*s.field, rock);
        // The slot holds exactly one reference, and the lookup above has added none. Every pass
        // starts from 0 because the previous one ended by clearing its slot.
        EXPECT_EQ(rock->GetRefCount(), 1);

        (m_params.*s.set)("sky");
        EXPECT_EQ(m_params.*s.field, Registered("sky"));
        EXPECT_EQ(rock->GetRefCount(), 0) << "the previous one released";
        (m_params.*s.set)("");
        // An empty name clears the slot and releases its texture; a null name, tried next, must do
        // the same.
        EXPECT_EQ(m_params.*s.field, nullptr);
        EXPECT_EQ(Registered("sky")->GetRefCount(), 0);
        (m_params.*s.set)("rock");
        (m_params.*s.set)(nullptr);
        EXPECT_EQ(m_params.*s.field, nullptr);
        EXPECT_EQ(rock->GetRefCount(), 0);
    }
    m_params.SetColorGradingLUT("rock");
    EXPECT_NE(m_params.m_colorGradingLUTId, 0u);
    // The grading table's index is stored next to the pointer when the texture is set, and it must
    // go back to 0 when the table is cleared, since the gather uses the id to decide whether
    // grading is on.
    EXPECT_EQ(m_params.m_colorGradingLUTId, Registered("rock")->GetRenderObjectIndex());
    m_params.SetColorGradingLUT("");
    EXPECT_EQ(m_params.m_colorGradingLUTId, 0u);

    for (const auto& s : setters)
        (m_params.*s.set)("sky");
    // Five slots share one texture and each counts for itself, so Shutdown has to release five
    // times and null every pointer.
    EXPECT_EQ(Registered("sky")->GetRefCount(), 5);
    m_params.Shutdown();
    EXPECT_EQ(Registered("sky")->GetRefCount(), 0);
    for (const auto& s : setters)
        EXPECT_EQ(m_params.*s.field, nullptr) << s.what;
}

// --- Lens flare -------------------------------------------------------------------

class SceneLensFlare : public SceneParams
{
protected:
    void SetUp() override
    {
        SceneParams::SetUp();
        // The graphs are fixture members, so they stay valid for as long as the probe is
        // installed.
        m_definitions.m_flares["sun"] = &m_sun;
        m_definitions.m_flares["moon"] = &m_moon;
        GLensFlareDefinitions.Install(m_definitions);
    }

    void TearDown() override
    {
        // The base goes first because it shuts m_params down, and that releases the flare through
        // the installed definitions. Resetting them earlier would leave the release nowhere to go.
        SceneParams::TearDown();
        GLensFlareDefinitions.Reset();
    }

    CLensFlareGraph m_sun;
    CLensFlareGraph m_moon;
    CLensFlareDefinitionsProbe m_definitions;
};

TEST_F(SceneLensFlare, HoldsOneReferenceOnTheNamedDefinition)
{
    m_params.SetLensFlareParams("sun", 0.5f);
    EXPECT_EQ(m_sun.m_refs, 1);
    m_params.SetLensFlareParams("sun", 0.5f);
    EXPECT_EQ(m_sun.m_refs, 2) << "the same name again takes one more";

    // A change of name releases one reference of the old definition. The sun had two, so one
    // remains, and naming it again brings the count back to 2 while the moon drops to 0.
    m_params.SetLensFlareParams("moon", 0.5f);
    EXPECT_EQ(m_sun.m_refs, 1);
    EXPECT_EQ(m_moon.m_refs, 1);

    // Back to "sun" (moon's only reference goes), then two releases:
    // shutdown and a switch to a name no definition has.
    m_params.SetLensFlareParams("sun", 0.5f);
    EXPECT_EQ(m_sun.m_refs, 2);
    EXPECT_EQ(m_moon.m_refs, 0);
    m_params.Shutdown();
    EXPECT_EQ(m_sun.m_refs, 1);
    // The intensity passed in is 2, but with no definition found it is stored as 0, which also
    // keeps the gather from drawing anything.
    m_params.SetLensFlareParams("unknown", 2.0f);
    EXPECT_EQ(m_params.m_lensFlareIntensity, 0.0f) << "an unknown definition turns the flare off";
    EXPECT_EQ(m_sun.m_refs, 0);

    // Without installed definitions there is nothing to hold.
    GLensFlareDefinitions.Reset();
    m_params.SetLensFlareParams("sun", 1.0f);
    EXPECT_EQ(m_params.m_lensFlareIntensity, 0.0f);
    EXPECT_EQ(m_sun.m_refs, 0);
}

TEST_F(SceneLensFlare, GatherCallsTheDefinitionOnceWhenAnElementIsSeen)
{
    // Clears the records before gathering, so the result is the number of calls made by this one
    // frame.
    const auto gathered = [&](bool neutral)
    {
        m_sun.m_gathers.clear();
        Gather(neutral);
        return m_sun.m_gathers.size();
    };
    m_params.SetLensFlareParams("sun", 0.75f);
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(gathered(false), 1u);
    // Points into the vector that the next call of gathered() clears, so all checks on it have to
    // come before that call.
    const CLensFlareGraph::SGatherCall& call = m_sun.m_gathers[0];
    // The sun's flare goes in as an unnamed directional one at the origin, with the intensity
    // handed to SetLensFlareParams.
    EXPECT_STREQ(call.m_name.c_str(), "");
    EXPECT_EQ(call.m_position.x, 0.0f);
    EXPECT_EQ(call.m_position.z, 0.0f);
    EXPECT_EQ(call.m_intensity, 0.75f);
    EXPECT_TRUE(call.m_directional);

    EXPECT_EQ(gathered(true), 0u) << "neutral frames have no lens flare";
    m_sun.m_seen = false;
    EXPECT_EQ(gathered(false), 0u) << "no element seen from the origin";
    m_sun.m_seen = true;
    // The definition is still set and seen, but an intensity of 0 alone must stop the gather.
    m_params.m_lensFlareIntensity = 0.0f;
    EXPECT_EQ(gathered(false), 0u);

    m_params.m_lensFlareIntensity = 1.0f;
    m_params.Shutdown();
    EXPECT_EQ(m_sun.m_refs, 0) << "shutdown gives its reference back";
}

// --- Gameplay depth of field ---------------------------------------------------------

class GameplayDOF : public SceneParams
{
protected:
    // The fixed values 2, 3, 4, 5 are far end, near start, near end and blur radius, in that
    // order. Only the far start varies, and it serves to identify the request that was drawn.
    // Returns the new id, or -1 when the stack is full.
    int Add(int priority, const char* name, float farStart = 0.0f)
    {
        return m_params.AddGameplayDOF(priority, String(name), farStart, 2.0f, 3.0f, 4.0f, 5.0f);
    }
    // Names from the bottom of the stack to the top; the last is the one drawn.
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> names;
        for (const SGameplayDOF& request : m_params.m_gameplayDOFs)
            names.push_back(request.m_name.c_str());
        return names;
    }
    // Gathers a frame and returns its far start, or -1 when depth of field is off. No request in
    // these tests uses a negative distance, so the two cannot be confused.
    float FrameFarStart()
    {
        const SSceneRenderParams& copy = Gather();
        return copy.m_dof.m_enabled ? copy.m_dof.m_farBlurStart : -1.0f;
    }
};

TEST_F(GameplayDOF, RequestsStackByPriorityAndTheTopOneIsDrawn)
{
    m_params.SetDOF(true, 50.0f, 60.0f, 1.0f, 0.0f, 2.0f);
    EXPECT_EQ(FrameFarStart(), 50.0f) << "the level's own with an empty stack";

    const int five = Add(5, "five", 5.0f);
    const int one = Add(1, "one", 1.0f);
    const int three = Add(3, "three", 3.0f);
    // Ids follow the order of the calls, not the priority: "five" has id 0 although it lies on
    // top.
    EXPECT_EQ((std::vector<int>{five, one, three}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"one", "three", "five"}));
    EXPECT_EQ(FrameFarStart(), 5.0f);

    // This request gets id 3, "zero" gets 4 and "two" gets 5. The numbers used further down refer
    // to these.
    Add(5, "five again", 55.0f);
    EXPECT_EQ(Stack().back(), "five again") << "equal priority goes above";
    EXPECT_EQ(FrameFarStart(), 55.0f);
    Add(0, "zero", 0.5f);
    EXPECT_EQ(Stack().front(), "zero");
    Add(2, "two", 2.0f);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"zero", "one", "two", "three", "five", "five again"}));
    EXPECT_EQ(FrameFarStart(), 55.0f) << "lower requests change nothing on screen";
    const SGameplayDOF& top = m_params.m_gameplayDOFs.Back();
    EXPECT_TRUE(top.m_dof.m_enabled);
    EXPECT_EQ(top.m_dof.m_farBlurEnd, 2.0f);
    EXPECT_EQ(top.m_dof.m_nearBlurStart, 3.0f);
    EXPECT_EQ(top.m_dof.m_nearBlurEnd, 4.0f);
    EXPECT_EQ(top.m_dof.m_blurRadius, 5.0f);

    // Nothing changes on screen now, but the 33 is stored and appears once "three" is the last
    // request left.
    EXPECT_TRUE(m_params.UpdateGameplayDOF(three, 33.0f, 1, 1, 1, 1));
    EXPECT_EQ(FrameFarStart(), 55.0f) << "an update below the top shows nothing";
    EXPECT_TRUE(m_params.UpdateGameplayDOF(3, 77.0f, 1, 1, 1, 1));
    EXPECT_EQ(FrameFarStart(), 77.0f) << "the top's update shows at once";
    EXPECT_EQ(Stack().back(), "five again") << "an update keeps the position";

    // Removing the top uncovers the next request below it, "five" with its far start of 5.
    EXPECT_TRUE(m_params.RemoveGameplayDOF(3));
    EXPECT_EQ(FrameFarStart(), 5.0f);
    // Takes requests from the bottom and the top alike, so removal has to search by id and cannot
    // just pop the last entry.
    for (int id : {five, one, 4, 5})
        EXPECT_TRUE(m_params.RemoveGameplayDOF(id)) << id;
    EXPECT_EQ(Stack(), (std::vector<std::string>{"three"}));
    EXPECT_EQ(FrameFarStart(), 33.0f);
    EXPECT_TRUE(m_params.RemoveGameplayDOF(three));
    EXPECT_EQ(FrameFarStart(), 50.0f) << "the level's own again";

    SetVar(VPPDofEnable, "0");
    // Six ids were handed out before, so this is 6 even though the stack was empty.
    EXPECT_EQ(Add(9, "hidden"), 6);
    EXPECT_EQ(FrameFarStart(), -1.0f) << "requests stack but the frame has no depth of field";
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
}

TEST_F(GameplayDOF, StackRefusesPastItsLimitAndLogs)
{
    // Fills the stack to its limit of 31 with priorities 0 to 3, so the ids run from 0 to 30.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(Add(i % 4, "filler"), i);
    // A higher priority does not push out a lower one; a full stack refuses any request and
    // returns -1.
    EXPECT_EQ(Add(7, "late"), -1);
    EXPECT_EQ(m_params.m_gameplayDOFs.Count(), 31u);
    EXPECT_EQ(m_params.m_nextGameplayDOFId, 31) << "a refusal uses no id";
    ASSERT_EQ(m_recorder.m_messages.size(), 1u);
    EXPECT_EQ(m_recorder.m_messages[0].m_priority, LOG_ERROR);
    EXPECT_EQ(m_recorder.m_messages[0].m_channel, "");
    EXPECT_EQ(m_recorder.m_messages[0].m_text, "Gameplay dof stack too large, new request [7:late] ignored!!!\n");

    EXPECT_TRUE(m_params.RemoveGameplayDOF(12));
    // One free place is enough again. The id is 31, the next in line, not the 12 that was just
    // freed.
    EXPECT_EQ(Add(7, "late"), 31);
    // Priority 7 is above all the fillers, so the request lands on top.
    EXPECT_EQ(m_params.m_gameplayDOFs.Back().m_name, String("late"));
}

TEST_F(GameplayDOF, UnknownIdsWarnAndIdsAreNeverReused)
{
    const int first = Add(1, "a");
    Add(1, "b");
    EXPECT_TRUE(m_params.RemoveGameplayDOF(first));
    m_recorder.m_messages.clear();
    // An id already removed, one that was never given out, and the -1 that a refused request
    // returns. All three must fail with a warning and change nothing.
    for (int id : {first, 99, -1})
    {
        EXPECT_FALSE(m_params.UpdateGameplayDOF(id, 1, 1, 1, 1, 1)) << id;
        EXPECT_FALSE(m_params.RemoveGameplayDOF(id)) << id;
    }
    // Update and remove are called in turn for each id, so the warnings must come in the same
    // alternating order, with the id written into the text.
    EXPECT_EQ(Logged(LOG_WARNING),
              (std::vector<std::string>{"UpdateGameplayDOF id 0 not found\n", "RemoveGameplayDOF id 0 not found\n",
                                        "UpdateGameplayDOF id 99 not found\n", "RemoveGameplayDOF id 99 not found\n",
                                        "UpdateGameplayDOF id -1 not found\n", "RemoveGameplayDOF id -1 not found\n"}));
    for (const auto& message : m_recorder.m_messages)
        EXPECT_EQ(message.m_channel, "");

    // All the values written here differ from 1, so a field that the reset skips is noticed.
    m_params.m_levelBlock.m_imgGameplayParamA = 3.0f;
    m_params.m_levelBlock.m_imgGameplayColor = {0.0f, 2.0f, 4.0f};
    m_params.m_levelBlock.m_imgGameplayParamB = 5.0f;
    m_params.m_levelBlock.m_imgParamA = 6.0f;
    m_params.ResetGameplayParams();
    // The reset also drops the requests still on the stack; "b" was there until now.
    EXPECT_TRUE(m_params.m_gameplayDOFs.Empty());
    for (unsigned f = 4; f < 8; ++f)
        EXPECT_EQ(m_params.m_levelBlock.Field(f), 1.0f) << f;
    EXPECT_EQ(m_params.m_levelBlock.m_imgGameplayParamB, 1.0f);
    EXPECT_EQ(m_params.m_levelBlock.m_imgParamA, 6.0f) << "the level's own half stays";
    EXPECT_EQ(Add(1, "c"), 2) << "no id is handed out twice, not even after a reset";
    // Id 1 belonged to "b", which went with the reset, so it is unknown now although it was never
    // removed by hand.
    EXPECT_FALSE(m_params.RemoveGameplayDOF(1));
}

} // namespace
} // namespace SceneParamsTest

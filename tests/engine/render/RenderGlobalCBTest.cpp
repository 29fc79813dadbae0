// The global constant buffer without a device (the upload finds no buffer
// and does nothing): the 608-byte offset table filled from a fixture scene,
// the stereo vector, the position decoding for full and half size, and the
// blink state machine over time.
#include "engine/console/CVar.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr float Pi = 3.14159265358979f;

// A matrix whose elements name their place: element (r, c) = base + 4r + c.
Matrix Numbered(float base)
{
    Matrix m;
    // Since element (r, c) equals base + 4r + c, a swapped row and column shows up in the value:
    // Numbered(200) holds 213 at (3, 1) but 207 at (1, 3).
    for (int i = 0; i < 16; ++i)
        m.m[i] = base + static_cast<float>(i);
    return m;
}

// Saves the renderer state that these tests overwrite, installs a known scene, and reads the
// constant buffer back by byte offset. SetUp and TearDown mirror each other: a global that a new
// test changes through GRender or the read list needs a line in both, or it leaks into the next
// test.
class GlobalCB : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        // A whole copy by value, because FillFixtureScene overwrites the sizes and the matrices of
        // every view in place.
        m_frameState = GRender.m_frameState;
        // The scene goes into the read list because the buffer is filled from that one. The
        // pointer stays right for the whole test as long as nothing swaps the lists.
        m_list = &GRender.GetReadList();
        m_params = m_list->m_sceneParams;
        m_stereo = m_list->m_stereo;
        m_times[0] = m_list->m_frameTime;
        m_times[1] = m_list->m_realTime;
        m_fogVolume = m_list->m_cameraFogVolume;
        m_fogVolumeScalar = m_list->m_cameraFogVolumeScalar;
        m_fogVolumeFactor = m_list->m_fogVolumeFactor;
        m_gamma = GRender.m_videoOutGammaInverse;
        // Raw copies in both directions: m_blink and m_cb must keep the same sizes as the
        // renderer's arrays, since sizeof is taken from the copies.
        std::memcpy(m_blink, GRender.m_blinkStates, sizeof(m_blink));
        std::memcpy(m_cb, GRender.m_globalCB, sizeof(m_cb));
        // Fresh states make the next update of each channel a first update. The blink tests rely
        // on this, because a left-over rate or deadline would shift their whole timeline.
        for (CRender::SBlinkState& s : GRender.m_blinkStates)
            s = CRender::SBlinkState();
        std::memset(GRender.m_globalCB, 0, sizeof(GRender.m_globalCB));
    }
    void TearDown() override
    {
        GRender.m_frameState = m_frameState;
        m_list->m_sceneParams = m_params;
        m_list->m_stereo = m_stereo;
        m_list->m_frameTime = m_times[0];
        m_list->m_realTime = m_times[1];
        m_list->m_cameraFogVolume = m_fogVolume;
        m_list->m_cameraFogVolumeScalar = m_fogVolumeScalar;
        m_list->m_fogVolumeFactor = m_fogVolumeFactor;
        GRender.m_videoOutGammaInverse = m_gamma;
        std::memcpy(GRender.m_blinkStates, m_blink, sizeof(m_blink));
        std::memcpy(GRender.m_globalCB, m_cb, sizeof(m_cb));
        CGlobalStateTest::TearDown();
    }

    // Takes a byte offset, not a float index. The bytes are copied out because the buffer is a
    // plain byte array. There is no bounds check, so the offset must be at most GlobalCBSize - 4.
    static float At(unsigned offset)
    {
        float value;
        std::memcpy(&value, GRender.m_globalCB + offset, sizeof(value));
        return value;
    }
    // Checks four consecutive floats and reports the exact failing one: component i of a vector at
    // 0x0E0 is named as 0x0E0 + 4i, so a wrong z reads 0xe8.
    static void ExpectVec(unsigned offset, const Vec4& expected, const char* what)
    {
        const float e[4] = {expected.x, expected.y, expected.z, expected.w};
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(At(offset + 4 * i), e[i]) << what << ", offset 0x" << std::hex << offset + 4 * i;
    }

    // Sizes 1600 x 900 rendered into 1920 x 1080, and a scene whose every
    // value is distinct.
    void FillFixtureScene()
    {
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = 1600;
        fs.m_renderHeight = 900;
        fs.m_outputWidth = 1920;
        fs.m_outputHeight = 1080;
        for (unsigned v = 0; v < ERV_Count; ++v)
        {
            SRenderView& view = fs.m_views[v];
            // Views start 100 apart and the projection slots of one view 20 apart, so a value read
            // from the wrong view or slot gives a different number. In view 0, m_shaderViewProj
            // starts at 100, 120 and so on.
            const float base = 100.0f * static_cast<float>(v + 1);
            for (unsigned m = 0; m < ESM_Count; ++m)
            {
                view.m_shaderViewProj[m] = Numbered(base + 20.0f * static_cast<float>(m));
                view.m_shaderProj[m] = Numbered(base + 60.0f + static_cast<float>(m));
                // The slots of the inverse projection differ by just 1 per element, which is
                // enough to tell which eye the position decoding read.
                view.m_invProj[m] = Numbered(base + 70.0f + static_cast<float>(m));
            }
            view.m_view = Numbered(base + 80.0f);
            view.m_invView = Numbered(base + 90.0f);
        }
        CRenderList& list = *m_list;
        list.m_frameTime = 12.5f;
        // Mono by default; the stereo test sets the flag itself after calling this.
        list.m_stereo = 0;
        list.m_cameraFogVolume = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
        list.m_cameraFogVolumeScalar = 0.875f;
        list.m_fogVolumeFactor = 0.625f;
        SSceneRenderParams& p = list.m_sceneParams;
        // The w of 9 must not reach the buffer: that place holds the fog-volume scalar, 0.875. The
        // w of the ambient colour (9) and of the sun direction (7) are traps of the same kind,
        // replaced by the aspect and by 0.
        p.m_fogColor = Vec4(0.25f, 0.5f, 0.75f, 9.0f);
        // Density and start are stored negated and premultiplied: -0.5 and -(0.5 * 4) = -2 at
        // 0x140. The two height fogs follow the same pattern without the second minus: 0.25 * 8 =
        // 2 and 0.5 * 2 = 1 at 0x150.
        p.m_fogDensity = 0.5f;
        p.m_fogStart = 4.0f;
        // The mood ramp is stored as 1 / (10 - 30) = -0.05 and 10 / (10 - 30) = -0.5. Start and
        // end must differ here, or the expected values would be a division by zero.
        p.m_moodColorStart = 10.0f;
        p.m_moodColorEnd = 30.0f;
        p.m_heightFogDensity = 0.25f;
        p.m_heightFogHeight = 8.0f;
        p.m_heightFogDensity2 = 0.5f;
        p.m_heightFogHeight2 = 2.0f;
        p.m_heightFogColor = Vec4(1.0f, 2.0f, 3.0f, 4.0f);
        p.m_heightFogColor2 = Vec4(5.0f, 6.0f, 7.0f, 8.0f);
        p.m_fogMaxAmount = 0.75f;
        p.m_heightFogMaxAmount = 0.5f;
        // Each mood colour is multiplied by its multiplier and then blended from 1 by this amount.
        // Red of A: 0.5 + 0.5 * (0.2 * 2) = 0.7. Red of B: 0.5 + 0.5 * (1 * 1) = 1. The buffer
        // holds A and the difference B - A, here 0.3.
        p.m_moodColorAmount = 0.5f;
        p.m_moodColor = Vec4(0.2f, 0.4f, 0.6f, 1.0f);
        p.m_moodColorMultiplier = 2.0f;
        p.m_moodColor2 = Vec4(1.0f, 0.0f, 0.5f, 1.0f);
        p.m_moodColor2Multiplier = 1.0f;
        p.m_ambientColor = Vec4(0.1f, 0.2f, 0.3f, 9.0f);
        p.m_sunColor = Vec4(2.0f, 3.0f, 4.0f, 0.5f);
        p.m_sunDirection = Vec4(0.6f, -0.8f, 0.0f, 7.0f);
        p.m_ambientCubeParams = Vec4(1.0f, 2.0f, 3.0f, 4.0f);
        p.m_blinkColor1 = Vec4(0.1f, 0.3f, 0.5f, 0.7f);
        p.m_blinkColor2 = Vec4(0.2f, 0.4f, 0.6f, 0.8f);
        GRender.m_videoOutGammaInverse = 0.5f;
        VOutlineOccludedMultiplier.ForceSet(0.2f);
        VOutlineOccludedSeparation.ForceSet(0.3f);
    }

    CFrameState m_frameState;
    // Points into GRender's own lists and is not owned.
    CRenderList* m_list = nullptr;
    SSceneRenderParams m_params;
    uint8_t m_stereo = 0;
    // Frame time first, real time second.
    float m_times[2] = {};
    Vec4 m_fogVolume = {};
    float m_fogVolumeScalar = 0.0f;
    float m_fogVolumeFactor = 0.0f;
    float m_gamma = 1.0f;
    CRender::SBlinkState m_blink[2];
    uint8_t m_cb[CRender::GlobalCBSize] = {};
};
} // namespace

TEST_F(GlobalCB, EveryOffsetHoldsItsValueForTheFixtureScene)
{
    FillFixtureScene();
    std::memset(GRender.m_globalCB, 0xFF, sizeof(GRender.m_globalCB)); // the unwritten fields must stay
    // A reference into the live frame state, not a copy, so it must be taken after the scene is
    // filled. Index 0 matches the left eye passed below.
    const Matrix& invProj = GRender.m_frameState.m_views[ERV_Weapon].m_invProj[0];
    GRender.SetGlobalCB(ESE_Left, ERV_Weapon);

    // Matrices of the weapon view, stereo slot 0, stored transposed.
    const SRenderView& view = GRender.m_frameState.m_views[ERV_Weapon];
    // The byte at row r, column c of the buffer is compared with element (c, r) of the matrix. For
    // r = 1, c = 0 that is offset 0x010 against element (0, 1). The view matrix has three rows
    // here because its fourth would start at 0x0B0, where the stereo vector lies.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const unsigned at = 4 * static_cast<unsigned>(4 * r + c);
            EXPECT_FLOAT_EQ(At(0x000 + at), view.m_shaderViewProj[0](c, r)) << r << ", " << c;
            EXPECT_FLOAT_EQ(At(0x040 + at), view.m_shaderProj[0](c, r)) << r << ", " << c;
            if (r < 3)
            {
                EXPECT_FLOAT_EQ(At(0x080 + at), view.m_view(c, r)) << r << ", " << c;
            }
        }

    struct SCase
    {
        unsigned m_offset;
        Vec4 m_expected;
        const char* m_what;
    };
    const float aspect = 1600.0f / 900.0f;
    // Offsets 0x210 to 0x22F are left out: they hold the blink channels, which depend on state
    // carried between updates and have their own tests below.
    const SCase cases[] = {
        {0x0B0, {0.0f, 0.0f, 0.0f, 0.0f}, "stereo vector off"},
        {0x0C0, {0.0f, 0.0f, 0.0f, 0.0f}, "zero"},
        {0x0D0, {0.1f, 0.2f, 0.3f, 0.4f}, "camera fog volume"},
        {0x0E0, {view.m_invView(3, 0), view.m_invView(3, 1), view.m_invView(3, 2), 12.5f}, "position, frame time"},
        {0x0F0, {1.0f / 1600.0f, 1.0f / 900.0f, 0.0f, 0.0f}, "decoding: render size"},
        {0x100,
         {1.0f / 1920.0f, 1.0f / 1080.0f, -2.0f * invProj(0, 0) / 1600.0f, 2.0f * invProj(1, 1) / 900.0f},
         "decoding: output size and scales"},
        {0x110, {0.0f, 0.0f, invProj(0, 0), -invProj(1, 1)}, "decoding: projection"},
        {0x120, {-invProj(2, 3), -invProj(2, 0), -invProj(3, 3), -invProj(3, 0)}, "decoding: depth"},
        {0x130, {0.25f, 0.5f, 0.75f, 0.875f}, "fog colour, fog-volume scalar"},
        {0x140, {-0.5f, -2.0f, -0.05f, -0.5f}, "fog and mood ramp"},
        {0x150, {-0.25f, -0.5f, 2.0f, 1.0f}, "height fog"},
        {0x160, {1.0f, 2.0f, 3.0f, 4.0f}, "height fog colour"},
        {0x170, {5.0f, 6.0f, 7.0f, 8.0f}, "height fog colour 2"},
        {0x180, {0.25f, 0.5f, 0.625f, 0.0f}, "fog amounts, fog-volume factor"},
        {0x190, {0.7f, 0.9f, 1.1f, 1.5f}, "mood colour A"},
        {0x1A0, {0.3f, -0.4f, -0.35f, -0.5f}, "mood colour B - A"},
        {0x1B0, {0.1f, 0.2f, 0.3f, aspect}, "ambient, aspect"},
        {0x1C0, {2.0f, 3.0f, 4.0f, 0.5f}, "sun colour"},
        {0x1D0, {1.0f, 1.5f, 2.0f, 0.25f}, "sun colour times its w"},
        {0x1E0, {0.6f, -0.8f, 0.0f, 0.0f}, "sun direction"},
        {0x1F0, {1.0f, 2.0f, 3.0f, 4.0f}, "ambient cube"},
        {0x230, {0.1f, 0.3f, 0.5f, 0.7f}, "blink colour 1"},
        {0x240, {0.2f, 0.4f, 0.6f, 0.8f}, "blink colour 2"},
    };
    for (const SCase& c : cases)
        ExpectVec(c.m_offset, c.m_expected, c.m_what);
    EXPECT_FLOAT_EQ(At(0x250), 0.5f) << "video-out shader gamma";
    EXPECT_FLOAT_EQ(At(0x254), 0.2f) << "r_outline_occluded_multiplier";
    EXPECT_FLOAT_EQ(At(0x258), 0.3f) << "r_outline_occluded_separation";

    // Never written: the bytes the buffer held before stay.
    for (unsigned offset : {0x200u, 0x204u, 0x208u, 0x20Cu, 0x25Cu})
    {
        // Compared as an integer because four 0xFF bytes read as a float are NaN, which is unequal
        // even to itself.
        uint32_t bits;
        std::memcpy(&bits, GRender.m_globalCB + offset, sizeof(bits));
        EXPECT_EQ(bits, 0xFFFFFFFFu) << "offset 0x" << std::hex << offset;
    }
}

TEST_F(GlobalCB, EachViewFillsTheCameraBlockFromItsOwnMatricesInSlotZero)
{
    FillFixtureScene();
    for (unsigned v = 0; v < ERV_Count; ++v)
    {
        const ERenderView view = static_cast<ERenderView>(v);
        // The second eye is passed on purpose: in this mono frame the camera matrices must still
        // come from the centre slot, while the decoding follows the eye argument.
        GRender.SetGlobalCB(ESE_Right, view);
        const SRenderView& rv = GRender.m_frameState.m_views[v];
        EXPECT_FLOAT_EQ(At(0x004), rv.m_shaderViewProj[ESM_Center](1, 0)) << "view " << v;
        EXPECT_FLOAT_EQ(At(0x040), rv.m_shaderProj[ESM_Center](0, 0)) << "view " << v;
        EXPECT_FLOAT_EQ(At(0x0E0), rv.m_invView(3, 0)) << "view " << v;
        // The decoding of the second eye reads its own inverse projection.
        EXPECT_FLOAT_EQ(At(0x110 + 8), rv.m_invProj[ESE_Right](0, 0)) << "view " << v;
    }
}

TEST_F(GlobalCB, StereoVectorNamesTheEyeOnlyInAStereoFrame)
{
    FillFixtureScene();
    struct SCase
    {
        uint8_t m_stereo;
        EStereoEye m_eye;
        float m_x;
    };
    // The eye alone is not enough: with the list's flag at 0 both eyes give 0, and with it at 1
    // left gives -1 and right gives 1.
    const SCase cases[] = {{0, ESE_Left, 0.0f}, {0, ESE_Right, 0.0f}, {1, ESE_Left, -1.0f}, {1, ESE_Right, 1.0f}};
    for (const SCase& c : cases)
    {
        m_list->m_stereo = c.m_stereo;
        GRender.SetGlobalCB(c.m_eye, ERV_Camera);
        ExpectVec(0x0B0, Vec4(c.m_x, 0.0f, 0.0f, 0.0f), c.m_stereo ? "stereo" : "mono");
    }
}

// Every size is divided before it is inverted: 1601 x 901 at half size is
// 800 x 450.
TEST_F(GlobalCB, HalfSizeDecodingDividesEverySizeFirst)
{
    FillFixtureScene();
    // Odd sizes make the rounding visible. Integer division gives 1601 / 2 = 800 and 1921 / 2 =
    // 960; dividing as floats would give 800.5 and 960.5, far outside the tolerance of the
    // comparison.
    GRender.m_frameState.m_renderWidth = 1601;
    GRender.m_frameState.m_renderHeight = 901;
    GRender.m_frameState.m_outputWidth = 1921;
    GRender.m_frameState.m_outputHeight = 1081;
    const Matrix& p = GRender.m_frameState.m_views[ERV_Camera].m_invProj[ESE_Right];
    GRender.UpdateGlobalCBPosDecoding(ERV_Camera, ESE_Right, 2);
    ExpectVec(0x0F0, Vec4(1.0f / 800.0f, 1.0f / 450.0f, 0.0f, 0.0f), "render size");
    ExpectVec(0x100, Vec4(1.0f / 960.0f, 1.0f / 540.0f, -2.0f * p(0, 0) / 800.0f, 2.0f * p(1, 1) / 450.0f),
              "output size and scales");
    // The last two vectors come from the inverse projection alone, so the divisor must leave them
    // unchanged.
    ExpectVec(0x110, Vec4(0.0f, 0.0f, p(0, 0), -p(1, 1)), "projection");
    ExpectVec(0x120, Vec4(-p(2, 3), -p(2, 0), -p(3, 3), -p(3, 0)), "depth");
}

// With the defaults, channel 1 pauses 0.5 s and blinks 1 s; channel 2
// (peaks -1) blinks all the time with its phase on the clock.
TEST_F(GlobalCB, BlinkChannelsAlternateBetweenBlinkAndPause)
{
    FillFixtureScene();
    struct SStep
    {
        float m_time;
        float m_weight1;
    };
    // The steps must run in this order, as each one continues from the state the last one left. An
    // interval is timed from the update that finds the previous one over: the pause ends at 0.6,
    // but the blink begins at 0.7 and so lasts until 1.7.
    const SStep steps[] = {
        {0.1f, 0.0f},               // the first update starts the pause: 0.1 .. 0.6
        {0.3f, 0.0f}, {0.7f, 1.0f}, // blinking 0.7 .. 1.7
        {1.2f, 1.0f}, {1.8f, 0.0f}, // pause 1.8 .. 2.3
        {2.4f, 1.0f},
    };
    const float f1 = 12.56f / Pi;
    // As f1 is 12.56 / Pi, the expression reduces to -(12.56 + 2 Pi) / duration, about -18.84 for
    // the duration of 1 s. Channel 2 gives -(0.2 + 2 Pi) / 3, about -2.16.
    const float rate1 = -((2.0f + f1) / f1 * 12.56f) / 1.0f;
    const float f2 = 0.2f / Pi;
    const float rate2 = -((2.0f + f2) / f2 * 0.2f) / 3.0f;
    for (const SStep& s : steps)
    {
        // Blinking follows the real clock. The frame time stays at 12.5 throughout, so reading the
        // wrong clock would break the timeline.
        m_list->m_realTime = s.m_time;
        GRender.UpdateGlobalCBBlink(ESE_Left);
        // Covers both channels, four floats each: phase times rate, the falloff-like constant
        // checked below, the weight, and the peak term.
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_TRUE(std::isfinite(At(0x210 + 4 * i))) << "t " << s.m_time << ", float " << i;
        EXPECT_FLOAT_EQ(At(0x214), 12.56f);
        EXPECT_FLOAT_EQ(At(0x218), s.m_weight1) << "t " << s.m_time;
        EXPECT_FLOAT_EQ(At(0x21C), Pi);
        EXPECT_FLOAT_EQ(At(0x224), 0.2f);
        EXPECT_FLOAT_EQ(At(0x228), 1.0f) << "channel 2 always blinks";
        EXPECT_FLOAT_EQ(At(0x22C), -1.0f) << "no peaks: -1";
        EXPECT_NEAR(At(0x220), s.m_time * rate2, 1e-4f) << "channel 2's phase is the clock";
    }
    // The phase counts from the start of the blink plus the peak offset.
    EXPECT_NEAR(GRender.m_blinkStates[0].m_phase, (2.4f - 2.4f) + Pi / rate1, 1e-5f);
    // The blink state keeps the rate, because the next update divides the peak term by it to get
    // the phase offset.
    EXPECT_FLOAT_EQ(GRender.m_blinkStates[0].m_rate, rate1);
}

// The first update has no rate yet: it adds no phase (no inf or NaN), so the
// buffer starts at phase 0.
TEST_F(GlobalCB, FirstBlinkUpdateHasAFinitePhase)
{
    FillFixtureScene();
    VBlinkPeaks1.ForceSet(3);
    // Any non-zero time will do: a phase taken from the clock instead of from the start of the
    // interval would show as something other than 0.
    m_list->m_realTime = 5.0f;
    GRender.UpdateGlobalCBBlink(ESE_Left);
    EXPECT_FLOAT_EQ(At(0x210), 0.0f);
    EXPECT_FLOAT_EQ(At(0x21C), 3.0f * Pi) << "peaks above 1 scale the peak term";
    // From the second update on the previous rate gives the offset.
    const float rate = GRender.m_blinkStates[0].m_rate;
    // Still inside the 0.5 s pause begun at 5.0, so no switch restarts the interval and the
    // elapsed part of the phase is 0.25.
    m_list->m_realTime = 5.25f;
    GRender.UpdateGlobalCBBlink(ESE_Left);
    EXPECT_NEAR(GRender.m_blinkStates[0].m_phase, (5.25f - 5.0f) + Pi * 3.0f / rate, 1e-5f);
}

TEST_F(GlobalCB, BlinkVariantsFollowTheirSettings)
{
    FillFixtureScene();
    // The second eye writes the channels but never advances them.
    m_list->m_realTime = 1.0f;
    GRender.UpdateGlobalCBBlink(ESE_Left);
    // A copy, so the update for the second eye can't change what it is compared with.
    const CRender::SBlinkState before = GRender.m_blinkStates[0];
    // Well past the end of the first pause at 1.5, so an update that did advance the channel would
    // switch it and change m_next.
    m_list->m_realTime = 9.0f;
    GRender.UpdateGlobalCBBlink(ESE_Right);
    EXPECT_EQ(GRender.m_blinkStates[0].m_next, before.m_next);
    EXPECT_EQ(GRender.m_blinkStates[0].m_phase, before.m_phase);

    // Blinking off: no weight on either channel.
    VBlinkEnabled.ForceSet(0);
    // The clock is still at 9, when channel 1 is due to blink and channel 2 always does. Both zero
    // weights therefore come from the setting and not from a pause.
    GRender.UpdateGlobalCBBlink(ESE_Left);
    EXPECT_FLOAT_EQ(At(0x218), 0.0f);
    EXPECT_FLOAT_EQ(At(0x228), 0.0f);
    // Turned back on so that the duration check runs with blinking enabled.
    VBlinkEnabled.ForceSet(1);

    // A duration of 0 behaves as 0.01.
    VBlinkDuration1.ForceSet(0.0f);
    GRender.UpdateGlobalCBBlink(ESE_Left);
    // With the floor the rate is about -18.84 / 0.01 = -1884; dividing by the duration of 0 itself
    // would give an infinite rate.
    const float f = 12.56f / Pi;
    EXPECT_FLOAT_EQ(GRender.m_blinkStates[0].m_rate, -((2.0f + f) / f * 12.56f) / 0.01f);
}

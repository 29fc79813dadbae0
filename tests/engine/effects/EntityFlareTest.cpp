// The flare entity: the fades of its setters, the animation and its tick
// list answer, the lens-flare reference, the record a visible flare adds
// (and the flare stream's vertex count), the volumetric quad's fade, shader
// choice and stream quad, and the bounding box.
#include "engine/effects/flares/EntityFlare.h"

#include "engine/effects/flares/LensFlares.h"
#include "engine/render/Render.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalVars.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestWorldClocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A world whose camera stands at (0, -10, 0) looking along +y (60 degrees, a
// square 1000 x 1000 screen), the textures "disc" and "shaft", and an empty
// frame.
class EntityFlare : public CResourceTest
{
protected:
    // The renderer, the world host and the two managers are globals, so what is changed here
    // outlives the fixture. The screen size is saved before it is overwritten, and TearDown puts
    // it back.
    void SetUp() override
    {
        CResourceTest::SetUp();
        m_savedWidth = GRender.m_renderWidth;
        m_savedHeight = GRender.m_renderHeight;
        GRender.m_renderWidth = 1000;
        GRender.m_renderHeight = 1000;
        // With the camera at y = -10, a flare placed at the origin is exactly 10 away and in the
        // middle of the screen. The expected fades further down are worked out from that 10.
        LookAlongY(m_camera, Vec3(0.0f, -10.0f, 0.0f));
        m_world->m_camera = &m_camera;
        GWorldHost.Install(m_clocks);
        AddTexture("disc", "data/textures/disc.dds");
        AddTexture("shaft", "data/textures/shaft.dds");
        AddTexture("noise", "data/textures/noise.dds");
        Frame().Reset();
    }

    void TearDown() override
    {
        // The flares go first, while the world, the lens-flare manager and the textures they refer
        // to are still there. A flare gives its lens-flare reference back when destroyed, so
        // shutting the manager down before this would leave it releasing into a definition already
        // gone.
        m_flares.clear();
        GLensFlareManager.Shutdown();
        Frame().Reset();
        GWorldHost.Reset();
        // Members are destroyed in reverse order of declaration, so m_camera dies before m_world.
        // The world's pointer to it is cleared here so that it never dangles; resetting GWorldHost
        // does the same for m_clocks.
        m_world->m_camera = nullptr;
        GRender.m_renderWidth = m_savedWidth;
        GRender.m_renderHeight = m_savedHeight;
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }

    static CRenderList& Frame() { return GRender.GetCurrentRenderList(); }

    // A flare placed at p (its Y axis towards the camera unless turned).
    CEntityFlare& Place(const Vec3& p, const Quaternion& turn = Quaternion::FromAxisAngle(Vec3(0, 0, 1), 3.1415927f))
    {
        // Each flare sits in its own heap block, so a returned reference stays valid when a later
        // Place makes the vector grow. BoundingBoxes uses two placed flares in one test.
        m_flares.push_back(std::make_unique<CEntityFlare>());
        CEntityFlare& flare = *m_flares.back();
        flare.Attach(m_world.Get());
        flare.SetLocalTransform(p, turn);
        // The local transform alone is not enough: the update carries it through to the world
        // transform, which has to be current before a test gathers the flare or asks for its box.
        GTransformManager->UpdateResursive(flare.m_transformId);
        return flare;
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    CTestWorldClocks m_clocks;
    std::vector<std::unique_ptr<CEntityFlare>> m_flares;
    uint32_t m_savedWidth = 0;
    uint32_t m_savedHeight = 0;
};

TEST_F(EntityFlare, DistanceSettersGiveTheFades)
{
    CEntityFlare flare;
    // A flare whose setters were never called has a far fade that rises with distance: 0 up to
    // 150, then (175 - 150) / 50 = 0.5, and 1 at 200. Such a flare is therefore invisible near the
    // camera, which is why the drawing tests set the distances first.
    const struct
    {
        float m_distance;
        float m_near;
        float m_far;
    } defaults[] = {{0.0f, 0.0f, 0.0f}, {149.0f, 1.0f, 0.0f}, {175.0f, 1.0f, 0.5f}, {200.0f, 1.0f, 1.0f}};
    for (const auto& c : defaults)
    {
        EXPECT_FLOAT_EQ(flare.NearFade(c.m_distance), c.m_near) << c.m_distance;
        EXPECT_FLOAT_EQ(flare.FarFade(c.m_distance), c.m_far) << c.m_distance;
    }

    // The third argument is the distance at which the far fade has reached 0, and the fourth only
    // sets how long the fade is. With 150 and 200 the rate is -1/50, so at 125 the fade is (125 -
    // 150) / -50 = 0.5, at 100 it is 1, and from 150 on it stays 0. The near fade rises between
    // the first two: (2 - 1) / 2 = 0.5.
    flare.SetDistanceParams(1.0f, 3.0f, 150.0f, 200.0f);
    const struct
    {
        float m_distance;
        float m_near;
        float m_far;
    } set[] = {{0.5f, 0.0f, 1.0f},   {1.0f, 0.0f, 1.0f},   {2.0f, 0.5f, 1.0f},   {3.0f, 1.0f, 1.0f},
               {100.0f, 1.0f, 1.0f}, {125.0f, 1.0f, 0.5f}, {150.0f, 1.0f, 0.0f}, {300.0f, 1.0f, 0.0f}};
    for (const auto& c : set)
    {
        EXPECT_FLOAT_EQ(flare.NearFade(c.m_distance), c.m_near) << c.m_distance;
        EXPECT_FLOAT_EQ(flare.FarFade(c.m_distance), c.m_far) << c.m_distance;
    }

    // Spans of 0.1 or less use the steep rates.
    flare.SetDistanceParams(1.0f, 1.1f, 5.0f, 5.05f);
    EXPECT_EQ(flare.m_nearRate, 10.0f);
    // Plain division would give 1 / 0.05 = 20 for this span, so the 10 shows that the rate of a
    // very short span is limited. The volumetric setter below behaves alike: its near span of 0.05
    // also gives 10, while its far span of 2 gives the ordinary -1/2.
    EXPECT_EQ(flare.m_farRate, -10.0f);
    flare.SetVolumetricDistanceParams(1.0f, 1.05f, 5.0f, 7.0f);
    EXPECT_EQ(flare.m_volumetricNearRate, 10.0f);
    EXPECT_FLOAT_EQ(flare.m_volumetricFarRate, -0.5f);

    flare.SetAngleParams(30.0f, 60.0f);
    // The setter takes degrees but the fade takes radians. 0.5235988 is 30 degrees, so one and a
    // half times that is 45 degrees, halfway between the two angles.
    EXPECT_FLOAT_EQ(flare.EdgeFade(0.5235988f * 1.5f), 0.5f);
    flare.SetAngleParams(30.0f, 30.0f);
    // Equal angles leave no span to divide by, and the rate becomes 0 instead of an infinity.
    EXPECT_EQ(flare.m_angleRate, 0.0f);

    // The screen fade, by the distance from the centre in the viewport's
    // width units.
    flare.SetScreenCenterOffParams(0.5f, 1.0f);
    // The fade falls from 1 at 0.5 to 0 at 1, so 0.75 gives a half. The second argument scales the
    // vertical distance: 1.5 x 0.5 is again 0.75 in the next check. A w of 0 skips the fade
    // altogether, however far off x is.
    EXPECT_FLOAT_EQ(flare.ScreenFade({0.75f, 0.0f, 0.0f, 1.0f}, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(flare.ScreenFade({0.0f, 1.5f, 0.0f, 1.0f}, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(flare.ScreenFade({5.0f, 0.0f, 0.0f, 0.0f}, 1.0f), 1.0f) << "behind the camera";

    // A speed of 1 is stored as 100, while 0.5 is kept as it was given.
    flare.SetOcclusionFadeSpeed(1.0f);
    EXPECT_EQ(flare.m_occlusionFadeSpeed, 100.0f);
    flare.SetOcclusionFadeSpeed(0.5f);
    EXPECT_EQ(flare.m_occlusionFadeSpeed, 0.5f);
}

TEST_F(EntityFlare, AnimationTicksOnlyWhenItShows)
{
    CEntityFlare loose;
    loose.SetAnimParams(1, 1.0f, 1.0f);
    EXPECT_EQ(loose.UsePostTransformTick(), 0) << "not in the world";

    CEntityFlare& flare = Place(Vec3(0.0f, 0.0f, 0.0f));
    // Answer 2 asks for the tick and 0 declines it. Type 0 has no animation, and types 1 and 2
    // decline when the intensity is as low as 0.01. Type 3 asks for it even at an intensity of 0,
    // so a dark flare of that type keeps following the sun curve.
    const struct
    {
        int m_type;
        float m_intensity;
        int m_answer;
    } cases[] = {{0, 1.0f, 0}, {1, 1.0f, 2}, {1, 0.01f, 0}, {2, 0.005f, 0}, {2, 0.5f, 2}, {3, 0.0f, 2}};
    for (const auto& c : cases)
    {
        flare.SetColor(1.0f, 1.0f, 1.0f, c.m_intensity);
        flare.SetAnimParams(c.m_type, 2.0f, 3.0f);
        EXPECT_EQ(flare.UsePostTransformTick(), c.m_answer) << c.m_type << " " << c.m_intensity;
    }

    flare.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Time 0.3 at speed 2 gives a phase of 0.6 for the first two types. The sine is then scaled by
    // the amplitude 3.
    m_clocks.m_time = 0.3f;
    flare.SetAnimParams(1, 2.0f, 3.0f);
    flare.PostTransformTickMT();
    EXPECT_FLOAT_EQ(flare.m_animValue, std::sin(0.6f) * 3.0f);
    flare.SetAnimParams(2, 2.0f, 3.0f);
    flare.PostTransformTickMT();
    // The saw takes the nearest whole number off the phase. 0.6 is past the half, so 1 is taken
    // off: 2 x (0.6 - 1) = -0.8, and times the amplitude 3 that is -2.4.
    EXPECT_FLOAT_EQ(flare.m_animValue, 3.0f * 2.0f * (0.6f - 1.0f)) << "a saw from -amplitude to amplitude";
    // Type 3 ignores the clock and multiplies the amplitude by the scene's sun curve value, 3 x
    // 0.5 = 1.5. GSceneParams is global, so the 0.5 is replaced by 1 right after the check.
    GSceneParams.m_sunCurveValue = 0.5f;
    flare.SetAnimParams(3, 2.0f, 3.0f);
    flare.PostTransformTickMT();
    EXPECT_FLOAT_EQ(flare.m_animValue, 1.5f);
    GSceneParams.m_sunCurveValue = 1.0f;
    flare.SetAnimParams(0, 2.0f, 3.0f);
    // There is no tick between the setter and this check: choosing type 0 clears the value itself.
    // That matters because a flare of type 0 is not ticked and could not clear it later.
    EXPECT_EQ(flare.m_animValue, 0.0f);
}

TEST_F(EntityFlare, LensFlareNamesHoldTheirDefinition)
{
    // The manager keeps these definitions without counting itself as a holder: one flare naming
    // "sun" makes the count 1. Below, "moon" is still read when its count is 0, so giving back the
    // last reference does not delete a definition.
    auto* sun = new CLensFlareGraph();
    sun->m_blocks.PushBack(new CLensFlareElement());
    GLensFlareManager.AddFlare(String("sun"), sun);
    auto* moon = new CLensFlareGraph();
    GLensFlareManager.AddFlare(String("moon"), moon);

    CEntityFlare flare;
    flare.SetLensFlareParams("sun", 2.0f);
    EXPECT_EQ(sun->GetRefCount(), 1);
    EXPECT_EQ(flare.m_lensFlareIntensity, 2.0f);
    flare.SetLensFlareParams("sun", 1.0f);
    EXPECT_EQ(sun->GetRefCount(), 2) << "the same name again";
    flare.SetLensFlareParams("moon", 1.0f);
    EXPECT_EQ(sun->GetRefCount(), 1);
    EXPECT_EQ(moon->GetRefCount(), 1);
    flare.SetLensFlareParams("", 1.0f);
    // An empty name, like an unknown one further down, stores an intensity of 0 whatever intensity
    // was passed along with it.
    EXPECT_EQ(flare.m_lensFlareIntensity, 0.0f);
    EXPECT_EQ(moon->GetRefCount(), 0);
    flare.SetLensFlareParams("missing", 1.0f);
    EXPECT_EQ(flare.m_lensFlareIntensity, 0.0f);

    {
        // The inner scope ends the holder's life before the last check, so the count can be seen
        // to drop by the one reference it took.
        CEntityFlare holder;
        holder.SetLensFlareParams("sun", 1.0f);
        EXPECT_EQ(sun->GetRefCount(), 2);
    }
    EXPECT_EQ(sun->GetRefCount(), 1) << "a flare gives its reference back when it goes";
}

TEST_F(EntityFlare, AVisibleFlareAddsItsRecord)
{
    auto* sun = new CLensFlareGraph();
    sun->m_blocks.PushBack(new CLensFlareElement());
    GLensFlareManager.AddFlare(String("sun"), sun);

    CEntityFlare& flare = Place(Vec3(0.0f, 0.0f, 0.0f));
    flare.GatherRenderListPerChunk(0, 1, Box::Empty());
    EXPECT_EQ(Frame().m_flares.Count(), 0u) << "no texture, no billboard";

    // The folder is dropped when a texture is looked up: "fx/disc" finds the texture that SetUp
    // added as "disc", as the index check below confirms.
    flare.SetTexture("fx/disc");
    flare.SetDistanceParams(0.0f, 0.5f, 100.0f, 200.0f);
    // In order: width, height, rotation in degrees, camera offset, whether the fade scales the
    // colour, softness, and the size of the occlusion test, where 0 means no test. The record
    // holds the rotation in radians, so 90 becomes 1.5707964.
    flare.SetParams(2.0f, 3.0f, 90.0f, 0.5f, true, 0.0f, 0);
    flare.SetColor(0.5f, 1.0f, 1.0f, 2.0f);
    flare.SetLensFlareParams("sun", 0.5f);
    flare.GatherRenderListPerChunk(0, 0, Box::Empty());
    EXPECT_EQ(Frame().m_flares.Count(), 0u) << "only the main view";
    flare.GatherRenderListPerChunk(0, 1, Box::Empty());
    ASSERT_EQ(Frame().m_flares.Count(), 1u);
    const CFlareObject& record = Frame().m_flares[0];
    EXPECT_EQ(record.m_position.y, 0.0f);
    EXPECT_EQ(record.m_width, 2.0f);
    EXPECT_EQ(record.m_height, 3.0f);
    EXPECT_FLOAT_EQ(record.m_rotation, 1.5707964f);
    EXPECT_EQ(record.m_cameraOffset, 0.5f);
    EXPECT_EQ(record.m_intensity, 2.0f);
    EXPECT_EQ(record.m_texture, GTexRes.FindRes(CProbeRes::MakePath("disc"))->GetRenderObjectIndex());
    EXPECT_EQ(record.m_flareId, flare.m_flareId);
    // Seen head-on from 10: the far fade (10 - 100) / -100 = 0.9.
    EXPECT_FLOAT_EQ(record.m_color.x, 0.45f);
    // The fade of 0.9 reaches both parts: the red 0.5 becomes 0.45 and the alpha 1 becomes 0.9.
    // The intensity 2 is not multiplied in but travels in the record's own field.
    EXPECT_FLOAT_EQ(record.m_color.w, 0.9f);
    // This is an index into the frame's m_lensFlares, so 0 is the first entry and a valid one; a
    // record without a lens flare holds -1.
    EXPECT_EQ(record.m_lensFlare, 0);
    EXPECT_EQ(Frame().m_lensFlares.Count(), 1u);
    EXPECT_FLOAT_EQ(Frame().m_lensFlares[0].m_intensity, 0.45f) << "the lens-flare intensity times the fade";
    EXPECT_EQ(Frame().m_flareVertexCount, 4u);

    // The last argument turns the occlusion test on. The first flare took 4 vertices, and this one
    // takes 8, which makes 12. The softness of 1 asked for here is dropped in favour of the test.
    flare.SetParams(2.0f, 3.0f, 0.0f, 0.0f, true, 1.0f, 16);
    flare.GatherRenderListPerChunk(0, 1, Box::Empty());
    EXPECT_EQ(Frame().m_flareVertexCount, 12u) << "8 more with an occlusion test";
    EXPECT_EQ(Frame().m_flares[1].m_softness, 0.0f) << "no softness with an occlusion test";

    // Beyond the far end nothing is added; with the draw switch off neither.
    VDrawFlares.ForceSet(0);
    flare.GatherRenderListPerChunk(0, 1, Box::Empty());
    // The switch is global, so it goes back on at once; the next gather must be stopped by
    // distance alone.
    VDrawFlares.ForceSet(1);
    // The far fade now ends at 2 and the flare is 10 away, so (10 - 2) / -3 is negative and the
    // fade is 0. One count of 2 covers both this gather and the one with the switch off.
    flare.SetDistanceParams(0.0f, 0.5f, 2.0f, 5.0f);
    flare.GatherRenderListPerChunk(0, 1, Box::Empty());
    EXPECT_EQ(Frame().m_flares.Count(), 2u);
}

// Definitions are replaced and deleted while flares name them: each gather
// draws the definition the name has then, and none once it is gone.
TEST_F(EntityFlare, ALensFlareFollowsItsNamesDefinition)
{
    // The length serves only as a mark: it is copied into the gathered lens flare, which tells the
    // tests below which definition was drawn.
    auto makeSun = [](float length)
    {
        auto* graph = new CLensFlareGraph();
        graph->m_length = length;
        graph->m_blocks.PushBack(new CLensFlareElement());
        return graph;
    };
    GLensFlareManager.AddFlare(String("sun"), makeSun(1.0f));
    CEntityFlare& flare = Place(Vec3(0.0f, 0.0f, 0.0f));
    flare.SetTexture("fx/disc");
    flare.SetDistanceParams(0.0f, 0.5f, 100.0f, 200.0f);
    flare.SetLensFlareParams("sun", 1.0f);
    // Gathers append, so both lists are emptied first. The billboard must appear every time,
    // whatever became of the definition; -1 stands for a gather without a lens flare.
    auto gatheredLength = [&]() -> float
    {
        Frame().m_flares.Clear();
        Frame().m_lensFlares.Clear();
        flare.GatherRenderListPerChunk(0, 1, Box::Empty());
        EXPECT_EQ(Frame().m_flares.Count(), 1u);
        return Frame().m_lensFlares.Count() == 1 ? Frame().m_lensFlares[0].m_length : -1.0f;
    };
    EXPECT_EQ(gatheredLength(), 1.0f);

    // The definition is deleted while the flare still names it, and nothing tells the flare. Its
    // next gather has to find the new definition without touching the deleted one.
    GLensFlareManager.DeleteFlare(String("sun"));
    GLensFlareManager.AddFlare(String("sun"), makeSun(2.0f));
    EXPECT_EQ(gatheredLength(), 2.0f) << "the new definition of the name";
    GLensFlareManager.AddFlare(String("moon"), makeSun(3.0f));
    EXPECT_EQ(gatheredLength(), 2.0f) << "another name changes nothing";

    // A definition none of whose elements is seen from the camera, 10 away,
    // adds no lens flare, and the record drives none.
    GLensFlareManager.DeleteFlare(String("sun"));
    CLensFlareGraph* faded = makeSun(5.0f);
    static_cast<CLensFlareElement*>(faded->m_blocks[0])->m_useFlareFadeOut = true;
    GLensFlareManager.AddFlare(String("sun"), faded);
    EXPECT_EQ(gatheredLength(), -1.0f) << "faded out beyond 7";
    // The billboard is drawn all the same, but its record must not point at a lens flare that was
    // never added.
    EXPECT_EQ(Frame().m_flares[0].m_lensFlare, -1);

    GLensFlareManager.DeleteFlare(String("sun"));
    EXPECT_EQ(gatheredLength(), -1.0f) << "a deleted definition draws nothing";
    GLensFlareManager.AddFlare(String("sun"), makeSun(4.0f));
    // The definition of length 4 is never gathered before it goes, so the flare has to cope with a
    // change that both began and ended between two gathers.
    GLensFlareManager.DeleteAll();
    EXPECT_EQ(gatheredLength(), -1.0f) << "nor after all go";
}

// "r_show_flares" outlines the billboard (green with an occlusion test, blue
// without) and the volumetric quad (red), "r_show_box_flare" and "r_show_box"
// the box, each in the translucent group at a quarter of the alpha.
TEST_F(EntityFlare, DebugSwitchesDrawTheQuadsAndTheBox)
{
    // The line renderer is a global. It starts from a fresh object here and is replaced by another
    // at the end, so no other test sees its stream.
    GLineRender = CLineRender();
    GLineRender.Init(256);
    ASSERT_NE(GLineRender.GetGeometry(), nullptr);
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    // The stream id is a static member shared by all flares, so the end of the test discards the
    // stream and sets the id to 0 again.
    CEntityFlare::m_geometryStreamId = GRender.CreateStream(VF_FLARE, 64, 6, quadIndices, true, false, "flare");
    // Its Y axis up: the shaft faces the camera.
    CEntityFlare& flare = Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion::FromAxisAngle(Vec3(1, 0, 0), 1.5707964f));
    flare.SetTexture("disc");
    flare.SetDistanceParams(0.0f, 0.5f, 100.0f, 200.0f);
    flare.SetVolumetricTexture("shaft");
    flare.SetVolumetricDistanceParams(0.0f, 0.5f, 100.0f, 200.0f);
    flare.SetAngleParams(90.0f, 90.0f);

    // Colours are keyed by their low 24 bits with red highest, so 0xFF0000 is red and 0x0000FF
    // blue. A quad takes 6 debug vertices, and a box 24, two for each of its 12 edges.
    const struct
    {
        const char* name;
        CVar* var;
        unsigned occlusionSize;
        std::map<uint32_t, unsigned> colours; // debug vertices by colour without alpha
    } cases[] = {
        {"none", nullptr, 0, {}},
        {"flares", &VShowFlares, 0, {{0x0000FF, 6}, {0xFF0000, 6}}},
        {"flares, occlusion test", &VShowFlares, 16, {{0x00FF00, 6}, {0xFF0000, 6}}},
        {"flare boxes", &VShowBoxFlare, 0, {{0xFF0000, 24}}},
        {"boxes", &VShowBox, 0, {{0xFF0000, 24}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame().Reset();
        // The line geometry starts over for each case, since its vertices are read back below
        // through the fragments' base vertices.
        GLineRender.GetGeometry()->Restart();
        flare.SetParams(1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, c.occlusionSize);
        if (c.var)
            c.var->ForceSet(1);
        flare.GatherRenderListPerChunk(0, 1, Box::Empty());
        // The switch goes off right after the gather, so the next case sees only its own.
        if (c.var)
            c.var->ForceSet(0);
        ASSERT_EQ(Frame().m_flares.Count(), 1u);
        std::map<uint32_t, unsigned> colours;
        const CFragmentListMT& fragments = Frame().m_fragmentLists[0];
        const auto* vertices = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        for (const SFragmentObject& f : fragments.m_fragments)
        {
            // The list also holds ordinary drawing from other geometry; only the line renderer's
            // fragments are debug shapes.
            if (f.m_geometry != GLineRender.m_streamId)
                continue;
            EXPECT_EQ(f.m_sortGroup, SG_Translucent1);
            for (unsigned v = 0; v < f.m_count; ++v)
            {
                const uint32_t colour = vertices[f.m_baseVertex + v].m_color;
                colours[colour & 0xFFFFFF] += 1;
                // The alpha is checked for the quads only, told by their count of 6. A quarter of
                // 255 is 63.75, which is stored as 64.
                if (f.m_count == 6)
                {
                    EXPECT_EQ(colour >> 24, 64u) << "a quarter of the alpha";
                }
            }
        }
        EXPECT_EQ(colours, c.colours);
    }
    Frame().Reset();
    GLineRender.Shutdown();
    GLineRender = CLineRender();
    GRender.DiscardGeometry(CEntityFlare::m_geometryStreamId);
    CEntityFlare::m_geometryStreamId = 0;
    // The releases the write list's pipes hold, run as the render job would.
    std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
    // The swap made the write list the read list, so that these calls find the releases queued
    // above. The list is then emptied and the indices swapped back, which leaves the renderer as
    // it was before.
    GRender.ProcessPreDrawCmdBuf();
    GRender.ProcessPostDrawCmdBuf();
    GRender.GetReadList().Reset();
    std::swap(GRender.m_writeListIndex, GRender.m_readListIndex);
}

TEST_F(EntityFlare, FadesScaleTheColourOrTheAlpha)
{
    CEntityFlare flare;
    flare.SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    CFlareObject record;
    // A new flare scales its colour by the fade as well as its alpha, so both come out at 0.5.
    // With the flag set to false below, the colour stays at 1 and only the alpha drops.
    flare.FillRecord(record, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5f);
    EXPECT_EQ(record.m_color.x, 0.5f);
    EXPECT_EQ(record.m_color.w, 0.5f);
    flare.SetParams(1.0f, 1.0f, 0.0f, 0.0f, false, 2.0f, 0);
    flare.FillRecord(record, {}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5f);
    EXPECT_EQ(record.m_color.x, 1.0f);
    EXPECT_EQ(record.m_color.w, 0.5f);
    // The record holds the inverse square of the softness distance: 1 / (2 x 2) = 0.25.
    EXPECT_EQ(record.m_softness, 0.25f);
    EXPECT_EQ(record.m_fadeColor, 0);
}

TEST_F(EntityFlare, TheVolumetricQuadsShaderAndFade)
{
    CEntityFlare flare;
    EXPECT_EQ(flare.VolumetricFade(0.0f), 0.0f) << "seen edge-on the near fade hides it";
    EXPECT_EQ(flare.VolumetricFade(100.0f), 0.0f) << "the default far fade hides it nearer than 150";
    flare.SetVolumetricDistanceParams(2.0f, 4.0f, 100.0f, 120.0f);
    // Near: (3 - 2) / (4 - 2) = 0.5. Far: the fade ends at 100 and is 20 long, so at 90 it is (90
    // - 100) / -20 = 0.5.
    EXPECT_FLOAT_EQ(flare.VolumetricFade(3.0f), 0.5f);
    EXPECT_FLOAT_EQ(flare.VolumetricFade(90.0f), 0.5f);
    EXPECT_EQ(flare.VolumetricFade(100.0f), 0.0f);

    // The blend mode picks the shader family: 0 and 1 map to themselves, and both 2 and 5 to
    // family 2. The flags add up: 2 for softness, 4 for the first noise texture, 8 when that noise
    // is added, 16 for the second noise texture.
    const struct
    {
        int m_mode;
        float m_softness;
        bool m_noise;
        bool m_noiseAdd;
        bool m_noise2;
        unsigned m_family;
        unsigned m_flags;
    } cases[] = {
        {0, 0.0f, false, false, false, 0, 0},
        {1, 2.0f, false, false, false, 1, 2},
        {2, 0.0f, true, true, false, 2, 4 | 8},
        {5, 0.0f, true, false, true, 2, 4 | 16},
    };
    for (const auto& c : cases)
    {
        CEntityFlare quad;
        quad.SetVolumetricBlendMode(c.m_mode);
        quad.SetVolumetricParams(0.0f, c.m_softness);
        if (c.m_noise)
            quad.SetVolumetricNoiseTexture(0, "noise");
        if (c.m_noise2)
            quad.SetVolumetricNoiseTexture(1, "noise");
        quad.SetVolumetricNoiseParams(0, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, c.m_noiseAdd, false);
        EXPECT_EQ(quad.VolumetricShaderMode(), c.m_family) << c.m_mode;
        EXPECT_EQ(quad.VolumetricShaderFlags(), c.m_flags) << c.m_mode;
    }
}

TEST_F(EntityFlare, BoundingBoxes)
{
    CEntityFlare& flare = Place(Vec3(1.0f, 2.0f, 3.0f));
    Box box = flare.GetBoundingBox();
    EXPECT_EQ(box.min.x, 1.0f) << "a point without textures";
    EXPECT_EQ(box.max.z, 3.0f);

    flare.SetTexture("disc");
    flare.SetParams(0.5f, 2.0f, 0.0f, 0.0f, true, 0.0f, 0);
    box = flare.GetBoundingBox();
    // The box reaches out by the larger of width and height on each side, here 2: 1 - 2 = -1 in x
    // and 3 + 2 = 5 in z. Taking the larger keeps the billboard inside however it is turned.
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.max.z, 5.0f);

    // With an occlusion test: the billboard's screen corners back in the
    // world, around the flare at its depth.
    flare.SetParams(0.5f, 0.5f, 0.0f, 0.0f, true, 0.0f, 16);
    box = flare.GetBoundingBox();
    EXPECT_LT(box.min.x, 1.0f);
    EXPECT_GT(box.max.x, 1.0f);
    EXPECT_LT(box.min.z, 3.0f);
    EXPECT_GT(box.max.z, 3.0f);
    // The corners go to the screen and back, which costs some precision, hence the tolerance where
    // the earlier checks are exact.
    EXPECT_NEAR(box.min.y, 2.0f, 1e-3f) << "the corners keep the flare's depth";
    EXPECT_NEAR(box.max.y, 2.0f, 1e-3f);

    // The volumetric quad hangs along the flare's Y axis.
    CEntityFlare& shaft = Place(Vec3(0.0f, 0.0f, 0.0f), Quaternion::Identity());
    // The identity turn leaves the flare's Y axis on the world's, so the quad extends towards +y.
    // The box also takes in the flare's own point at y = 0, and its far end is 5 = 1 + 2 x 2, from
    // the offset 1 and the size 2.
    shaft.SetVolumetricTexture("shaft");
    shaft.SetVolumetricSize(1.0f, 2.0f);
    shaft.SetVolumetricParams(1.0f, 0.0f);
    box = shaft.GetBoundingBox();
    EXPECT_EQ(box.min.y, 0.0f);
    EXPECT_EQ(box.max.y, 5.0f);
    EXPECT_EQ(box.min.x, -2.0f);
}

} // namespace

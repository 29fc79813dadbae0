// The lightning entity in a test world with a camera and the shared stream:
// node counts along straight and curved paths, the duty cycle and its
// events, the arm clock, effect entities along the bolt, the box, the end
// entity, visibility events, the band layout, the direction helpers, and the
// quads, runs and fragments of its drawing.
#include "engine/effects/lightning/EntityLightning.h"

#include "engine/effects/lightning/EffectMaths.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderReflection.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/WorldHost.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/effects/LightningScene.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using L = CEntityLightning;
using LightningTest::CLightningScene;
using LightningTest::EntityLightning;

unsigned NodesOf(const L& l, int bolt = 0) { return l.m_lightnings[bolt]->m_nodes.Count(); }

TEST_F(EntityLightning, NodeCountsFollowThePathAndTheSegmentLength)
{
    // A straight path counts as 1.5 times the distance between its ends, and the nodes are the
    // whole segments in it plus one: 10 x 1.5 / 1 + 1 = 16. A path with any real length gets at
    // least 3 nodes, so 1.5 / 1 gives 3 and not 2. Without a usable length or segment only the two
    // ends remain.
    const struct
    {
        float m_length; // between the ends
        float m_segment;
        unsigned m_nodes;
    } cases[] = {
        {0.0f, 1.0f, 2u},
        {0.0006f, 0.0001f, 2u}, // 1.5 x 0.0006 is below 0.001
        {1.0f, 1.0f, 3u},
        {1.9f, 1.5f, 3u}, // shorter than two segments
        {10.0f, 1.0f, 16u},
        {10.0f, 2.5f, 7u}, // 15 / 2.5 + 1
        {10.0f, 0.0f, 2u},
        {10.0f, -1.0f, 2u}, // no segment length
        {10.0f, 1e-6f, L::MaxNodes},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_length << " / " << c.m_segment);
        const L& l = S().Make(Vec3(c.m_length, 0.0f, 0.0f), [&c](L& b) { b.m_segmentLength = c.m_segment; });
        EXPECT_EQ(NodesOf(l), c.m_nodes);
    }
    // Only the last case asks for too many nodes, 15 / 0.000001, or about 15 million, so a single
    // line in the log is expected over all the cases.
    EXPECT_EQ(CountLines("nodes asked for"), 1) << "the capped bolt is named once";
}

TEST_F(EntityLightning, CreateAgainRebuildsFromScratch)
{
    L& l = S().Make(Vec3(10.0f, 0.0f, 0.0f), [](L& b) { b.m_lightningsNumber = 2; });
    ASSERT_EQ(l.m_lightnings.Count(), 2u);
    for (int i = 0; i < 5; ++i)
        S().Tick(l, 0.1f);
    l.SetStartFx(0, 7);
    EXPECT_GT(l.m_lightnings[0]->m_time, 0.0f);
    EXPECT_GT(l.m_totalTime, 0.0f);

    // These fields are only stored; the bolts change when Create runs. It makes new bolts instead
    // of adjusting the old ones, so the clocks, the start effect and the node count of the earlier
    // set must all be gone.
    l.m_lightningsNumber = 1;
    l.m_segmentLength = 5.0f;
    l.Create();
    ASSERT_EQ(l.m_lightnings.Count(), 1u);
    EXPECT_EQ(l.m_lightnings[0]->m_time, 0.0f);
    EXPECT_EQ(l.m_lightnings[0]->m_startFx, 0);
    // A new bolt counts as hidden until its first tick has started the duty cycle.
    EXPECT_TRUE(l.m_lightnings[0]->m_hidden);
    EXPECT_EQ(l.m_totalTime, 0.0f);
    // 10 x 1.5 = 15 holds three segments of 5, which makes 4 nodes, and node 3 must lie exactly on
    // the end.
    EXPECT_EQ(NodesOf(l), 4u);
    EXPECT_EQ(l.m_lightnings[0]->m_nodes[3].m_position, Vec3(10.0f, 0.0f, 0.0f));

    // A lightning without bolts is a valid state: ticking and drawing it must pass over the empty
    // list.
    l.m_lightningsNumber = 0;
    l.Create();
    EXPECT_TRUE(l.m_lightnings.Empty());
    S().Tick(l, 0.1f);
    S().Draw(l);
    EXPECT_EQ(S().Fragments().m_fragments.Count(), 0u);
}

TEST_F(EntityLightning, APathCurveGivesTheEndsAndNormals)
{
    const int id = GCurvesManager.CreateCurve3D(16);
    CCurve3DPtr curve = GCurvesManager.GetCurve3D(id);
    ASSERT_TRUE(curve);
    // The last two vectors are the handles by which the curve arrives at and leaves the key. Each
    // key has just the one that matters at its end of the bolt, so mixing them up would give a
    // zero normal.
    curve->AddNode(Vec3(0.0f, 0.0f, 0.0f), false, true, false, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), -1.0f);
    curve->AddNode(Vec3(4.0f, 0.0f, 0.0f), false, true, false, Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), -1.0f);
    // The end of (9, 9, 9) given to Make must lose to the curve, whose last key is at (4, 0, 0).
    L& l = S().Make(Vec3(9.0f, 9.0f, 9.0f), [id](L& b) { b.SetCurve(id); });
    EXPECT_EQ(l.m_startPosition, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(l.m_endPosition, Vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(l.m_startNormal, Vec3(0.0f, 0.0f, 1.0f)) << "the first key's leaving handle";
    EXPECT_EQ(l.m_endNormal, Vec3(0.0f, 1.0f, 0.0f)) << "the last key's arriving handle";
    const auto& nodes = l.m_lightnings[0]->m_nodes;
    // Along a curve the true length is used, without the factor of 1.5 that a straight path gets.
    EXPECT_EQ(nodes.Count(), unsigned(std::floor(curve->m_totalLength)) + 1);
    EXPECT_EQ(nodes[nodes.Count() - 1].m_position, Vec3(4.0f, 0.0f, 0.0f));

    // An unknown id also drops the curve held before, so the bolt no longer refers to it when it
    // is deleted below.
    l.SetCurve(12345);
    EXPECT_FALSE(l.m_curve) << "no 3D curve of that id";
    GCurvesManager.DeleteCurve(id);
}

TEST_F(EntityLightning, TheDutyCycleHidesAndFadesOut)
{
    // The initial cycle never hides.
    L& steady = S().Make(Vec3(4.0f, 0.0f, 0.0f), [](L& b) { b.SetAgent(3); });
    // Two and a half seconds pass in all. An agent is set, so any change of the hidden flag would
    // show up in m_visibilityChanges.
    for (int i = 0; i < 50; ++i)
    {
        S().Tick(steady, 0.05f);
        ASSERT_FALSE(steady.IsHidden(0)) << i;
    }
    EXPECT_TRUE(steady.m_visibilityChanges.Empty());

    // Shown for 0.2 s, hidden for 0.3 s; fading over the first 0.1 s hidden.
    L& l = S().Make(Vec3(4.0f, 0.0f, 0.0f),
                    [](L& b)
                    {
                        b.m_visibleTime = Vec2(0.2f, 0.2f);
                        b.m_hiddenTime = Vec2(0.3f, 0.3f);
                        b.m_blendOutTime = 0.1f;
                        // Without arms and without the moving background the strip of the beam is
                        // all that is drawn, so the first vertex read below belongs to the beam.
                        b.m_armSize = 0.0f;
                        b.m_movingTexWidth = 0.0f;
                        b.m_segmentShowTime = Vec2(10.0f, 10.0f); // tiles at full weight
                    });
    // The timer starts from 0 at each change. After 0.21 s the bolt hides, still at full strength;
    // 0.05 s later half of the 0.1 s fade is left, giving 127; at 0.11 s the fade is over and
    // nothing is drawn; at 0.31 s the 0.3 s are up and it shows again.
    const struct
    {
        float m_dt;
        bool m_hidden;
        int m_fade; // the beam's second colour byte at full weight; -1 none drawn
    } steps[] = {
        {0.01f, false, 255}, {0.1f, false, 255}, {0.1f, true, 255},
        {0.05f, true, 127},  {0.06f, true, -1},  {0.2f, false, 255},
    };
    for (const auto& step : steps)
    {
        S().Tick(l, step.m_dt);
        EXPECT_EQ(l.IsHidden(0), step.m_hidden) << l.m_lightnings[0]->m_dutyTimer;
        S().Draw(l);
        if (step.m_fade < 0)
        {
            EXPECT_EQ(S().LockedVertices(), 0u);
            continue;
        }
        ASSERT_GT(S().LockedVertices(), 0u);
        // The byte is the full 255 scaled by the fade and shifted down by 8, so 127 becomes 126.
        // The tolerance of 1 absorbs the rounding of the timer.
        EXPECT_NEAR(S().Vertices()[0].m_color[1], (255 * step.m_fade) >> 8, 1) << l.m_lightnings[0]->m_dutyTimer;
    }
}

TEST_F(EntityLightning, TheArmClockRunsOnlyWithArms)
{
    L& none = S().Make(Vec3(4.0f, 0.0f, 0.0f), [](L& b) { b.m_armSize = 0.0f; });
    L& arms = S().Make(Vec3(4.0f, 0.0f, 0.0f), [](L& b) { b.m_armTimeBetween = Vec2(0.1f, 0.1f); });
    for (int i = 0; i < 10; ++i)
    {
        S().Tick(none, 0.25f);
        S().Tick(arms, 0.25f);
    }
    EXPECT_EQ(none.m_lightnings[0]->m_pendingArms, 0);
    EXPECT_EQ(none.m_lightnings[0]->m_armTimer, 0.0f);
    // The first pass only draws the interval, then every tick holds two.
    EXPECT_EQ(arms.m_lightnings[0]->m_pendingArms, 18);
    // Ticks only count the arms that are due; drawing creates them and clears the count. The 18
    // come from nine ticks of two each: 0.25 holds two intervals of 0.1, and the 0.05 left over is
    // not carried on, or there would be more.
    S().Draw(arms);
    EXPECT_EQ(arms.m_lightnings[0]->m_pendingArms, 0);
    EXPECT_EQ(arms.m_lightnings[0]->m_arms.Count(), 18u);
}

TEST_F(EntityLightning, SegmentEffectsSitOnEveryGapPlusOneNodes)
{
    // The effects sit on inner nodes only, never on the first or the last. With a gap of 2 the
    // stride is 3, so of nodes 1 to 14 the nodes 3, 6, 9 and 12 are used. A negative gap counts as
    // 0.
    const struct
    {
        int m_gap;
        int m_count; // of 16 nodes
    } cases[] = {{0, 14}, {1, 7}, {2, 4}, {4, 2}, {-3, 14}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_gap);
        L& l = S().Make(Vec3(10.0f, 0.0f, 0.0f), [&c](L& b) { b.m_segmentFxGap = c.m_gap; });
        ASSERT_EQ(NodesOf(l), 16u);
        EXPECT_EQ(l.GetSegmentFxCount(0), c.m_count);
        EXPECT_EQ(l.GetSegmentFxCount(1), 0) << "no such bolt";
        std::vector<CEntity*> effects;
        // One effect more than there is room for is added, to see that the last one is turned
        // away.
        for (int m = 0; m < c.m_count + 1; ++m)
        {
            effects.push_back(new CEntity(CEntity::TYPE_DUMMY));
            effects.back()->Attach(S().m_world.Get());
            l.AddSegmentFx(0, effects.back()->GetId());
        }
        EXPECT_EQ(int(l.m_lightnings[0]->m_segmentFx.Count()), c.m_count) << "none past the count";
        S().Tick(l, 0.01f);
        const int stride = std::max(c.m_gap, 0) + 1;
        // The first effect is a full stride from the start: with a gap of 1 effect 0 sits on node
        // 2 and effect 1 on node 4. The tick is what moves them there.
        for (int m = 0; m < c.m_count; ++m)
            EXPECT_EQ(effects[m]->GetLocalPosition(), l.m_lightnings[0]->m_nodes[(m + 1) * stride].m_position) << m;
    }
}

TEST_F(EntityLightning, PerBoltOperationsOutsideTheBoltsDoNothing)
{
    L& l = S().Make(Vec3(10.0f, 0.0f, 0.0f));
    // With one bolt only index 0 is valid, so these are one below, one past and far past the end.
    // A bolt that does not exist reads as not hidden.
    for (int bolt : {-1, 1, 99})
    {
        l.SetStartFx(bolt, 4);
        l.SetEndFx(bolt, 4);
        l.AddSegmentFx(bolt, 4);
        l.ClearStartFx(bolt);
        l.ClearSegmentFx(bolt);
        EXPECT_FALSE(l.IsHidden(bolt));
    }
    l.SetStartFx(0, 4);
    l.SetEndFx(0, 5);
    EXPECT_EQ(l.m_lightnings[0]->m_startFx, 4);
    l.ClearStartFx(0);
    l.ClearEndFx(0);
    // An effect id of 0 means none, so after clearing both their sum is 0.
    EXPECT_EQ(l.m_lightnings[0]->m_startFx + l.m_lightnings[0]->m_endFx, 0);
}

TEST_F(EntityLightning, TheBoxBeforeAndAfterTheFirstTick)
{
    L& l = S().Make(Vec3(4.0f, 0.0f, 0.0f), [](L& b) { b.SetStartNormal(0.0f, 0.0f, 2.0f); });
    // Before the first tick the box is a fixed cube reaching 1 to each side, whatever the bolt's
    // ends are.
    EXPECT_EQ(l.GetBoundingBox(), Box(Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f)));
    l.SetLocalPosition(Vec3(0.0f, 5.0f, 0.0f));
    GTransformManager->UpdateResursive(l.m_transformId);
    // The tick is what replaces the cube by the real extent: x runs from 0 to 4 and grows by 2,
    // the length of the start normal, to -2 and 6. In y the entity's own 5 is added, so 5 - 2 = 3.
    S().Tick(l, 0.01f);
    const Box box = l.GetBoundingBox();
    EXPECT_FLOAT_EQ(box.min.x, -2.0f) << "grown by the longer normal";
    EXPECT_FLOAT_EQ(box.max.x, 6.0f);
    EXPECT_FLOAT_EQ(box.min.y, 3.0f) << "in world space";
}

TEST_F(EntityLightning, TheEndFollowsAnEntityUntilSetAgain)
{
    L& l = S().Make(Vec3(4.0f, 0.0f, 0.0f));
    auto* target = new CEntity(CEntity::TYPE_DUMMY);
    target->Attach(S().m_world.Get());
    const struct
    {
        Vec3 m_at;
        Vec3 m_end;
    } moves[] = {{Vec3(0.0f, 3.0f, 0.0f), Vec3(0.0f, 3.0f, 0.0f)}, {Vec3(2.0f, 2.0f, 1.0f), Vec3(2.0f, 2.0f, 1.0f)}};
    l.m_endPositionEntityId = target->GetId();
    // Here -1 means the entity as a whole, whose centre of mass is followed; any other value names
    // one of its bodies.
    l.m_endPositionBone = -1;
    for (const auto& move : moves)
    {
        target->SetLocalPosition(move.m_at);
        GTransformManager->UpdateResursive(target->m_transformId);
        S().Tick(l, 0.01f);
        EXPECT_EQ(l.m_endPosition, target->GetCenterOfMass());
        // The move has to reach the built nodes too, not just m_endPosition. The rest point is
        // compared because it is the node's place on the path.
        EXPECT_EQ(l.m_lightnings[0]->m_nodes[NodesOf(l) - 1].m_restPoint, move.m_end) << "the bolt moved along";
    }
    // A body of an entity that is not a skinned mesh leaves the end.
    l.m_endPositionBone = 2;
    target->SetLocalPosition(Vec3(5.0f, 5.0f, 5.0f));
    GTransformManager->UpdateResursive(target->m_transformId);
    S().Tick(l, 0.01f);
    // The end stays where the last successful tick put it, although the target has moved on to (5,
    // 5, 5).
    EXPECT_EQ(l.m_endPosition, moves[1].m_end);

    // Setting the end by hand also lets go of the entity; otherwise the next tick would overwrite
    // the new position.
    l.SetEndPosition(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(l.m_endPositionEntityId, -1);
    S().Tick(l, 0.01f);
    EXPECT_EQ(l.m_endPosition, Vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(EntityLightning, VisibilityEventsStartAtTheFirstTickAndStopAtOnce)
{
    CRenderScene& scene = *S().m_world->GetRenderScene();
    // The bit set may be shorter than the entity's id, so its size is checked before the bit is
    // read.
    const auto registered = [&scene](const L& l)
    { return scene.m_eventEntities.GetBitCount() > uint32_t(l.GetId()) && scene.m_eventEntities.GetIndex(l.GetId()); };
    L& early = S().Make(Vec3(4.0f, 0.0f, 0.0f));
    early.SetVisibilityEvents(true);
    EXPECT_FALSE(registered(early)) << "not before the first tick";
    S().Tick(early, 0.01f);
    EXPECT_TRUE(registered(early));
    early.SetVisibilityEvents(false);
    EXPECT_FALSE(registered(early)) << "off at once";

    L& late = S().Make(Vec3(4.0f, 0.0f, 0.0f));
    S().Tick(late, 0.01f);
    late.SetVisibilityEvents(true);
    S().Tick(late, 0.01f);
    EXPECT_TRUE(late.m_visibilityEvents);
    EXPECT_FALSE(registered(late)) << "after the first tick the flag is only stored";
}

TEST_F(EntityLightning, TheTemplatesBandsShareTheTextureAndUnusedOnesKeepTheirPlace)
{
    CSquirrelAllocator* allocator = OpenScriptHostWithRootTable();
    {
        // This scope ends the lightning and the script values before the script host is closed
        // below; they must not outlive it. The texture's height is shared by weight among the
        // bands in use: 1 for the background and 2 each for beam and arms, so all three give 0.2,
        // 0.4 and 0.4. The order of the cases matters, as a band left out shows the numbers of an
        // earlier case: the 0.2 for the background in the second comes from the first.
        const struct
        {
            const char* m_template;
            float m_offset[3];
            float m_height[3];
        } cases[] = {
            {"{ BackgroundTexture = true, BeamTexture = true, ArmsTexture = true }",
             {0.0f, 0.2f, 0.6f},
             {0.2f, 0.4f, 0.4f}},
            {"{ BeamTexture = true, ArmsTexture = true }", {0.0f, 0.0f, 0.5f}, {0.2f, 0.5f, 0.5f}},
            {"{ BeamTexture = true }", {0.0f, 0.0f, 0.5f}, {0.2f, 1.0f, 0.5f}},
            {"{ BackgroundTexture = true, ArmsTexture = true }",
             {0.0f, 0.0f, 1.0f / 3.0f},
             {1.0f / 3.0f, 1.0f, 2.0f / 3.0f}},
        };
        L l; // one lightning through every template in turn
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.m_template);
            l.SetTemplate(ScriptValue(c.m_template));
            for (int band = 0; band < 3; ++band)
            {
                EXPECT_NEAR(l.m_bandOffset[band], c.m_offset[band], 1e-6f) << band;
                EXPECT_NEAR(l.m_bandHeight[band], c.m_height[band], 1e-6f) << band;
            }
        }
        // Missing keys read as 0 or false; pairs take X and Y.
        l.SetTemplate(ScriptValue("{ texture = \"fx/bolt\", segmentLength = 0.5, lightningsNumber = 2 }"));
        // The other keys are missing, so the arm size and the visible times must read as zero, not
        // as the values left by the templates before.
        EXPECT_EQ(l.m_lightningsNumber, 2);
        EXPECT_FLOAT_EQ(l.m_segmentLength, 0.5f);
        EXPECT_EQ(l.m_armSize, 0.0f);
        EXPECT_EQ(l.m_visibleTime, Vec2(0.0f, 0.0f));
        EXPECT_NE(l.m_texture, nullptr) << "by its file-name part";
    }
    CloseScriptHostWithRootTable(allocator);
}

TEST(EffectMaths, RandomDirectionsStayInTheirConesAndPerpendiculars)
{
    // A fixed seed makes every run draw the same directions, so the range checks below cannot fail
    // by chance.
    ParticleRandom::Seed(5);
    const Vec3 axes[] = {Vec3(0.0f, 0.0f, 1.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.6f, 0.8f, 0.0f),
                         Vec3(-0.48f, 0.6f, 0.64f)};
    for (const Vec3& axis : axes)
    {
        float least = 10.0f, most = -1.0f;
        for (int i = 0; i < 400; ++i)
        {
            const Vec3 d = GetRandFromCone(axis, 0.3f, 0.9f);
            EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
            // Rounding can push the dot product of two unit vectors just past 1, where the arc
            // cosine is not a number; the clamp prevents that.
            const float angle = std::acos(std::clamp(Dot(d, axis), -1.0f, 1.0f));
            least = std::min(least, angle);
            most = std::max(most, angle);
            const Vec3 o = GetRandOrto(axis);
            EXPECT_NEAR(Dot(o, axis), 0.0f, 1e-5f);
            EXPECT_NEAR(o.Length(), 1.0f, 1e-5f);
        }
        EXPECT_GE(least, 0.3f - 1e-4f);
        EXPECT_LE(most, 0.9f + 1e-4f);
        // Staying within the limits is not enough, since a function that returned one fixed angle
        // would pass that too. The extremes of the 400 draws must also come near both ends.
        EXPECT_LT(least, 0.35f) << "the whole range is drawn";
        EXPECT_GT(most, 0.85f);
    }
    // Equal limits leave a single possible angle, so one draw is enough. The axis has length 2 and
    // lies on z, which makes d.z the cosine of the angle.
    const Vec3 d = L::GetRandFromCone(0.0f, 0.0f, 2.0f, 0.5f, 0.5f);
    EXPECT_NEAR(std::acos(d.z), 0.5f, 1e-4f) << "the class's own takes an axis of any length";
}

TEST(EffectMaths, OrientationsAndPerpendicularsOfANormal)
{
    // None but the first and third has unit length, and the second points straight against z,
    // where the turn from z has no unique axis.
    const Vec3 normals[] = {Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, -3.0f), Vec3(1.0f, 0.0f, 0.0f),
                            Vec3(0.0f, 2.0f, 0.0f), Vec3(1.0f, 2.0f, -2.0f)};
    for (const Vec3& n : normals)
    {
        SCOPED_TRACE(testing::Message() << n.x << " " << n.y << " " << n.z);
        const Vec3 z = QuaternionFromNormal(n).Rotate(Vec3(0.0f, 0.0f, 1.0f));
        const Vec3 unit = n.Normalized();
        EXPECT_NEAR(z.x, unit.x, 1e-5f);
        EXPECT_NEAR(z.y, unit.y, 1e-5f);
        EXPECT_NEAR(z.z, unit.z, 1e-5f);

        Vec3 a, b;
        // The last argument is the length of both results, whatever the length of the normal.
        GetOrto(n, a, b, 2.0f);
        EXPECT_NEAR(a.Length(), 2.0f, 1e-5f);
        EXPECT_NEAR(b.Length(), 2.0f, 1e-5f);
        EXPECT_NEAR(Dot(a, n), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(b, n), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(a, b), 0.0f, 1e-5f);
    }
    Vec3 a, b(7.0f, 7.0f, 7.0f);
    GetOrto(Vec3(3.0f, 0.0f, 0.0f), a, b, 1.0f);
    EXPECT_EQ(a, Vec3(0.0f, 1.0f, 0.0f)) << "along x";
    // The zero vector is no direction, so a gets a fixed one and b is not written: the (0, 0, 1)
    // it shows is left from the call before.
    GetOrto(Vec3(0.0f, 0.0f, 0.0f), a, b, 1.0f);
    EXPECT_EQ(a, Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(b, Vec3(0.0f, 0.0f, 1.0f)) << "the zero direction leaves b";
}

// --- Drawing ---

TEST_F(EntityLightning, TheSharedStreamsQuadIndices)
{
    const uint16_t* indices = L::QuadIndices();
    // A quad's vertices come in pairs across the strip, so its triangles are 0, 1, 3 and 0, 3, 2.
    // The first, second, a middle and the last quad are checked.
    for (unsigned q : {0u, 1u, 700u, L::StreamQuads - 1})
    {
        const uint16_t v = uint16_t(4 * q);
        const std::vector<uint16_t> quad(indices + 6 * q, indices + 6 * q + 6);
        EXPECT_EQ(quad,
                  (std::vector<uint16_t>{v, uint16_t(v + 1), uint16_t(v + 3), v, uint16_t(v + 3), uint16_t(v + 2)}))
            << q;
    }
    EXPECT_EQ(S().Stream().m_format, unsigned(VF_LIGHTNING));
}

// One bolt along x of n nodes in a line, drawn once.
L& StraightBolt(CLightningScene& scene, unsigned nodes, bool renderBlended)
{
    // This undoes the factor of 1.5 for straight paths: 4 nodes need a length of 3, so the ends
    // are 3 / 1.5 = 2 apart.
    L& l = scene.Make(Vec3(float(nodes - 1) / 1.5f, 0.0f, 0.0f),
                      [renderBlended](L& b)
                      {
                          b.SetTexture("bolt");
                          b.m_renderBlended = renderBlended;
                          // Without movement the nodes stay in a line, so the number of points
                          // drawn depends on the node count alone.
                          b.m_segmentMaxMoveDist = 0.0f;
                          b.m_armTimeBetween = Vec2(0.05f, 0.05f);
                      });
    // The first tick only starts the arm clock. The second, 0.12 s long, then holds two intervals
    // of 0.05.
    scene.Tick(l, 0.01f);
    scene.Tick(l, 0.12f); // two arms, the background's jitter running
    return l;
}

TEST_F(EntityLightning, RenderBlendedMovesOnlyTheBackgroundIntoASecondRun)
{
    for (bool blended : {false, true})
    {
        SCOPED_TRACE(blended);
        L& l = StraightBolt(S(), 4, blended);
        S().Draw(l); // spawns the arms and starts the background's jitter
        // The second draw then finds the background's jitter timer run out. That second draw is
        // the one whose vertices are checked.
        l.m_lightnings[0]->m_segments[0].m_jitterTimer = 0.0f;
        S().Draw(l);
        // Each of the 3 segments gives 10 points and the last node closes the strip, so 31 points
        // make 30 quads. Beam and background each take that many, and every arm takes one more.
        const unsigned points = 3 * 10 + 1;
        const unsigned strip = points - 1;
        const unsigned arms = l.m_lightnings[0]->m_arms.Count();
        ASSERT_GT(arms, 0u);
        ASSERT_EQ(S().LockedVertices(), 4 * (2 * strip + arms));
        const auto& fragments = S().Fragments().m_fragments;
        ASSERT_EQ(fragments.Count(), blended ? 2u : 1u);
        EXPECT_EQ(fragments[0].m_blendState, uint8_t(BS_ADD_RGB));
        EXPECT_EQ(fragments[0].m_sortGroup, 27u);
        EXPECT_EQ(fragments[0].m_depthStencilState, uint8_t(DSS_34));
        EXPECT_EQ(fragments[0].m_rasterizerState, uint8_t(RS_SOLID_CULL_NONE));
        EXPECT_EQ(fragments[0].m_geometry, L::m_geometryStreamId);
        const LightningVertex* v = S().Vertices();
        // Background quads are told by their colour bytes (255, 255, Z).
        const auto isBackground = [v](unsigned quad)
        { return v[4 * quad].m_color[0] == 255 && v[4 * quad].m_color[1] == 255; };
        if (!blended)
        {
            EXPECT_EQ(fragments[0].m_count, 6 * (2 * strip + arms));
            EXPECT_FALSE(isBackground(0));
            EXPECT_TRUE(isBackground(1)) << "beam and background alternate";
            continue;
        }
        // When blended, the beam and the arms come first in the additive run, and the background
        // follows with alpha blending. Both runs lie in one lock, so the second starts right after
        // the first run's vertices, 4 to a quad.
        const unsigned firstRun = strip + arms;
        EXPECT_EQ(fragments[0].m_count, 6 * firstRun);
        EXPECT_EQ(fragments[1].m_blendState, uint8_t(BS_ALPHA_RGB));
        EXPECT_EQ(fragments[1].m_baseVertex, fragments[0].m_baseVertex + 4 * firstRun);
        EXPECT_EQ(fragments[1].m_count, 6 * strip);
        for (unsigned q = 0; q < strip; ++q)
            EXPECT_TRUE(isBackground(firstRun + q)) << q;
        // Quad 1 was background in the single run above; here it has to belong to the beam.
        EXPECT_FALSE(isBackground(1));
    }
}

TEST_F(EntityLightning, TheBeamTilesColourFollowsItsWeight)
{
    L& l = StraightBolt(S(), 3, false);
    l.m_movingTexWidth = 0.0f;
    l.m_armSize = 0.0f;
    L::CSegment& s = l.m_lightnings[0]->m_segments[0];
    // The weight is full until the show time of 1, then falls to 0 at the limit of 2: at 1.5 it is
    // a half and the second and third bytes are 127, at 1.99 it is 0.01 and they are 2. The first
    // byte goes the other way and rises as the tile fades.
    const struct
    {
        float m_timer;
        uint8_t m_bytes[3];
    } cases[] = {
        {0.0f, {0, 254, 254}},   {0.5f, {0, 254, 254}}, {1.0f, {0, 254, 254}},
        {1.5f, {126, 127, 127}}, {1.99f, {251, 2, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_timer);
        // Shown for 1 s, blended over the next; the draw keeps the record.
        s.m_tileTimer = c.m_timer;
        s.m_showTime = 1.0f;
        s.m_tileLimit = 2.0f;
        S().Draw(l);
        ASSERT_GT(S().LockedVertices(), 0u);
        const LightningVertex& v = S().Vertices()[0];
        EXPECT_EQ(std::vector<int>(v.m_color, v.m_color + 4),
                  (std::vector<int>{c.m_bytes[0], c.m_bytes[1], c.m_bytes[2], 0}));
    }
}

TEST_F(EntityLightning, TooManyPointsDrawTheFirstOnesAndAFullStreamNone)
{
    L& l = StraightBolt(S(), 200, false); // 1,991 points
    // With background and arms gone just the beam's strip is left, so the vertex count below
    // measures the limit on points alone.
    l.m_movingTexWidth = 0.0f;
    l.m_armSize = 0.0f;
    S().Draw(l);
    EXPECT_EQ(CountLines("CLightning::Render too much points, skipping!\n"), 1);
    // The strip is cut short, not dropped: the first MaxStripPoints points are drawn, with one
    // quad between each two neighbours.
    EXPECT_EQ(S().LockedVertices(), 4u * (L::MaxStripPoints - 1));
    S().Draw(l);
    EXPECT_EQ(CountLines("CLightning::Render too much points, skipping!\n"), 2) << "once a draw";

    // A stream without room for the bolt draws none of it.
    S().Stream().m_backData->Clear();
    unsigned first = 0;
    // All but 8 vertices are taken, far fewer than the 4092 the capped strip needs.
    ASSERT_NE(S().Stream().TryLockBuf(L::StreamVertices - 8, &first), nullptr);
    S().Stream().UnlockBuf(0);
    // The list still holds the fragment of the draw before, so it is emptied for the count of 0 to
    // speak about this gather alone.
    GRender.GetCurrentRenderList().Reset();
    l.GatherRenderListPerChunk(0, 1, Box::Empty());
    EXPECT_EQ(CountLines("Lightning vertex buffer too small! (wanted to lock 4092 verts)\n"), 1);
    EXPECT_EQ(S().Fragments().m_fragments.Count(), 0u);
}

// Every lightning shader holds the softness parameter at offset 0.
const CShaderReflection* SoftShader(unsigned short)
{
    // A pointer to the layout is handed out, so it has to outlive the call; being static it is
    // also built just once.
    static const CShaderReflection layout = []
    {
        CShaderReflection r;
        r.m_constantBufferSize = 16;
        r.m_constants.PushBack({SP_SoftnessDistanceParam, 0});
        return r;
    }();
    return &layout;
}

TEST_F(EntityLightning, SoftBoltsSetTheirInverseSquareSoftness)
{
    // The shader parameter's number is pinned, so that inserting another one before it in the list
    // is noticed here.
    EXPECT_EQ(int(SP_SoftnessDistanceParam), 60);
    L& l = StraightBolt(S(), 3, false);
    for (float softness : {0.0f, 0.5f})
    {
        l.m_softnessStartDistance = softness;
        // The lookup is a static hook shared by every fragment list, so it is set for the one draw
        // and taken away right after.
        CFragmentListMT::SetShaderLookup(&SoftShader);
        S().Draw(l);
        CFragmentListMT::SetShaderLookup(nullptr);
        const auto& list = S().Fragments();
        ASSERT_EQ(list.m_fragments.Count(), 1u);
        if (softness == 0.0f)
        {
            EXPECT_EQ(list.m_fragments[0].m_constBlock, 0u) << "no block";
            continue;
        }
        float value = 0.0f;
        // m_constBlock is an offset into the list's constant memory, and the parameter sits at the
        // start of the block. The bytes are copied out rather than read through a cast pointer.
        // The value is 1 / (0.5 x 0.5) = 4.
        std::memcpy(&value, list.m_constMemory + list.m_fragments[0].m_constBlock, sizeof(value));
        EXPECT_FLOAT_EQ(value, 4.0f);
    }
}

TEST_F(EntityLightning, DrawingNeedsItsTextureTheMainPassAndTheSwitch)
{
    L& l = StraightBolt(S(), 3, false);
    // The first case meets every condition and draws; each of the others takes away exactly one,
    // so a condition that is no longer checked shows up by itself.
    const struct
    {
        bool m_texture;
        unsigned short m_pass;
        bool m_enabled;
        bool m_active;
        bool m_draws;
    } cases[] = {{true, 1, true, true, true},
                 {false, 1, true, true, false},
                 {true, 2, true, true, false},
                 {true, 1, false, true, false},
                 {true, 1, true, false, false}};
    // The loop sets the member to null in one case, so the pointer is kept here for the others and
    // put back at the end, as is the global switch.
    CTextureRes* texture = l.m_texture;
    for (const auto& c : cases)
    {
        l.m_texture = c.m_texture ? texture : nullptr;
        l.m_active = c.m_active;
        VEnableLightnings.ForceSet(c.m_enabled ? 1 : 0);
        GRender.GetCurrentRenderList().Reset();
        l.GatherRenderListPerChunk(0, c.m_pass, Box::Empty());
        EXPECT_EQ(S().Fragments().m_fragments.Count() != 0, c.m_draws)
            << c.m_texture << c.m_pass << c.m_enabled << c.m_active;
    }
    l.m_texture = texture;
    VEnableLightnings.ForceSet(1);
}

// --- Events, through the script host's AgentEvent ---

class LightningEvents : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        ASSERT_TRUE(RunScript("::events <- []; function AgentEvent(agent, event, bolt, hidden, extra) {"
                              " ::events.append(agent + \" \" + event + \" \" + bolt + \" \" + hidden + \" \" + extra);"
                              " }"));
        // The scene comes up after the script host and goes down before it, so that no lightning
        // can send an event to a host that is closed.
        m_scene = std::make_unique<CLightningScene>();
    }
    void TearDown() override
    {
        m_scene.reset();
        ScriptHostTest::TearDown();
    }
    std::unique_ptr<CLightningScene> m_scene;
};

TEST_F(LightningEvents, EachChangeOfTheHiddenFlagReachesTheAgent)
{
    L& l = m_scene->Make(Vec3(4.0f, 0.0f, 0.0f),
                         [](L& b)
                         {
                             b.m_lightningsNumber = 2;
                             b.m_visibleTime = Vec2(0.2f, 0.2f);
                             b.m_hiddenTime = Vec2(0.1f, 0.1f);
                             b.SetAgent(4);
                             b.m_extraId = 9;
                         });
    // The bolts hide on the third tick, once their 0.2 s of showing are over. Each bolt reports
    // its own change and nothing is sent while the flag stays the same, which leaves two texts
    // after three ticks.
    for (int i = 0; i < 3; ++i)
        m_scene->Tick(l, 0.1f);
    EXPECT_EQ(ScriptTexts("events"), (std::vector<std::string>{"4 17 0 true 9", "4 17 1 true 9"}));
    m_scene->Tick(l, 0.1f);
    // The hidden time of 0.1 s ends on this tick, and both bolts report again with false.
    EXPECT_EQ(ScriptTexts("events").size(), 4u);
    EXPECT_EQ(ScriptTexts("events")[3], "4 17 1 false 9");

    // Without an agent nothing is kept.
    l.SetAgent(-1);
    // These 0.6 s hold two full cycles of 0.3 s, so the flag does change meanwhile; the count may
    // stay at 4 only because there is no agent to tell.
    for (int i = 0; i < 6; ++i)
        m_scene->Tick(l, 0.1f);
    EXPECT_EQ(ScriptTexts("events").size(), 4u);
    EXPECT_EQ(CallFailures(), 0);
}
} // namespace

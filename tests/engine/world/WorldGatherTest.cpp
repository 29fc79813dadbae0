// The world's render gathering: the frame header (with the mirror view's
// visible count), the two gather paths of r_vis, the visible fog volumes, and the environment-map, forward-light and
// particle-light queries over lights and maps registered in the world's
// render scene.
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/world/EntityMesh.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/world/EntityLightTestSupport.h"
#include "tests/engine/world/EnvMapTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Textures the queries hand back without reading them.
alignas(16) char TextureStorage[4][16];
// Index 0 plays the black cube in this fixture; the maps use 1 to 3, so a returned pointer tells
// which map won.
CTextureRes* FakeTexture(int i) { return reinterpret_cast<CTextureRes*>(TextureStorage[i]); }

Box BoxAround(const Vec3& centre, float half)
{
    return Box(centre - Vec3(half, half, half), centre + Vec3(half, half, half));
}

// Holds one world with the lights and maps placed in it. Lights and maps are kept on the heap, so
// references handed out by the helpers survive the vectors' growth.
class WorldGather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entry 12 is the texture GatherEnvMap falls back to. It belongs to the global resource
        // system, so the old pointer is kept here and put back in TearDown.
        m_savedBlackCube = GResourceSystem.m_systemTextures[12];
        GResourceSystem.m_systemTextures[12] = FakeTexture(0);
        // The ambient-cube switch shows up in the forward-light flags and lives in a global render
        // list, so a value left by another test would change the expected flags.
        GRender.GetCurrentRenderList().m_sceneParams.m_ambientCubeEnabled = 0;
    }
    void TearDown() override
    {
        GResourceSystem.m_systemTextures[12] = m_savedBlackCube;
        // The tests below change r_vis, and a failed assertion can leave a test early, so it is
        // put back here and not at the end of a test body.
        VVis.Set(2);
    }

    // A point light (type 0) or tube (2) at p, in the light grid.
    CEntityLight& AddLight(const Vec3& p, float range, float intensity, uint32_t type = 0)
    {
        auto light = std::make_unique<CEntityLight>();
        light->SetLightType(type);
        light->SetRange(range, 0.0f);
        light->SetIntensity(intensity);
        PlaceLight(*light, p);
        m_lights.push_back(std::move(light));
        return *m_lights.back();
    }

    // A map at p, with a clip box (world space) when clip is set.
    CEntityEnvMap& AddEnvMap(const Vec3& p, bool clip, const Box& clipBox, int texture,
                             EAlwaysVisibleLevel level = EAVL_None)
    {
        // The clip box counts only when clip is set; otherwise a null pointer goes on and the
        // clipBox argument, Box::Empty() in the callers, is ignored.
        m_maps.push_back(PlaceTestEnvMap(*m_world, p, FakeTexture(texture), clip ? &clipBox : nullptr, level));
        return *m_maps.back();
    }

    // Declared before the lights and maps so that it is destroyed after them, as members go in
    // reverse order.
    CTestWorld m_world;
    std::vector<std::unique_ptr<CEntityLight>> m_lights;
    std::vector<std::unique_ptr<CTestEnvMap>> m_maps;
    CTextureRes* m_savedBlackCube = nullptr;
};

TEST_F(WorldGather, EnvMapIsBlackCubeWithoutMapsAndTheHighestPriorityOtherwise)
{
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), FakeTexture(0)) << "no map touches: black_cube";

    // Clip boxes holding the box, centred 9 and 5 away (their own maps at 0).
    const Box wide = BoxAround(Vec3(9.0f, 0.0f, 0.0f), 40.0f);
    const Box nearer = BoxAround(Vec3(5.0f, 0.0f, 0.0f), 40.0f);
    const Box elsewhere = BoxAround(Vec3(30.0f, 30.0f, 30.0f), 2.0f);
    AddEnvMap(Vec3(2.0f, 0.0f, 0.0f), false, Box::Empty(), 1); // no clip box, nearest
    AddEnvMap(Vec3(0.0f, 0.0f, 0.0f), true, wide, 2);
    // The map without a clip box is 2 away and the clip box's centre is 9 away, yet the clip box
    // decides.
    EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), FakeTexture(2)) << "a clip box wins over distance";
    AddEnvMap(Vec3(0.0f, 0.0f, 0.0f), true, nearer, 3);
    EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), FakeTexture(3)) << "of two clip boxes the nearer wins";

    // A clip box the query box misses takes its map out.
    const Box far = BoxAround(Vec3(0.0f, 0.0f, 20.0f), 1.0f);
    // The far box spans z from 19 to 21, still inside both clip boxes, which reach 40 each way.
    // The centre at x = 5 is about 20.6 away and the one at x = 9 about 21.9, so the same map
    // wins.
    EXPECT_EQ(m_world->GatherEnvMap(2, far, EAVL_None), FakeTexture(3));
    // Entries 2 and 1 are the two maps with clip boxes. Both boxes move to 28..32 on each axis,
    // clear of the query box at -1..1, which leaves the map without a clip box.
    SetTestClipBox(*m_maps[2], elsewhere);
    SetTestClipBox(*m_maps[1], elsewhere);
    EXPECT_EQ(m_world->GatherEnvMap(2, box, EAVL_None), FakeTexture(1));
}

TEST_F(WorldGather, MenuObjectsWeighTheMenuMapsWhereverTheyAre)
{
    // The map is 500 units from the box, so distance alone would rule it out; the menu level on
    // both the map and the query is what brings them together.
    AddEnvMap(Vec3(500.0f, 0.0f, 0.0f), false, Box::Empty(), 2, EAVL_Menu);
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_Menu), FakeTexture(2));
    EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), FakeTexture(0)) << "the game view does not see it";
}

TEST_F(WorldGather, ForwardLightsFillFourSlotsByPriorityAndSetTheFlags)
{
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.5f);
    Vec4 params[15];
    // Starts at a value the query must overwrite, so the 0 expected below cannot come from the
    // initialiser.
    unsigned flags = 99;
    m_world->GatherForwardLights(1, flags, params, box, EAVL_None);
    EXPECT_EQ(flags, 0u);
    for (const Vec4& v : params)
        EXPECT_EQ(v, Vec4(0.0f, 0.0f, 0.0f, 0.0f));

    // Six reaching lights of rising intensity (same box), one out of reach
    // and a tube, which reaches every box.
    for (int i = 0; i < 6; ++i)
        AddLight(Vec3(static_cast<float>(i), 1.0f, 0.0f), 10.0f, 1.0f + static_cast<float>(i));
    // The strongest light of the set, but 100 away with a range of 10: if reach were not checked
    // it would take slot 0.
    AddLight(Vec3(100.0f, 0.0f, 0.0f), 10.0f, 50.0f);
    // The tube does reach the box, but at intensity 0.5 it ranks behind the four lights that fill
    // the slots.
    AddLight(Vec3(-1.0f, 0.0f, 0.0f), 1.0f, 0.5f, 2);
    GRender.GetCurrentRenderList().m_sceneParams.m_ambientCubeEnabled = 1;
    m_world->GatherForwardLights(1, flags, params, box, EAVL_None);
    EXPECT_EQ(flags, 3u);
    // Slots hold intensities 6, 5, 4, 3: colour in vector slot, x in 4.
    for (unsigned slot = 0; slot < 4; ++slot)
    {
        SCOPED_TRACE(slot);
        // Vectors 0 to 3 belong to one slot each, while from vector 4 on each component belongs to
        // a slot. Slot 0 holds the light added with i = 5: intensity 6, x = 5, y = 1.
        EXPECT_FLOAT_EQ(params[slot].x, 6.0f - static_cast<float>(slot));
        EXPECT_FLOAT_EQ(params[4][static_cast<int>(slot)], 5.0f - static_cast<float>(slot));
        EXPECT_FLOAT_EQ(params[5][static_cast<int>(slot)], 1.0f);
        // The term is -1 / range, so a range of 10 gives -0.1.
        EXPECT_FLOAT_EQ(params[11][static_cast<int>(slot)], -1.0f / 10.0f) << "t0";
        EXPECT_FLOAT_EQ(params[12][static_cast<int>(slot)], 1.0f) << "t2";
        EXPECT_FLOAT_EQ(params[14][static_cast<int>(slot)], 1.0f) << "t3 of a point light";
    }
}

TEST_F(WorldGather, ParticleLightingAddsLightsAndMultipliesNegativeOnes)
{
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.1f);
    Vec4 add, mul;
    m_world->GatherParticleLighting(1, box, EAVL_None, add, mul);
    // With no lights the answers are the neutral values, zero for the sum and one for the product,
    // so applying them changes nothing.
    EXPECT_EQ(add, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mul, Vec4(1.0f, 1.0f, 1.0f, 1.0f));

    // At distance 2 of range 8: f = 0.75.
    AddLight(Vec3(2.0f, 0.0f, 0.0f), 8.0f, 2.0f);
    // At distance 4 of range 8 the falloff is 1 - 4/8 = 0.5.
    CEntityLight& dark = AddLight(Vec3(0.0f, 4.0f, 0.0f), 8.0f, -0.5f);
    dark.SetNegativeLightMode(1);
    // The nearest and strongest light: counted, it would add 0.875 x 9 = 7.875 to the sum. Its
    // particle switch must keep it out.
    CEntityLight& unaffecting = AddLight(Vec3(0.0f, 0.0f, 1.0f), 8.0f, 9.0f);
    unaffecting.SetAffectsParticles(false);
    m_world->GatherParticleLighting(1, box, EAVL_None, add, mul);
    // The falloff is 1 - 2/8, measured to the box's centre; measured to its near face at 0.1 it
    // would be 1 - 1.9/8 and miss the tolerance.
    EXPECT_NEAR(add.x, 0.75f * 2.0f, 1e-5f);
    EXPECT_NEAR(add.w, 0.0f, 1e-6f);
    // The dark light at f = 0.5: max(0.5 x -0.5 + 1, 0) = 0.75 per colour.
    EXPECT_NEAR(mul.x, 0.75f, 1e-5f);
    EXPECT_NEAR(mul.w, 1.0f, 1e-6f);
}

// Records the main-thread and job gathers it gets.
class CRecordingEntity : public CEntity
{
public:
    CRecordingEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    // Two chunks with indices 10 and 11, so one gather of the entity gives two calls on each path
    // and the order of the chunks can be checked.
    unsigned GetChunkCount() const override { return 2; }
    unsigned short GetChunkIndex(unsigned chunk) const override { return static_cast<unsigned short>(10 + chunk); }
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short flags, const Box&) const override
    {
        m_calls.push_back({chunk, flags});
    }
    void GatherRenderListPerChunkMT(CFragmentListMT&, unsigned short chunk, unsigned short flags,
                                    const Box&) const override
    {
        m_callsMT.push_back({chunk, flags});
    }
    // Mutable because the gather overrides are const. The two paths are recorded apart so that
    // each can be counted by itself.
    mutable std::vector<std::pair<unsigned, unsigned>> m_calls, m_callsMT;
};

TEST_F(WorldGather, FrameHeaderAndTheGatherPathOfRVis)
{
    CEntityCamera camera;
    camera.Attach(m_world.Get());
    m_world->m_camera = &camera;
    camera.TransformUpdateCamera();
    CRecordingEntity entity;
    entity.Attach(m_world.Get());
    // Hidden on purpose: with r_vis below 2 the gather must reach it all the same.
    entity.SetVisible(false);
    m_world->m_cascadeRadii[1] = 12.5f;
    m_world->m_cascadeMatrices[2] = Matrix::Translation(Vec3(1.0f, 2.0f, 3.0f));
    m_world->m_mirrorMode = 1;
    m_world->m_mirrorBlend = 0.5f;
    m_world->m_mirrorPlane = Vec4(0.0f, 1.0f, 0.0f, -2.0f);
    CEntityMesh::s_outlineAlpha[1] = 0.25f;
    CEntity fog(CEntity::TYPE_FOG_VOLUME);
    fog.Attach(m_world.Get());

    // Mode 2 is the menu frame: there the mirror mode is expected as 0 although the world's is 1,
    // and the attached fog volume is not counted. The last column is one gather per chunk; at
    // r_vis 2 it is 0, since the entity was attached but not added to the render scene.
    struct SCase
    {
        int vis, mode;
        uint8_t menuFrame;
        uint32_t mirrorMode, fogVolumes, mainThreadGathers;
    } cases[] = {{1, 0, 0, 1, 1, 2}, {2, 0, 0, 1, 1, 0}, {2, 2, 1, 0, 0, 0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "r_vis " << c.vis << " mode " << c.mode);
        VVis.Set(c.vis);
        entity.m_calls.clear();
        entity.m_callsMT.clear();
        CRenderList& list = GRender.GetCurrentRenderList();
        // Neither value is one a frame should end with, so a header field that is not written
        // shows up instead of passing on what the previous case left.
        list.m_nearZ = -1.0f;
        list.m_mirrorMode = 7;
        m_world->RunGatherRenderListJobs(c.mode, true);
        // The list and the recorded calls are read after this wait, when the gathers started by
        // the call above have ended.
        m_world->WaitForGatherRenderListJobs(c.mode, false);
        EXPECT_EQ(list.m_menuFrame, c.menuFrame);
        EXPECT_EQ(list.m_cascadeRadii[1], 12.5f);
        EXPECT_EQ(list.m_cascadeMatrices[2], m_world->m_cascadeMatrices[2]);
        EXPECT_EQ(list.m_mirrorMode, c.mirrorMode);
        EXPECT_EQ(list.m_outlineAlpha[1], 0.25f);
        EXPECT_EQ(m_world->m_visibleFogVolumes.Count(), c.fogVolumes);
        EXPECT_EQ(list.m_nearZ, camera.GetNear()) << "the camera's view reaches the frame";
        // Below r_vis 2 every attached entity's chunks, hidden or not, with flags 7.
        ASSERT_EQ(entity.m_calls.size(), c.mainThreadGathers);
        ASSERT_EQ(entity.m_callsMT.size(), c.mainThreadGathers);
        for (uint32_t i = 0; i < c.mainThreadGathers; ++i)
        {
            EXPECT_EQ(entity.m_calls[i], (std::pair<unsigned, unsigned>(10 + i, 7)));
            EXPECT_EQ(entity.m_callsMT[i], (std::pair<unsigned, unsigned>(10 + i, 7)));
        }
        // Blend, plane and colour multiplier are checked for game frames; for the menu frame
        // nothing is expected of them.
        if (c.mode != 2)
        {
            EXPECT_EQ(list.m_mirrorBlend, 0.5f);
            EXPECT_EQ(list.m_mirrorPlane, m_world->m_mirrorPlane);
            EXPECT_EQ(list.m_mirrorColorMultiplier, 1.0f);
        }
    }
    // The alpha is static and would carry over into other tests. The camera, fog and entity are
    // locals that die before the fixture's world, so the world must let go of them here.
    CEntityMesh::s_outlineAlpha[1] = 0.0f;
    m_world->m_camera = nullptr;
    fog.Detach(m_world.Get());
    entity.Detach(m_world.Get());
    camera.Detach(m_world.Get());
}

TEST_F(WorldGather, FogVolumesCountUnlessTheSceneDidNotSeeThem)
{
    VVis.Set(2);
    // One volume for each way to be judged: visible by its level, not known to the scene at all,
    // and known to the scene and so dependent on the visible list.
    CEntity alwaysVisible(CEntity::TYPE_FOG_VOLUME), unregistered(CEntity::TYPE_FOG_VOLUME),
        registered(CEntity::TYPE_FOG_VOLUME);
    for (CEntity* fog : {&alwaysVisible, &unregistered, &registered})
        fog->Attach(m_world.Get());
    CRenderScene& scene = m_world->m_renderScene;
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 0.0f), 1.0f);
    alwaysVisible.m_alwaysVisibleLevel = EAVL_Normal;
    alwaysVisible.m_renderSceneId = scene.AddEntity(&alwaysVisible, 0, box, -1.0f, EAVL_Normal);
    registered.m_renderSceneId = scene.AddEntity(&registered, 0, box, -1.0f, EAVL_None);

    // The visible list is edited by hand in place of a real visibility pass, and the wait comes
    // before each update that reads it.
    scene.m_visibleObjects.Clear();
    scene.WaitForVisibilityJobs();
    m_world->UpdateVisibleFogVolumes();
    ASSERT_EQ(m_world->m_visibleFogVolumes.Count(), 2u) << "the unseen registered one is left out";
    for (CEntity* fog : m_world->m_visibleFogVolumes)
        EXPECT_NE(fog, &registered);

    // The list holds scene ids, not entity pointers; adding this one id raises the count from 2 to
    // 3.
    scene.m_visibleObjects.PushBack(registered.m_renderSceneId);
    scene.WaitForVisibilityJobs();
    m_world->UpdateVisibleFogVolumes();
    EXPECT_EQ(m_world->m_visibleFogVolumes.Count(), 3u);
    m_world->ClearVisibleFogVolumes();
    EXPECT_EQ(m_world->m_visibleFogVolumes.Count(), 0u);

    // The ids leave the visible list before their entities leave the scene, and each removal names
    // the level the entity was added with.
    scene.m_visibleObjects.Clear();
    scene.RemoveEntity(alwaysVisible.m_renderSceneId, EAVL_Normal);
    scene.RemoveEntity(registered.m_renderSceneId, EAVL_None);
    for (CEntity* fog : {&alwaysVisible, &unregistered, &registered})
        fog->Detach(m_world.Get());
}
// The frame tells the mirror view whether it has anything to draw: the
// objects the scene found in the mirror's view (every attached entity below
// r_vis 2) while the world's mirror is enabled, none without a mirror, with
// r_draw_mirror off and in menu frames.
TEST_F(WorldGather, MirrorVisibleCountIsWhatTheEnabledMirrorSees)
{
    // TearDown restores r_vis but not this variable, so the test keeps the old value and sets it
    // back at the end.
    const int drawMirror = VDrawMirror.GetInt();
    CRenderScene& scene = m_world->m_renderScene;
    const Box box = BoxAround(Vec3(0.0f, 0.0f, 1.0f), 0.5f);
    CEntity seen(CEntity::TYPE_DUMMY), alsoSeen(CEntity::TYPE_DUMMY);
    for (CEntity* entity : {&seen, &alsoSeen})
    {
        entity->Attach(m_world.Get());
        entity->m_renderSceneId = scene.AddEntity(entity, 0, box, -1.0f, EAVL_None);
    }
    // The mirror is itself an attached entity, which makes the count 3 in the r_vis 1 case: the
    // two objects and the mirror.
    CEntityMirror mirror;
    mirror.Attach(m_world.Get());

    struct SCase
    {
        const char* what;
        bool mirror;
        int drawMirror, vis, mode;
        uint32_t visibleObjects, expected;
    } cases[] = {
        {"no mirror", false, 1, 2, 0, 2, 0},
        {"a mirror seeing two objects", true, 1, 2, 0, 2, 2},
        {"a mirror seeing nothing", true, 1, 2, 0, 0, 0},
        {"r_draw_mirror 0", true, 0, 2, 0, 2, 0},
        {"a menu frame", true, 1, 2, 2, 2, 0},
        {"r_vis 1: the three attached entities", true, 1, 1, 0, 0, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VDrawMirror.Set(c.drawMirror);
        VVis.Set(c.vis);
        // The mirror stays attached in every case and is switched on or off here, so "no mirror"
        // means one that is attached but not the world's.
        mirror.SetGlobal(c.mirror, false);
        scene.m_mirrorVisibleObjects.Clear();
        // Stands in for the scene's mirror visibility pass. In the r_vis 1 case the list stays
        // empty, which shows that the count of 3 does not come from it.
        for (uint32_t i = 0; i < c.visibleObjects; ++i)
            scene.m_mirrorVisibleObjects.PushBack(i == 0 ? seen.m_renderSceneId : alsoSeen.m_renderSceneId);
        CRenderList& list = GRender.GetCurrentRenderList();
        // A value no case expects, so a count that is not written fails.
        list.m_mirrorVisibleCount = 99;
        m_world->RunGatherRenderListJobs(c.mode, true);
        m_world->WaitForGatherRenderListJobs(c.mode, false);
        EXPECT_EQ(list.m_mirrorVisibleCount, c.expected);
        // No fog volume holds the camera.
        EXPECT_EQ(list.m_cameraFogVolume, Vec4::ZERO);
        EXPECT_EQ(list.m_cameraFogVolumeScalar, 0.0f);
        EXPECT_EQ(list.m_fogVolumeFactor, 1.0f);
    }
    scene.m_mirrorVisibleObjects.Clear();
    // Switched off before it is detached, so the world is not left with an enabled mirror that is
    // about to be destroyed.
    mirror.SetGlobal(false, false);
    mirror.Detach(m_world.Get());
    for (CEntity* entity : {&seen, &alsoSeen})
    {
        scene.RemoveEntity(entity->m_renderSceneId, EAVL_None);
        entity->Detach(m_world.Get());
    }
    VDrawMirror.Set(drawMirror);
}
} // namespace

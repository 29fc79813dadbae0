// The Vuriviru entity over in-memory meshes and trees, a test world and its
// camera, the fake render side and a recording host: the mapping from the
// mesh's texture coordinates, damaged meshes, starting and fading, the
// cursor cast from the camera, facing and mirroring, the sort groups, the
// render mesh, the visibility test and the teardown.

#include "engine/vuriviru/entity/EntityVuriviru.h"

#include "core/math/HalfFloat.h"
#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "tests/core/math/MathTestSupport.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/GeometryTestSupport.h"
#include "tests/engine/vuriviru/VuriviruManagerFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

// Drives real entities through a fixture: Make creates and attaches one, CameraAt places the
// camera, Frame advances time, and the tests then read Draws, GetCursor or the entity's own
// members. Control passes from the manager's tick to the entity's post-transform tick, so a change
// to the camera, the facing mode or the cursor reach is checked after the next Frame. The manager,
// the render size and these two CVars are global; SetUp and TearDown must leave them as the next
// test expects. Meshes and tree files live in memory and have to be added before an entity names
// them.
extern CVar VVis;              // "r_vis"
extern CVar VVuriviruPPEnable; // "r_vuriviru_pp_enable"

using MeshWriter::SMeshData;

namespace
{
// What GetCursor gives while the view ray finds no point within reach. The tests compare it
// exactly, so both coordinates must be FLT_MAX.
const Vec2 NoCursor(FLT_MAX, FLT_MAX);

// The sample screen (2 x 1, facing -y) with other texture coordinates at
// its four corners (top left, top right, bottom right, bottom left).
SMeshData Screen(const Vec2 (&uvs)[4])
{
    // Positions and triangles stay those of the sample, so a case differs from it in the mapping
    // alone.
    SMeshData mesh = MeshWriter::MakeScreen("screen", 1.0f, "m");
    for (int i = 0; i < 4; ++i)
    {
        // The values used here, such as -3, 0.25 and 0.5, are exact as half floats, which lets the
        // tests compare bounds for equality.
        mesh.vertices[i].m_uv0[0] = Half4::FloatToHalf(uvs[i].x);
        mesh.vertices[i].m_uv0[1] = Half4::FloatToHalf(uvs[i].y);
    }
    return mesh;
}

// Copies the polygon into a vector, so that a whole outline is compared, order included, in one
// expectation.
std::vector<Vec2> Points(const CEntityVuriviru::TPolygon& polygon)
{
    return std::vector<Vec2>(polygon.begin(), polygon.end());
}
} // namespace

// Owns the entities, the camera and the world they are attached to. The camera and the world must
// outlast the entities, which fixes the order of TearDown.
class VuriviruEntity : public TFakeRenderTest<CGeometryTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        GRender.m_renderWidth = 800;
        GRender.m_renderHeight = 600;
        // The manager reports to this host through a global, so the install needs its matching
        // Uninstall.
        GVuriviruHost.Install(m_host);
        VVis.ForceSet(1); // no render pass sees the entities here
        // A timeline of 100 is far longer than the few short frames a test plays, so no tree ends
        // by itself during a test.
        AddFile(std::string(GFileSystem.GetDataFolder().c_str()) + "\\vuriviru\\screen.aix",
                "<object id=\"screen\" timeline_length=\"100\" />");
        AddMesh("data\\meshes\\screen", MeshWriter::MakeScreen("screen", 1.0f, "m"));
        m_camera = new CEntityCamera();
        m_camera->Attach(m_world.Get());
        m_world->m_camera = m_camera;
    }
    void TearDown() override
    {
        // Entities go first: deleting one destroys its tree in the manager, which must still be
        // running then. A test that deletes an entity itself has to take it out of this list
        // beforehand.
        for (CEntityVuriviru* entity : m_entities)
            delete entity;
        // The world's pointer is cleared before the camera is deleted, so it never points at freed
        // memory.
        m_world->m_camera = nullptr;
        m_camera->Detach(m_world.Get());
        delete m_camera;
        GVuriviruManager.Shutdown();
        GGeomRes.Shutdown();
        GVuriviruHost.Uninstall(m_host);
        VVis.ForceSet(2);
        // One test switches this off; putting it back here covers a test that stops early too.
        VVuriviruPPEnable.ForceSet(1);
        GRender.m_renderWidth = GRender.m_renderHeight = 0;
        TFakeRenderTest::TearDown();
    }

    // An attached entity on the mesh (the sample screen when none is named).
    CEntityVuriviru& Make(const char* mesh = "data\\meshes\\screen", const char* tree = "screen", bool onMesh = false)
    {
        // The entity is listed before Create and Attach, so TearDown frees it however far the test
        // gets.
        auto* entity = new CEntityVuriviru();
        m_entities.push_back(entity);
        // The third name picks the surface of the mesh to map onto. The tree and the sample
        // surface are both called "screen", so only the position of the argument tells them apart.
        entity->Create(String(tree), String(mesh), String("screen"), onMesh);
        entity->Attach(m_world.Get());
        return *entity;
    }
    // The camera at p looking along +y (the screens face -y).
    void CameraAt(const Vec3& p)
    {
        m_camera->SetLocalTransform(p, Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), -1.5707964f));
        m_camera->TransformUpdateCamera();
    }
    // One frame: the manager's tick, then the entity's post-transform tick.
    void Frame(CEntityVuriviru& entity, float seconds)
    {
        // Game and real time advance by the same step, so the result doesn't depend on which clock
        // a tree follows.
        SRenderClocks clocks;
        clocks.m_gameDelta = clocks.m_realDelta = seconds;
        GVuriviruManager.Tick(clocks);
        // Runs second so that the entity sees what the manager's tick has just changed, such as a
        // fade that ended in this very frame.
        entity.PostTransformTick();
    }
    // Asks the entity for its draw data without drawing. The alpha handed back means something
    // only when the result is true.
    static bool Draws(const CEntityVuriviru& entity, float* alpha = nullptr)
    {
        CEntityVuriviru::SDraw draw;
        const bool drawn = entity.PrepareDraw(1, draw);
        if (alpha)
            *alpha = draw.m_alpha;
        return drawn;
    }
    // Counts the recorded events that start with "active "; rfind from position 0 finds nothing
    // but a prefix, and each match adds 1.
    int ActiveCalls() const
    {
        int calls = 0;
        for (const std::string& event : m_host.m_events)
            calls += event.rfind("active ", 0) == 0;
        return calls;
    }

    CTestWorld m_world;
    CEntityCamera* m_camera = nullptr;
    CRecordingVuriviruHost m_host;
    // Plain owning pointers, deleted in TearDown.
    std::vector<CEntityVuriviru*> m_entities;
};

// Three mappings: a plain one, one shifted to negative u, and one without area. The first two must
// place the texture on the same quad; the last must fall back to a default and log one error.
TEST_F(VuriviruEntity, TheMappingFollowsTheTextureCoordinates)
{
    struct SCase
    {
        const char* name;
        Vec2 uvs[4]; // top left, top right, bottom right, bottom left
        // Texture coordinates fill x and y; z stays 0.
        Box bounds;
        bool mapped;
    };
    // In the last case u equals v at all four corners, so both triangles have no area and no
    // mapping can be solved from them. The bounds still come out as 0 to 1.
    const SCase cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, Box(Vec3(0, 0, 0), Vec3(1, 1, 0)), true},
        {"all u negative", {{-3, 0}, {-1, 0}, {-1, 1}, {-3, 1}}, Box(Vec3(-3, 0, 0), Vec3(-1, 1, 0)), true},
        {"on one line", {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.25f}}, Box(Vec3(0, 0, 0), Vec3(1, 1, 0)), false},
    };
    // The outline used when no mapping can be solved.
    const std::vector<Vec2> unitSquare{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    int number = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A path of its own for each case, so none can be handed a mesh loaded for an earlier one.
        const std::string path = "data\\meshes\\mapped" + std::to_string(number++);
        AddMesh(path, Screen(c.uvs));
        m_recorder.m_messages.clear();
        CEntityVuriviru& entity = Make(path.c_str());
        EXPECT_EQ(entity.m_uvBounds, c.bounds);
        EXPECT_TRUE(entity.m_vuriviru) << "registered";
        EXPECT_EQ(entity.m_rayCaster.TriangleCount(), 2);
        std::vector<std::string> errors;
        // Keeps the entity's own errors only; lines from the loaders don't count.
        for (const std::string& line : Logged(LOG_ERROR))
            if (line.find("CEntityVuriviru") != std::string::npos)
                errors.push_back(line);
        if (!c.mapped)
        {
            // Must stop here on a mismatch, since the next checks read errors[0].
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("severely bad texture mapping"), std::string::npos);
            EXPECT_NE(errors[0].find("'screen'"), std::string::npos) << "the surface";
            EXPECT_NE(errors[0].find(path), std::string::npos) << "the mesh";
            EXPECT_EQ(entity.m_uvToLocal, Matrix::Identity());
            EXPECT_EQ(Points(entity.m_uvPolygon), unitSquare);
            continue;
        }
        EXPECT_EQ(errors, std::vector<std::string>{});
        // The corners of the texture rectangle land on the quad's corners:
        // (min u, max v') top left, (max u, min v') bottom right.
        const Matrix toWorld = entity.GetUVToWorld();
        // The v axis is turned over: the top left corner, given with v 0, is found at v' 1. With u
        // from -3 to -1, the point (-3, 1) must land on (-1, 0, 0.5), just as (0, 1) does for the
        // unit square.
        EXPECT_TRUE(VecNear(toWorld.TransformPoint(Vec3(c.bounds.min.x, c.bounds.max.y, 0)), Vec3(-1, 0, 0.5f)));
        // The opposite corner; together the two pin down offset and scale along both axes.
        EXPECT_TRUE(VecNear(toWorld.TransformPoint(Vec3(c.bounds.max.x, c.bounds.min.y, 0)), Vec3(1, 0, -0.5f)));
        // Either direction of the normal passes; only its length and axis matter here.
        EXPECT_NEAR(std::fabs(toWorld.Row(2).y), 1.0f, 1e-6f) << "the unit normal";
        EXPECT_EQ(entity.m_uvPolygon.Count(), 4u);
        EXPECT_EQ(entity.m_uvPolygon[0], Vec2(c.bounds.min.x, c.bounds.min.y)) << "the hull from its lowest corner";
        ASSERT_EQ(entity.m_surfaceUVBounds.Count(), 1u);
        EXPECT_EQ(entity.m_surfaceUVBounds[0], c.bounds);
    }
}

TEST_F(VuriviruEntity, DamagedOrMissingMeshesAndTreesFailSoftly)
{
    // A triangle naming a vertex past its chunk's, and one with a NaN
    // position, are dropped; the good one stays.
    SMeshData damaged = MeshWriter::MakeScreen("screen", 1.0f, "m");
    // Vertex 4 repeats vertex 0, texture coordinates included, so it cannot widen the expected
    // bounds.
    damaged.vertices.push_back(damaged.vertices[0]);
    damaged.vertices.back().m_position[2] = std::nanf("");
    // Triangle (0, 1, 9) names vertex 9 of 5; triangle (4, 1, 2) uses the vertex with the NaN.
    damaged.indices.insert(damaged.indices.end(), {0, 1, 9, 4, 1, 2});
    damaged.chunks[0].primCount = 4;
    // Counting the fifth vertex keeps index 4 in range, so its triangle can be dropped for the NaN
    // alone.
    damaged.chunks[0].numVertices = 5;
    AddMesh("data\\meshes\\damaged", damaged);
    m_recorder.m_messages.clear();
    CEntityVuriviru& screen = Make("data\\meshes\\damaged");
    EXPECT_EQ(screen.m_rayCaster.TriangleCount(), 2);
    EXPECT_EQ(screen.m_uvBounds, Box(Vec3(0, 0, 0), Vec3(1, 1, 0)));
    EXPECT_EQ(Logged(LOG_WARNING).size(), 1u) << "one line for the mesh";

    m_recorder.m_messages.clear();
    CEntityVuriviru& missing = Make("data\\meshes\\nothing");
    const std::vector<std::string> errors = Logged(LOG_ERROR);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "CEntityVuriviru: Cannot load geometry data\\meshes\\nothing\n"),
              1);
    EXPECT_TRUE(missing.m_vuriviru) << "the tree is registered all the same";
    // Without geometry the entity keeps the same defaults as with an unusable mapping: identity
    // and a four-cornered outline, but nothing for the cursor ray to hit.
    EXPECT_EQ(missing.m_uvToLocal, Matrix::Identity());
    EXPECT_EQ(missing.m_uvPolygon.Count(), 4u);
    EXPECT_EQ(missing.m_rayCaster.TriangleCount(), 0);

    CEntityVuriviru& treeless = Make("data\\meshes\\screen", "no_such_tree");
    EXPECT_FALSE(treeless.m_vuriviru);
    // With no tree, starting gives -1, stopping gives false, and the tick below must cope with the
    // null tree.
    EXPECT_EQ(treeless.StartBlended(0.0f, false), -1);
    EXPECT_FALSE(treeless.Stop());
    treeless.PostTransformTick();
    EXPECT_FALSE(Draws(treeless));
}

TEST_F(VuriviruEntity, ABlendedStopDrawsUntilTheFadeEnds)
{
    CEntityVuriviru& entity = Make();
    EXPECT_FALSE(Draws(entity)) << "not started";
    const int id = entity.Start();
    ASSERT_GE(id, 0);
    EXPECT_EQ(GVuriviruManager.FindPlaying(id)->m_placement.m_size, Vec2(1, 1)) << "the texture rectangle's size";
    Frame(entity, 0.1f);
    float alpha = 0.0f;
    EXPECT_TRUE(Draws(entity, &alpha));
    EXPECT_FLOAT_EQ(alpha, 1.0f);

    // The id moves from m_playingId to m_fadingId, which keeps the entity drawing while the tree
    // fades.
    EXPECT_TRUE(entity.StopBlended(0.5f));
    EXPECT_EQ(entity.m_playingId, -1);
    EXPECT_EQ(entity.m_fadingId, id);
    // Half of the 0.5 fade has passed, so alpha is 1 - 0.25 / 0.5 = 0.5.
    Frame(entity, 0.25f);
    EXPECT_TRUE(Draws(entity, &alpha)) << "fading";
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    // 0.25 + 0.3 = 0.55 lies past the fade's end, so the tick must drop the fading id.
    Frame(entity, 0.3f);
    EXPECT_FALSE(Draws(entity)) << "faded out";
    EXPECT_EQ(entity.m_fadingId, -1);

    // Faded out, the screen starts again.
    const int again = entity.Start();
    EXPECT_GE(again, 0);
    Frame(entity, 0.1f);
    EXPECT_TRUE(Draws(entity));
    EXPECT_TRUE(entity.Stop());
    EXPECT_EQ(entity.m_fadingId, -1);
    Frame(entity, 0.1f);
    EXPECT_FALSE(Draws(entity)) << "stopped at once";
}

TEST_F(VuriviruEntity, TheCrosshairIsTheCursorWithinReach)
{
    CEntityVuriviru& entity = Make();
    const int id = entity.Start();
    // Set before the first Frame, so the first tick that finds a cursor already works with it.
    GVuriviruManager.FindPlaying(id)->m_squirrelId = 3;
    CameraAt(Vec3(0, -1.5f, 0));
    Frame(entity, 0.1f);
    EXPECT_TRUE(VecNear(entity.GetCursor(), Vec2(0.5f, 0.5f))) << "the screen centre";
    EXPECT_EQ(GVuriviruManager.GetCursorPosition(id).z, 1.0f);
    EXPECT_EQ(ActiveCalls(), 1);

    // The quad spans x -1 to 1 and z -0.5 to 0.5: (0.5 + 1) / 2 = 0.75 across and (0.25 + 0.5) / 1
    // = 0.75 up.
    CameraAt(Vec3(0.5f, -1.5f, 0.25f));
    Frame(entity, 0.1f);
    EXPECT_TRUE(VecNear(entity.GetCursor(), Vec2(0.75f, 0.75f))) << "right and up";

    CameraAt(Vec3(0, -3.0f, 0));
    // Emptied so that front() is the first event of the next frame.
    m_host.m_events.clear();
    Frame(entity, 0.1f);
    EXPECT_EQ(entity.GetCursor(), NoCursor) << "beyond the 2 m reach";
    EXPECT_EQ(m_host.m_events.front(), "active " + std::to_string(id) + " false");

    // Back within reach, so that there is a cursor to lose when the reach becomes 0.
    CameraAt(Vec3(0, -1.5f, 0));
    Frame(entity, 0.1f);
    const int before = ActiveCalls();
    entity.SetCursorMaxDistance(0.0f);
    Frame(entity, 0.1f);
    // A second frame without a cursor must add no further event.
    Frame(entity, 0.1f);
    EXPECT_EQ(entity.GetCursor(), NoCursor);
    EXPECT_EQ(ActiveCalls(), before + 1) << "told once, when it changed";
}

TEST_F(VuriviruEntity, FacingMirrorsAndFadesAsTheModeSays)
{
    CEntityVuriviru& entity = Make();
    entity.Start();
    entity.SetAlphaNotFaced(0.25f);
    struct SCase
    {
        int mode;
        float cameraY;
        bool mirrored;
    };
    // The reference corners (bottom left, top right, bottom right) give the
    // plane the normal -y: the camera in front is on its positive side.
    EXPECT_TRUE(VecNear(Vec3(entity.m_plane[0], entity.m_plane[1], entity.m_plane[2]), Vec3(0, -1, 0)));
    // The quad lies in the plane y = 0, so its distance from the origin is 0.
    EXPECT_EQ(entity.m_plane[3], 0.0f);
    // Mode 0 never mirrors, mode 1 mirrors for a camera at positive y, and mode 2 for one at
    // negative y.
    const SCase cases[] = {{0, -1.5f, false}, {0, 1.5f, false}, {1, -1.5f, false},
                           {1, 1.5f, true},   {2, -1.5f, true}, {2, 1.5f, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " camera y " << c.cameraY);
        entity.SetFaceCamera(c.mode);
        CameraAt(Vec3(0, c.cameraY, 0));
        Frame(entity, 0.1f);
        // m_faced follows the side the camera is on, whatever the mode. It is true at y 1.5, where
        // alpha is 1, and false at y -1.5, where the 0.25 set above applies.
        EXPECT_EQ(entity.m_faced, c.cameraY > 0.0f) << "on the negative side";
        const Matrix toWorld = entity.GetUVToWorld();
        // The texture's top left corner tells the two apart: x is -1 unmirrored and 1 mirrored.
        EXPECT_TRUE(VecNear(toWorld.TransformPoint(Vec3(0, 1, 0)), Vec3(c.mirrored ? 1.0f : -1.0f, 0, 0.5f)));
        float alpha = 0.0f;
        ASSERT_TRUE(Draws(entity, &alpha));
        EXPECT_FLOAT_EQ(alpha, entity.m_faced ? 1.0f : 0.25f);
    }
}

TEST_F(VuriviruEntity, SortGroupsAndTheRenderMesh)
{
    CEntityVuriviru& entity = Make();
    // Argument 0 shares the group of argument 1.
    const struct
    {
        int argument;
        ESortGroup group;
    } weapons[] = {{2, SG_WeaponTranslucent2}, {1, SG_WeaponTranslucent1}, {0, SG_WeaponTranslucent1}};
    for (const auto& w : weapons)
    {
        entity.SetSortGroupWeapon(w.argument);
        EXPECT_EQ(entity.m_sortGroup, w.group) << w.argument;
    }
    EXPECT_EQ(static_cast<int>(SG_WeaponTranslucent2), 29);
    EXPECT_EQ(static_cast<int>(SG_WeaponTranslucent1), 28);

    // Counted beforehand, because creating the entity may already have made render geometry.
    const size_t made = m_render.m_geometryCreated.size();
    entity.SetRenderOnMesh(true);
    entity.SetRenderOnMesh(true);
    EXPECT_EQ(m_render.m_geometryCreated.size(), made + 1) << "loaded once";
    ASSERT_NE(entity.m_renderMesh, nullptr);
    EXPECT_TRUE(entity.m_renderSurfaces.GetIndex(0)) << "the surface named \"screen\"";
    EXPECT_EQ(entity.GetBoundingBoxOS(), Box(Vec3(-1, 0, -0.5f), Vec3(1, 0, 0.5f))) << "the mesh's box";
    VVuriviruPPEnable.ForceSet(0);
    EXPECT_EQ(entity.GetBoundingBoxOS(), entity.m_uvBounds) << "drawing onto meshes switched off";
    entity.SetRenderOnMesh(false);
    EXPECT_EQ(entity.m_renderMesh, nullptr);

    // Asked to draw onto a mesh that doesn't exist, the entity must clear the flag itself.
    CEntityVuriviru& flat = Make("data\\meshes\\nothing", "screen", true);
    EXPECT_FALSE(flat.m_renderOnMesh) << "no render mesh";
    EXPECT_EQ(flat.m_renderMesh, nullptr);
}

TEST_F(VuriviruEntity, TheTreeTicksWhenVisibleOrToldTo)
{
    CEntityVuriviru& entity = Make();
    EXPECT_EQ(entity.UsePostTransformTick(), 4);
    ASSERT_NE(entity.m_renderSceneId, 0xFFFF) << "in the render scene";
    struct SCase
    {
        const char* name;
        int vis;
        bool always;
        uint8_t level;
        bool allowed;
    };
    // The second case is the one that refuses the tick; each other case changes a single condition
    // of it, and that alone must allow the tick.
    const SCase cases[] = {
        {"visibility tests off", 1, false, 0, true},
        {"not seen last frame", 2, false, 0, false},
        {"always ticking", 2, true, 0, true},
        {"always visible", 2, false, 1, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VVis.ForceSet(c.vis);
        entity.SetAlwaysTick(c.always);
        entity.m_alwaysVisibleLevel = c.level;
        EXPECT_EQ(entity.AllowTick(), c.allowed);
    }
    // With both overrides off and r_vis still at 2, only leaving the render scene can explain the
    // tick being allowed.
    entity.SetAlwaysTick(false);
    entity.m_alwaysVisibleLevel = 0;
    entity.Detach(m_world.Get());
    EXPECT_TRUE(entity.AllowTick()) << "outside the render scene";
    EXPECT_EQ(entity.UsePostTransformTick(), 0);
}

TEST_F(VuriviruEntity, DestroyingTheEntityDestroysItsTree)
{
    CEntityVuriviru& entity = Make();
    // This reference keeps the tree object alive past the entity, so its pointer stays valid for
    // the lookup after the delete.
    const CVuriviruObjectPtr tree = entity.m_vuriviru;
    entity.Start();
    ASSERT_NE(GVuriviruManager.FindPlaying(tree.Get()), nullptr);
    // Emptied first, or TearDown would delete the entity a second time.
    m_entities.clear();
    delete &entity;
    EXPECT_EQ(GVuriviruManager.FindPlaying(tree.Get()), nullptr);
    EXPECT_EQ(GVuriviruManager.m_byId.Count(), 0u);
}

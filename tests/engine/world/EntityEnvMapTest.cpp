// The environment-map entity in a test world: the world's list and the
// render scene's grid by attachment and the enabled flag, the oriented clip
// box (axes, centre, world box), which boxes it meets, the gather priority
// and the world's choice by it, the texture a name gives (over a render side
// that describes textures by name), and the cube-shot request of Generate
// read back from the renderer's pre-draw pipe.
#include "core/files/FileSystem.h"
#include "core/messaging/Pipe.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCommands.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/World.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/world/EnvMapTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EntityEnvMapTest
{
constexpr float Pi = 3.14159265f;

// The render side of the texture cases: every texture gets an object whose
// kind is looked up by the texture's name when asked (2D unless listed).
class CTextureKinds final : public CResourceRenderNone
{
public:
    void CreateTextureObject(CTextureRes& texture, const String&, int64_t, bool, const String& name) override
    {
        // Slots count up from 1, and names are not removed, so a slot keeps its meaning for the
        // life of the object.
        const uint16_t slot = static_cast<uint16_t>(m_names.size() + 1);
        texture.SetRenderObjectIndex(slot);
        m_names[slot] = name.c_str();
    }
    // The answer points into a single shared member, which the next call overwrites, so a caller
    // must not hold on to it. An unknown slot gives null. As the kind is looked up on each
    // request, a test can change it after the texture has been created.
    const STextureInfo* FindTextureInfo(uint16_t slot) override
    {
        const auto name = m_names.find(slot);
        if (name == m_names.end())
            return nullptr;
        const auto kind = m_kinds.find(name->second);
        m_info = {64, 64, 1, 1, kind == m_kinds.end() ? uint8_t(2) : kind->second, 0, {0, 0}};
        return &m_info;
    }

    std::map<std::string, uint8_t> m_kinds; // texture name -> 2 or 3
    std::map<uint16_t, std::string> m_names;
    STextureInfo m_info = {};
};

Box BoxAround(const Vec3& centre, float half)
{
    return Box(centre - Vec3(half, half, half), centre + Vec3(half, half, half));
}

void ExpectVecNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Fixture that adds a test world and helpers to the resource tests. Attached gives a map with a
// valid world transform, MapsTouching asks the render scene's grid, and CubeShots empties the
// pre-draw pipe that Generate writes to.
class EntityEnvMap : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // The pipe belongs to the shared render list, so it is emptied both before and after each
        // test. A request left behind would otherwise be counted by another one.
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
    }
    void TearDown() override
    {
        GRender.GetCurrentRenderList().m_preDrawPipe.Reset();
        CResourceTest::TearDown();
    }

    // A map attached at the position with the rotation, not enabled.
    std::unique_ptr<CEntityEnvMap> Attached(const Vec3& position, const Quaternion& rotation = Quaternion::Identity())
    {
        auto map = std::make_unique<CEntityEnvMap>();
        map->Attach(m_world.Get());
        map->SetLocalTransform(position, rotation);
        // Updates the world transform at once, so that a clip box calculated next starts from the
        // given place without waiting for a world tick.
        m_world->m_transformManager.UpdateResursive(map->m_transformId);
        return map;
    }
    std::vector<uint16_t> MapsTouching(const Box& box) const
    {
        TDynArray<uint16_t> ids;
        m_world->m_renderScene.GetEnvMapsTouchingBox(box, ids);
        return std::vector<uint16_t>(ids.begin(), ids.end());
    }
    // The cube-shot requests written since the pipe was reset: path, size
    // and the four trailing bytes.
    struct SCubeShot
    {
        std::string m_path;
        bool m_pathFieldZeroFilled = false;
        int32_t m_size = 0;
        uint8_t m_flags[4] = {};
    };
    // Reads every waiting request and then resets the pipe, so a second call returns only what was
    // written in between. This lets the tests run case after case on one pipe.
    static std::vector<SCubeShot> CubeShots()
    {
        std::vector<SCubeShot> shots;
        CPipe& pipe = GRender.GetCurrentRenderList().m_preDrawPipe;
        unsigned id = 0;
        while (pipe.BeginReadingMessage(&id))
        {
            EXPECT_EQ(id, unsigned(EPDC_CubeShot));
            // The message is a path field of 1024 bytes, a size of 4 and four flag bytes, 1032 in
            // all. A changed layout fails here before the reads below shift against it.
            EXPECT_EQ(pipe.GetMessageLeft(), 1032u);
            char field[1024];
            SCubeShot shot;
            pipe.Read(field, sizeof(field));
            pipe.Read(&shot.m_size, sizeof(shot.m_size));
            pipe.Read(shot.m_flags, sizeof(shot.m_flags));
            pipe.EndReadingMessage();
            // The length is bounded by the field, so a path that filled it without a terminator
            // would not be read past its end.
            shot.m_path.assign(field, strnlen(field, sizeof(field)));
            shot.m_pathFieldZeroFilled = true;
            // Starts at the byte after the path, so both the terminator and the unused rest of the
            // field have to be zero.
            for (size_t i = shot.m_path.size(); i < sizeof(field); ++i)
                shot.m_pathFieldZeroFilled = shot.m_pathFieldZeroFilled && field[i] == 0;
            shots.push_back(shot);
        }
        pipe.Reset();
        return shots;
    }

    CTestWorld m_world;
};

TEST_F(EntityEnvMap, IsListedWhileAttachedAndInTheGridWhileAlsoEnabled)
{
    const Box here = BoxAround(Vec3(5.0f, 0.0f, 0.0f), 0.5f);
    std::unique_ptr<CEntityEnvMap> map = Attached(Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_world->FindEnvMap(map.get()), 0);
    EXPECT_EQ(map->m_renderSceneId, CVisGrid::None) << "attached disabled: not in the grid";
    EXPECT_TRUE(MapsTouching(here).empty());

    map->SetClipBoxEnabled(true);
    map->SetClipBoxSize(1.0f, 2.0f, 3.0f);
    map->SetEnabled(true);
    ASSERT_NE(map->m_renderSceneId, CVisGrid::None);
    // Position 5 with half extents 1, 2 and 3 gives 4 to 6 on x, -2 to 2 on y and -3 to 3 on z.
    EXPECT_EQ(m_world->m_renderScene.m_envMapGrid.GetObjectBox(map->m_renderSceneId),
              Box(Vec3(4.0f, -2.0f, -3.0f), Vec3(6.0f, 2.0f, 3.0f)))
        << "enabling registers the current clip box";
    EXPECT_EQ(MapsTouching(here), std::vector<uint16_t>{map->m_renderSceneId});

    map->SetEnabled(false);
    EXPECT_EQ(map->m_renderSceneId, CVisGrid::None);
    EXPECT_TRUE(MapsTouching(here).empty());
    // Disabling affects the grid alone; membership of the world's list follows attachment.
    EXPECT_EQ(m_world->FindEnvMap(map.get()), 0) << "still listed while attached";

    // Enabled again so that the detachment below has a grid entry to remove as well as a list
    // entry.
    map->SetEnabled(true);
    std::unique_ptr<CEntityEnvMap> other = Attached(Vec3(0.0f, 0.0f, 0.0f));
    map->Detach(m_world.Get());
    EXPECT_EQ(m_world->FindEnvMap(map.get()), -1);
    EXPECT_EQ(map->m_renderSceneId, CVisGrid::None);
    EXPECT_TRUE(MapsTouching(here).empty());
    // The other map was second in the list. Its index changes when the first one goes, so an index
    // from FindEnvMap must not be kept across a detachment.
    EXPECT_EQ(m_world->FindEnvMap(other.get()), 0) << "the last entry took the detached one's place";

    // A map that ends attached and enabled leaves the list and the grid.
    other->SetEnabled(true);
    // Destroyed without Detach or SetEnabled(false), so the destructor has to do both jobs.
    other.reset();
    EXPECT_TRUE(m_world->GetEnvMaps().Empty());
    EXPECT_TRUE(MapsTouching(BoxAround(Vec3(0.0f, 0.0f, 0.0f), 1.0f)).empty());
}

TEST_F(EntityEnvMap, ATransformTickMovesTheClipBoxAndTheGridEntry)
{
    std::unique_ptr<CEntityEnvMap> map = Attached(Vec3(0.0f, 0.0f, 0.0f));
    map->SetClipBoxEnabled(true);
    map->SetClipBoxSize(1.0f, 1.0f, 1.0f);
    map->SetEnabled(true);
    // Changed after enabling, so box and grid still hold the half extent of 1. The size and the
    // move then arrive together with one tick.
    map->SetClipBoxSize(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(map->GetBoundingBox(), BoxAround(Vec3(0.0f, 0.0f, 0.0f), 1.0f)) << "settings wait for the next update";

    map->SetLocalPosition(Vec3(50.0f, 0.0f, 0.0f));
    // The order matters: the update calculates the world transforms, the tick lets the map rebuild
    // its box from them, and the flush brings the queued move into the grid.
    m_world->m_transformManager.Update();
    m_world->m_transformManager.TransformTick();
    m_world->m_renderScene.FlushVisGridUpdates();
    EXPECT_EQ(map->GetBoundingBox(), BoxAround(Vec3(50.0f, 0.0f, 0.0f), 2.0f));
    // The probe spans 51.4 to 51.6 on x. A box of the earlier half extent would end at 51, so a
    // hit proves the new size as well as the new place.
    EXPECT_EQ(MapsTouching(BoxAround(Vec3(51.5f, 0.0f, 0.0f), 0.1f)), std::vector<uint16_t>{map->m_renderSceneId});
    EXPECT_TRUE(MapsTouching(BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.5f)).empty());
}

TEST_F(EntityEnvMap, TheClipBoxTakesItsAxesCentreAndWorldBoxFromAnglesOffsetAndTheEntity)
{
    const Quaternion quarterZ = Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 0.5f * Pi);
    // The world box encloses the turned clip box. With a quarter about z the second axis lies
    // along x, so sizes 1, 2, 3 become half extents 2, 1, 3. In the last case the entity's
    // rotation turns the offset (1, 0, 0) into (0, -1, 0), which puts the centre at (10, -1, 0)
    // and the box at 8 to 12 on x and -2 to 0 on y.
    const struct
    {
        const char* name;
        Vec3 position;
        Quaternion rotation;
        Vec3 angles; // degrees
        Vec3 offset, size;
        Vec3 axes[3];
        Box box;
    } cases[] = {
        {"offset up",
         {0, 0, 0},
         Quaternion::Identity(),
         {0, 0, 0},
         {0, 0, 5},
         {1, 2, 3},
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         Box(Vec3(-1, -2, 2), Vec3(1, 2, 8))},
        {"a quarter about z",
         {0, 0, 0},
         Quaternion::Identity(),
         {0, 0, 90},
         {0, 0, 0},
         {1, 2, 3},
         {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
         Box(Vec3(-2, -1, -3), Vec3(2, 1, 3))},
        {"a quarter about x",
         {0, 0, 0},
         Quaternion::Identity(),
         {90, 0, 0},
         {0, 0, 0},
         {1, 2, 3},
         {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
         Box(Vec3(-1, -3, -2), Vec3(1, 3, 2))},
        // The entity's x axis turns to -y, as the clip box's own quarter does.
        {"the entity turned and moved",
         {10, 0, 0},
         quarterZ,
         {0, 0, 0},
         {1, 0, 0},
         {1, 2, 3},
         {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
         Box(Vec3(8, -2, -3), Vec3(12, 0, 3))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEntityEnvMap> map = Attached(c.position, c.rotation);
        map->SetClipBoxEnabled(true);
        map->SetClipBoxAngle(c.angles.x, c.angles.y, c.angles.z);
        map->SetClipBoxOffset(c.offset.x, c.offset.y, c.offset.z);
        map->SetClipBoxSize(c.size.x, c.size.y, c.size.z);
        // Settings do not take effect on their own, so the rebuild is called directly, after all
        // of them are in place.
        map->UpdateClipBox();
        for (int i = 0; i < 3; ++i)
            ExpectVecNear(map->m_clipToWorld.Row(i).Xyz(), c.axes[i], "clip axis");
        // The world box is symmetric about the clip centre, so the expected centre can be taken
        // from the expected box.
        ExpectVecNear(map->m_clipToWorld.GetTranslation(), c.box.Center(), "centre");
        const Box box = map->GetBoundingBox();
        ExpectVecNear(box.min, c.box.min, "world box min");
        ExpectVecNear(box.max, c.box.max, "world box max");
        const Matrix product = map->m_clipToWorld * map->m_worldToClip;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(product(r, k), r == k ? 1.0f : 0.0f, 1e-5f) << "world-to-clip inverts clip-to-world";
    }
}

TEST_F(EntityEnvMap, WithoutAClipBoxItReachesAThousandEveryWayAndMeetsEveryBox)
{
    std::unique_ptr<CEntityEnvMap> map = Attached(Vec3(3.0f, 4.0f, 5.0f));
    map->UpdateClipBox();
    // The reach is counted from the entity's position: 3 - 1000 = -997 and 3 + 1000 = 1003 on x.
    EXPECT_EQ(map->GetBoundingBox(), Box(Vec3(-997.0f, -996.0f, -995.0f), Vec3(1003.0f, 1004.0f, 1005.0f)));
    // The box at 5000 is beyond that reach and the empty box has no extent, yet both are met:
    // without a clip box the test does not look at the box at all.
    for (const Box& box : {BoxAround(Vec3(3, 4, 5), 1.0f), BoxAround(Vec3(5000, 0, 0), 1.0f), Box::Empty()})
        EXPECT_TRUE(map->IntersectBoxWS(box));
}

// A clip box turned 45 degrees about z: long axis (1, -1)/sqrt 2 with half
// extent 2, short axis (1, 1)/sqrt 2 with half extent 0.5, height 1. Its
// world box reaches 1.77 on x and y, so boxes in its corners are near
// misses.
TEST_F(EntityEnvMap, AnOrientedClipBoxMeetsOnlyTheBoxesThatTouchIt)
{
    std::unique_ptr<CEntityEnvMap> map = Attached(Vec3(0.0f, 0.0f, 0.0f));
    map->SetClipBoxEnabled(true);
    map->SetClipBoxAngle(0.0f, 0.0f, 45.0f);
    map->SetClipBoxSize(2.0f, 0.5f, 1.0f);
    map->UpdateClipBox();
    // The corner box lies 1.2 x sqrt 2 = 1.70 along the short axis, but the clip box and the probe
    // together reach only 0.5 + 0.14. The one past the end lies at 2.26 against 2 + 0.07. Both
    // overlap the world box, so a test of world boxes alone would accept them. The box around all
    // of it checks containment, where no faces cross.
    const struct
    {
        const char* name;
        Box box;
        bool meets;
    } cases[] = {
        {"along the long axis", BoxAround(Vec3(1.0f, -1.0f, 0.0f), 0.1f), true},
        {"in the world box's corner", BoxAround(Vec3(1.2f, 1.2f, 0.0f), 0.1f), false},
        {"past the long end", BoxAround(Vec3(1.6f, -1.6f, 0.0f), 0.05f), false},
        {"over the top", BoxAround(Vec3(0.0f, 0.0f, 1.5f), 0.2f), false},
        {"inside", BoxAround(Vec3(0.0f, 0.0f, 0.0f), 0.1f), true},
        {"around all of it", BoxAround(Vec3(0.0f, 0.0f, 0.0f), 10.0f), true},
        {"far away", BoxAround(Vec3(30.0f, 0.0f, 0.0f), 1.0f), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map->IntersectBoxWS(c.box), c.meets) << c.name;
}

TEST_F(EntityEnvMap, GatherPriorityIsAClipBoxBonusLessTheRoundedDistanceFromTheClipCentre)
{
    // The bonus for a clip box is 1000000, from which the distance between the two centres is
    // taken: (0, 30, 40) is 50 away. The last case shows that the offset moves the centre even
    // while the clip box is off.
    const struct
    {
        bool clip;
        Vec3 offset;
        Vec3 boxCentre;
        int priority;
    } cases[] = {
        {false, {0, 0, 0}, {3, 4, 0}, -5},
        {false, {0, 0, 0}, {2.5f, 0, 0}, -3}, // half rounds up
        {false, {0, 0, 0}, {2.49f, 0, 0}, -2},
        {true, {0, 0, 0}, {0, 0, 0}, 1000000},
        {true, {0, 0, 0}, {0, 30, 40}, 1000000 - 50},
        {true, {10, 0, 0}, {10, 0, 0}, 1000000}, // from the offset centre, not the position
        {false, {0, 0, 6}, {0, 0, 0}, -6},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CEntityEnvMap> map = Attached(Vec3(0.0f, 0.0f, 0.0f));
        map->SetClipBoxEnabled(c.clip);
        map->SetClipBoxOffset(c.offset.x, c.offset.y, c.offset.z);
        // Large enough to contain all the probes, so the priority varies with distance alone.
        map->SetClipBoxSize(100.0f, 100.0f, 100.0f);
        map->UpdateClipBox();
        EXPECT_EQ(map->GetGatherPriority(BoxAround(c.boxCentre, 0.5f)), c.priority)
            << c.clip << " " << c.boxCentre.x << " " << c.boxCentre.y << " " << c.boxCentre.z;
    }
}

// The world's choice: any enabled clip box that touches the box wins over
// every map without one, however near; a clip box that only its world box
// reaches does not count.
TEST_F(EntityEnvMap, TheWorldPrefersAClipBoxThatTouchesTheBox)
{
    alignas(16) static char storage[4][16];
    const auto texture = [](int i) { return reinterpret_cast<CTextureRes*>(storage[i]); };
    CTextureRes* const saved = GResourceSystem.m_systemTextures[12];
    // The slot of the blank map gets an address of its own, so a fallback to it would differ from
    // every map placed below.
    GResourceSystem.m_systemTextures[12] = texture(0);
    {
        const Box box = BoxAround(Vec3(1.2f, 1.2f, 0.0f), 0.1f);
        std::unique_ptr<CTestEnvMap> nearest = PlaceTestEnvMap(*m_world, Vec3(1.2f, 1.2f, 0.0f), texture(1));
        std::unique_ptr<CTestEnvMap> turned = PlaceTestEnvMap(*m_world, Vec3(0.0f, 0.0f, 0.0f), texture(2));
        turned->SetClipBoxEnabled(true);
        turned->SetClipBoxAngle(0.0f, 0.0f, 45.0f);
        turned->SetClipBoxSize(2.0f, 0.5f, 1.0f);
        // Enabling is what registers the current clip box in the grid. Switching off and on again
        // replaces the entry made before the box was turned and resized.
        turned->SetEnabled(false);
        turned->SetEnabled(true);
        // The turned map's world box does overlap the probe, so the grid offers it. Only the
        // oriented test rules it out and leaves the choice to the map without a clip box.
        EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), texture(1)) << "the turned box's corner misses";

        // Reaches from -1 to 601 on z and so contains the probe at z = 0, though its centre is 300
        // away. By the priority rule that is 1000000 - 300, against about 0 for the map right at
        // the probe.
        const Box farClip = BoxAround(Vec3(1.2f, 1.2f, 300.0f), 301.0f);
        std::unique_ptr<CTestEnvMap> distant =
            PlaceTestEnvMap(*m_world, Vec3(0.0f, 0.0f, 600.0f), texture(3), &farClip);
        EXPECT_EQ(m_world->GatherEnvMap(1, box, EAVL_None), texture(3)) << "a touching clip box, 300 away";
    }
    GResourceSystem.m_systemTextures[12] = saved;
}

TEST_F(EntityEnvMap, ANameGivesItsCubeTextureAnythingElseTheBlankMap)
{
    CTextureKinds render;
    // The render side has to be installed before the textures are added and loaded, as it gives
    // them the objects their kind is read from.
    GResourceRender.Install(render);
    render.m_kinds = {{"sky_cube", 3}, {"black_cube", 3}, {"rock", 2}};
    AddTexture("generic", "data/textures/generic.dds");
    AddTexture("black_cube", "data/textures/black_cube.dds");
    AddTexture("sky_cube", "data/textures/sky_cube.dds");
    AddTexture("rock", "data/textures/rock.dds");
    CTextureRes* const saved = GResourceSystem.m_systemTextures[12];
    // The test holds a reference of its own, so the blank map's count is 1 when no map uses it and
    // 2 when one does.
    CTextureRes* const blank = GTexRes.GetRes(String("black_cube"), 0);
    GResourceSystem.m_systemTextures[12] = blank;
    {
        CEntityEnvMap map;
        // The cases run on one map, so each name also has to release what the one before it left.
        // The second sky_cube shows that a map recovers from the blank texture.
        const struct
        {
            const char* name;
            bool genericIsCube;
            bool own; // else the blank map
            bool logged;
        } cases[] = {
            {"sky_cube", false, true, false},
            {"rock", false, false, true},    // a 2D texture
            {"missing", false, false, true}, // the manager's 2D default
            {"sky_cube", false, true, false},
            {"missing", true, false, false}, // the default, a cube, still is not the map's own
        };
        const std::string message = "Non env map texture, forcing blank env map\n";
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The kind of the default texture is set before the name, because the map asks for it
            // while taking the name.
            render.m_kinds["generic"] = c.genericIsCube ? 3 : 2;
            m_recorder.m_messages.clear();
            map.SetEnvMapName(c.name);
            // The name is kept even when the blank map is used in place of its texture.
            EXPECT_EQ(map.GetName(), String(c.name));
            if (c.own)
            {
                ASSERT_NE(map.GetTexture(), nullptr);
                EXPECT_EQ(map.GetTexture()->GetPath().AsString(), String(c.name));
            }
            else
                EXPECT_EQ(map.GetTexture(), blank);
            EXPECT_EQ(Logged(LOG_ERROR), c.logged ? std::vector<std::string>{message} : std::vector<std::string>{});
            EXPECT_EQ(blank->GetRefCount(), c.own ? 1 : 2) << "the blank map: the test's reference, and the map's";
        }
        // The texture is still known to the manager with a count of 0, so releasing the last
        // reference does not remove it from there.
        CTextureRes* const sky = GTexRes.FindRes(CProbeRes::MakePath("sky_cube"));
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->GetRefCount(), 0) << "each new name released the texture before";
        EXPECT_EQ(blank->GetRefCount(), 2) << "the test's reference and the map's";
    }
    EXPECT_EQ(blank->GetRefCount(), 1) << "the destroyed map released its reference";
    // Clean-up runs in order of dependence: the test's own reference first, then the system slot,
    // then the manager, and last the render side, which is a local object and must not stay
    // installed.
    blank->RemoveRef(0);
    GResourceSystem.m_systemTextures[12] = saved;
    GTexRes.Shutdown();
    GResourceRender.Reset();
}

TEST_F(EntityEnvMap, ACopyTakesTheSettingsAndItsOwnTextureReferenceAndKeepsItsPlace)
{
    CTextureKinds render;
    GResourceRender.Install(render);
    render.m_kinds = {{"sky_cube", 3}, {"lake_cube", 3}};
    AddTexture("sky_cube", "data/textures/sky_cube.dds");
    AddTexture("lake_cube", "data/textures/lake_cube.dds");
    {
        std::unique_ptr<CEntityEnvMap> source = Attached(Vec3(0.0f, 0.0f, 0.0f));
        source->SetEnvMapName("sky_cube");
        source->SetEnvMapSize(128);
        source->SetClipBoxEnabled(true);
        source->SetClipBoxSize(1.0f, 1.0f, 1.0f);
        source->SetClipBoxAngle(0.0f, 0.0f, 90.0f);
        source->SetAreaModifierName("cave");
        source->SetMapState("night");
        source->SetEnabled(true);
        std::unique_ptr<CEntityEnvMap> copy = Attached(Vec3(20.0f, 0.0f, 0.0f));
        copy->SetEnvMapName("lake_cube");
        CTextureRes* const sky = const_cast<CTextureRes*>(source->GetTexture());
        CTextureRes* const lake = const_cast<CTextureRes*>(copy->GetTexture());
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(lake, nullptr);
        // The id and both textures are noted before the assignment, since the checks afterwards
        // compare against them.
        const int copyId = copy->m_id;

        *copy = *source;
        EXPECT_EQ(copy->m_id, copyId) << "the copy keeps its own id";
        EXPECT_EQ(copy->GetWorldPosition().x, 20.0f) << "and its own place";
        EXPECT_EQ(copy->GetName(), String("sky_cube"));
        EXPECT_EQ(copy->GetTexture(), sky);
        EXPECT_EQ(sky->GetRefCount(), 2) << "each map holds its own reference";
        EXPECT_EQ(lake->GetRefCount(), 0) << "the copy released its old texture";
        EXPECT_EQ(copy->m_mapSize, 128);
        // Angles are given in degrees but stored in radians, so 90 becomes half of Pi.
        EXPECT_NEAR(copy->m_clipBoxAngles.z, Pi / 2.0f, 1e-5f);
        EXPECT_EQ(copy->GetAreaModifierName(), String("cave"));
        EXPECT_EQ(copy->GetMapState(), String("night"));
        EXPECT_TRUE(copy->IsEnabled());
        // The copy had not been enabled before, so taking over the flag has to register it in the
        // grid just as SetEnabled does.
        ASSERT_NE(copy->m_renderSceneId, CVisGrid::None) << "enabled by the copy: in the grid";
        EXPECT_EQ(MapsTouching(BoxAround(Vec3(20.0f, 0.0f, 0.0f), 0.5f)), std::vector<uint16_t>{copy->m_renderSceneId})
            << "with the clip box around its own position";

        source.reset();
        // Only the copy holds the texture now. The count of 1 is also the starting point for the
        // self-assignment, where releasing before taking the new reference would drop it to 0.
        EXPECT_EQ(sky->GetRefCount(), 1) << "the copy's reference outlives the source";
        *copy = *copy;
        EXPECT_EQ(sky->GetRefCount(), 1) << "a copy onto itself changes nothing";
        copy.reset();
        EXPECT_EQ(sky->GetRefCount(), 0);
        EXPECT_TRUE(MapsTouching(BoxAround(Vec3(20.0f, 0.0f, 0.0f), 1.0f)).empty());
    }
    GTexRes.Shutdown();
    GResourceRender.Reset();
}

TEST_F(EntityEnvMap, GenerateAsksTheRendererForTheCubeShotOfItsName)
{
    const std::string folder = std::string(GFileSystem.GetDataFolder().c_str()) + "\\textures\\generated\\";
    // Powers of two are passed on as they are, down to 1. Anything else, including 0 and negative
    // sizes, is replaced by 256.
    const struct
    {
        int size;
        int generated;
    } cases[] = {{512, 512}, {1, 1}, {300, 256}, {0, 256}, {-4, 256}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        m_recorder.m_messages.clear();
        CEntityEnvMap map;
        // The name is written to the field directly, since SetEnvMapName would also look for a
        // texture and could log about it.
        map.m_name = String("hall_a");
        map.SetEnvMapSize(c.size);
        map.Generate();
        const std::vector<SCubeShot> shots = CubeShots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].m_path, folder + "hall_a");
        EXPECT_TRUE(shots[0].m_pathFieldZeroFilled);
        EXPECT_EQ(shots[0].m_size, c.generated);
        EXPECT_EQ(std::vector<int>(shots[0].m_flags, shots[0].m_flags + 4), (std::vector<int>{1, 1, 1, 0}));
        const std::vector<std::string> warning = {"Envmap hall_a size not power of 2, using 256!\n"};
        // The warning is expected exactly where the generated size differs from the one set.
        EXPECT_EQ(Logged(LOG_WARNING), c.size == c.generated ? std::vector<std::string>{} : warning);
    }
}

// The name comes from level data and ends the written file's path: a name
// that could lead out of the generated-maps folder writes nothing.
TEST_F(EntityEnvMap, GenerateRefusesNamesThatCouldLeaveTheGeneratedFolder)
{
    // The two lengths lie on either side of the limit: 1024 characters are still accepted, 1025
    // are not.
    const std::string longest(1024, 'n');
    const std::string tooLong(1025, 'n');
    // Separators of both kinds, a colon, the empty name and a bare .. are refused. Two dots inside
    // a longer name and a single dot pass, so the check is not a plain search for dots.
    const struct
    {
        std::string name;
        bool generated;
    } cases[] = {
        {"", false},
        {"..", false},
        {"..\\textures\\x", false},
        {"sub/x", false},
        {"sub\\x", false},
        {"c:evil", false},
        {"\\\\server\\x", false},
        {"/etc/x", false},
        {tooLong, false},
        {"hall..2", true},
        {".", true},
        {longest, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.substr(0, 20));
        m_recorder.m_messages.clear();
        CEntityEnvMap map;
        map.m_name = String(c.name.c_str());
        // A power of two, so no size warning mixes with the messages of the name check.
        map.SetEnvMapSize(64);
        map.Generate();
        const std::vector<SCubeShot> shots = CubeShots();
        EXPECT_EQ(shots.size(), c.generated ? 1u : 0u);
        // A refusal logs exactly one error and an accepted name none, so each case shows either a
        // request or an error, not both.
        EXPECT_EQ(Logged(LOG_ERROR).size(), c.generated ? 0u : 1u);
        if (!shots.empty())
        {
            // The longest accepted name no longer fits once the folder stands in front of it, so
            // the path is shortened to leave the last of the 1024 bytes for the terminator.
            EXPECT_LE(shots[0].m_path.size(), 1023u) << "the path is cut to its field";
        }
    }
}
} // namespace EntityEnvMapTest

// The entities map: its grid over the navigation mesh's box, cell indices of
// boxes, registration, moves that touch only the cells that change, the
// queries' report-once rule, the poll of updateable objects at the game time,
// objects deleted while registered and the skinned mesh's bone objects.
#include "core/math/Random.h"
#include "engine/movement/AgentsManager.h"
#include "src/pathlib/PathfindManager.h"
#include "engine/world/EntitiesMap.h"
#include "core/files/FileSystem.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/SkinnedBoneMapObject.h"
#include "engine/world/WorldHost.h"
#include "tests/support/TestWorld.h"
#include "platform/havok/KitBody.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// A map object whose position and box the test sets; polled when asked to.
class CProbeObject : public CUpdateableEntityMapObject
{
public:
    CProbeObject(const Box& box, bool polled = false, float interval = 1.0f)
        : CUpdateableEntityMapObject(interval)
        , m_box(box)
        , m_where(box.Center())
        , m_polled(polled)
    {
    }
    bool IsUpdatedByEntityMap() const override { return m_polled; }
    Vec3 InternalGetEntityPosition() const override { return m_where; }
    CEntity* InternalGetEntity() const override { return nullptr; }
    Box InternalGetBBox() const override { return m_box; }

    // Moves the box and its centre.
    void MoveTo(const Box& box)
    {
        m_box = box;
        m_where = box.Center();
    }

    Box m_box;
    Vec3 m_where;
    bool m_polled;
};

class CGameClock : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override
    {
        SWorldClocks clocks;
        clocks.m_gameTime = m_time;
        return clocks;
    }
    void Unpause(uint32_t) override {}
    float m_time = 0.0f;
};

Box XYBox(float x0, float y0, float x1, float y1) { return Box(Vec3(x0, y0, 0.0f), Vec3(x1, y1, 1.0f)); }

using Cell = std::vector<CEntityMapObject*>;
using Grid = std::vector<Cell>;

class EntitiesMap : public ::testing::Test
{
protected:
    void SetUp() override { GWorldHost.Install(m_clock); }
    void TearDown() override
    {
        m_map.Shutdown();
        GAgentsManager.m_entitiesMap.Shutdown();
        // An empty mesh with the empty box again.
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(nullptr, 0, nullptr, 0);
        GPathfindManager.GetNavmesh()->GetNavmesh().ClearNavmesh();
        GWorldHost.Reset();
    }

    // Gives the navigation mesh the corners of the bounds and lays out the
    // map over it (the test's own map and the agents manager's).
    static void LayOut(CEntitiesMap& map, const Vec3& min, const Vec3& max)
    {
        Vec3 corners[] = {min, max};
        GPathfindManager.GetNavmesh()->GetNavmesh().SetGeometry(corners, 2, nullptr, 0);
        map.Initialize();
    }

    static Grid Snapshot(const CEntitiesMap& map)
    {
        Grid grid;
        for (uint32_t y = 0; y < map.GetCellsY(); ++y)
            for (uint32_t x = 0; x < map.GetCellsX(); ++x)
                grid.emplace_back(map.GetCell(x, y).begin(), map.GetCell(x, y).end());
        return grid;
    }

    static std::vector<CEntityMapObject*> Query(const CEntitiesMap& map, const Box& box)
    {
        std::vector<CEntityMapObject*> found;
        map.VisitObjects(box, [&](CEntityMapObject* object) { found.push_back(object); });
        return found;
    }

    CGameClock m_clock;
    CEntitiesMap m_map;
};

TEST_F(EntitiesMap, GridCountsCellsFromTheNavigationMeshBox)
{
    struct SCase
    {
        Vec3 min, max;
        uint16_t cellsX, cellsY;
    };
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, {32.0f, 32.0f, 5.0f}, 3, 3}, // exact multiples get one more
        {{0.0f, 0.0f, 0.0f}, {33.0f, 15.9f, 5.0f}, 4, 2},
        {{-8.0f, -100.0f, 0.0f}, {8.0f, -99.0f, 0.0f}, 2, 2},     // negative coordinates
        {{5.0f, 5.0f, 0.0f}, {5.0f, 5.0f, 0.0f}, 1, 1},           // a point
        {{0.0f, 0.0f, 0.0f}, {2000000.0f, 16.0f, 0.0f}, 65535, 2} // wider than 16 bits hold
    };
    for (const SCase& c : cases)
    {
        LayOut(m_map, c.min, c.max);
        EXPECT_TRUE(m_map.IsInitialized());
        EXPECT_EQ(m_map.GetCellsX(), c.cellsX) << c.max.x;
        EXPECT_EQ(m_map.GetCellsY(), c.cellsY) << c.max.y;
        EXPECT_EQ(m_map.GetCellSizeX(), 16.0f);
        EXPECT_EQ(m_map.GetCellSizeY(), 16.0f);
        EXPECT_EQ(m_map.GetBounds().min, c.min);
        EXPECT_EQ(m_map.GetBounds().max, c.max);
        m_map.Shutdown();
        EXPECT_FALSE(m_map.IsInitialized());
        EXPECT_EQ(m_map.GetCellsX(), 0);
        EXPECT_EQ(m_map.GetCellSizeX(), 0.0f);
    }
}

TEST_F(EntitiesMap, AnEmptyNavigationMeshGivesOneCellThatHoldsEverything)
{
    GPathfindManager.GetNavmesh()->GetNavmesh().InitializeMesh();
    m_map.Initialize();
    ASSERT_EQ(m_map.GetCellsX(), 1);
    ASSERT_EQ(m_map.GetCellsY(), 1);
    CProbeObject a(XYBox(-50.0f, -50.0f, 50.0f, 50.0f));
    m_map.RegisterObject(&a);
    EXPECT_EQ(Snapshot(m_map), Grid({{&a}}));
    EXPECT_EQ(Query(m_map, XYBox(0.0f, 0.0f, 1.0f, 1.0f)), Cell({&a}));
    m_map.UnregisterObject(&a);
}

TEST_F(EntitiesMap, CellIndicesOfBoxesClampIntoTheBorderCells)
{
    // Five columns over x in [0, 64], three rows over y in [0, 32].
    LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 32.0f, 10.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        Box box;
        uint16_t cel[4];
    };
    const SCase cases[] = {
        {XYBox(1.0f, 1.0f, 2.0f, 2.0f), {0, 0, 0, 0}},
        {XYBox(15.99f, 16.0f, 16.0f, 31.99f), {0, 1, 1, 1}},  // a cell edge starts the next cell
        {XYBox(32.0f, 0.0f, 64.0f, 32.0f), {2, 0, 4, 2}},     // the maximum is the last cell
        {XYBox(-100.0f, -0.01f, 3.0f, 3.0f), {0, 0, 0, 0}},   // below the bounds
        {XYBox(60.0f, 20.0f, 500.0f, 4000.0f), {3, 1, 4, 2}}, // beyond them
        {XYBox(-5.0f, -5.0f, 1e30f, 1e30f), {0, 0, 4, 2}},
        {XYBox(16.0f * 65539.0f, 0.0f, 16.0f * 65539.0f, 0.0f), {4, 0, 4, 0}}, // far out, no wrap into the grid
        {XYBox(nan, 8.0f, nan, 8.0f), {4, 0, 4, 0}},
    };
    for (const SCase& c : cases)
    {
        EntityMapCel cel;
        m_map.CalculateCel(c.box, cel);
        EXPECT_EQ(std::vector<uint16_t>(cel, cel + 4), std::vector<uint16_t>(c.cel, c.cel + 4))
            << c.box.min.x << ", " << c.box.min.y << " - " << c.box.max.x << ", " << c.box.max.y;
    }
}

TEST_F(EntitiesMap, RegisteredObjectsAreListedInEveryCellOfTheirBoxInOrder)
{
    LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(32.0f, 16.0f, 10.0f)); // 3 × 2 cells
    CProbeObject a(XYBox(1.0f, 1.0f, 20.0f, 20.0f), true);
    CProbeObject b(XYBox(17.0f, 1.0f, 18.0f, 2.0f));
    CProbeObject c(XYBox(-5.0f, 30.0f, 0.0f, 40.0f), true);
    for (CProbeObject* object : {&a, &b, &c})
        m_map.RegisterObject(object);

    EXPECT_EQ(Snapshot(m_map), Grid({{&a}, {&a, &b}, {}, {&a, &c}, {&a}, {}}));
    EXPECT_EQ(a.GetCachedPosition(), a.m_where);
    EXPECT_EQ(a.GetCachedBBox(), a.m_box);
    EXPECT_EQ(std::vector<uint16_t>(a.GetCel(), a.GetCel() + 4), std::vector<uint16_t>({0, 0, 1, 1}));
    EXPECT_EQ(Cell(m_map.GetUpdatedObjects().begin(), m_map.GetUpdatedObjects().end()), Cell({&a, &c}));

    m_map.UnregisterObject(&a);
    EXPECT_EQ(Snapshot(m_map), Grid({{}, {&b}, {}, {&c}, {}, {}}));
    EXPECT_EQ(Cell(m_map.GetUpdatedObjects().begin(), m_map.GetUpdatedObjects().end()), Cell({&c}));
    m_map.UnregisterObject(&a);
    EXPECT_EQ(Snapshot(m_map), Grid({{}, {&b}, {}, {&c}, {}, {}})) << "an absent object changes nothing";
    m_map.UnregisterObject(&b);
    m_map.UnregisterObject(&c);
}

TEST_F(EntitiesMap, MovesChangeOnlyTheCellsThatLeaveOrEnterTheRectangle)
{
    // 4 × 4 cells; the mover starts over cells (1..2, 1..2) among neighbours
    // registered before and after it.
    struct SCase
    {
        const char* what;
        Box to;
    };
    const SCase cases[] = {
        {"within its cells", XYBox(18.0f, 17.0f, 46.0f, 47.0f)},
        {"one column on", XYBox(33.0f, 17.0f, 63.0f, 47.0f)},
        {"one row back", XYBox(17.0f, 1.0f, 47.0f, 31.0f)},
        {"grown by a column", XYBox(1.0f, 17.0f, 47.0f, 47.0f)},
        {"away from every old cell", XYBox(49.0f, 49.0f, 50.0f, 50.0f)},
        {"out of the bounds", XYBox(-90.0f, -90.0f, -80.0f, -80.0f)},
    };
    for (const SCase& c : cases)
    {
        LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(48.0f, 48.0f, 10.0f));
        CProbeObject before(XYBox(0.0f, 0.0f, 63.0f, 63.0f));
        CProbeObject mover(XYBox(17.0f, 17.0f, 47.0f, 47.0f));
        CProbeObject after(XYBox(0.0f, 0.0f, 63.0f, 63.0f));
        for (CProbeObject* object : {&before, &mover, &after})
            m_map.RegisterObject(object);
        const Grid start = Snapshot(m_map);
        EntityMapCel from, to;
        m_map.CalculateCel(mover.m_box, from);
        m_map.CalculateCel(c.to, to);

        mover.MoveTo(c.to);
        m_map.ObjectMoved(&mover, Vec3(7.0f, 8.0f, 9.0f));

        EXPECT_EQ(mover.GetCachedPosition(), Vec3(7.0f, 8.0f, 9.0f)) << c.what;
        EXPECT_EQ(mover.GetCachedBBox(), c.to) << c.what;
        EXPECT_EQ(std::vector<uint16_t>(mover.GetCel(), mover.GetCel() + 4), std::vector<uint16_t>(to, to + 4))
            << c.what;
        // Cells of both rectangles keep their order; leaving cells lose the
        // mover, entering cells get it last.
        const auto inside = [](const EntityMapCel& r, uint32_t x, uint32_t y)
        { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; };
        Grid expected = start;
        for (uint32_t y = 0; y < 4; ++y)
        {
            for (uint32_t x = 0; x < 4; ++x)
            {
                Cell& cell = expected[x + y * 4];
                if (inside(from, x, y) && !inside(to, x, y))
                    cell.erase(std::find(cell.begin(), cell.end(), &mover));
                if (inside(to, x, y) && !inside(from, x, y))
                    cell.push_back(&mover);
            }
        }
        EXPECT_EQ(Snapshot(m_map), expected) << c.what;
        m_map.Shutdown();
    }
}

TEST_F(EntitiesMap, QueriesReportEveryOverlappingObjectOnce)
{
    LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 64.0f, 10.0f));
    CProbeObject square(XYBox(10.0f, 10.0f, 20.0f, 20.0f)); // over 2 × 2 cells
    m_map.RegisterObject(&square);
    EXPECT_EQ(Query(m_map, XYBox(0.0f, 0.0f, 64.0f, 64.0f)), Cell({&square}));
    EXPECT_EQ(Query(m_map, XYBox(18.0f, 18.0f, 40.0f, 40.0f)), Cell({&square})) << "from its last cell";
    EXPECT_EQ(Query(m_map, XYBox(20.0f, 5.0f, 30.0f, 10.0f)), Cell({&square})) << "touching counts";
    EXPECT_EQ(Query(m_map, XYBox(21.0f, 21.0f, 30.0f, 30.0f)), Cell()) << "same cell, boxes apart";
    EXPECT_EQ(Query(m_map, Box(Vec3(0.0f, 0.0f, 2.0f), Vec3(64.0f, 64.0f, 3.0f))), Cell()) << "apart in height";
    m_map.UnregisterObject(&square);

    // Seeded boxes of every size: the walk finds what a look at every object finds.
    GRand.RandomInit(1234);
    const auto draw = [](float extent)
    {
        const float x = GRand.Random() * 80.0f - 8.0f, y = GRand.Random() * 80.0f - 8.0f;
        const float z = GRand.Random() * 4.0f;
        return Box(Vec3(x, y, z), Vec3(x + GRand.Random() * extent, y + GRand.Random() * extent, z + 1.0f));
    };
    std::vector<std::unique_ptr<CProbeObject>> objects;
    for (int i = 0; i < 200; ++i)
    {
        objects.push_back(std::make_unique<CProbeObject>(draw(i % 4 == 0 ? 40.0f : 6.0f)));
        m_map.RegisterObject(objects.back().get());
    }
    for (int q = 0; q < 100; ++q)
    {
        const Box query = draw(q % 2 ? 30.0f : 3.0f);
        std::vector<CEntityMapObject*> expected;
        for (const auto& object : objects)
        {
            const Box& b = object->m_box;
            bool overlap = true;
            for (int axis = 0; axis < 3; ++axis)
                overlap = overlap && b.max[axis] >= query.min[axis] && b.min[axis] <= query.max[axis];
            if (overlap)
                expected.push_back(object.get());
        }
        std::vector<CEntityMapObject*> found = Query(m_map, query);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << q;
    }
    for (const auto& object : objects)
        m_map.UnregisterObject(object.get());
}

TEST_F(EntitiesMap, PostPhysicsTickPollsUpdateableObjectsOncePerInterval)
{
    CEntitiesMap& map = GAgentsManager.m_entitiesMap;
    LayOut(map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 64.0f, 10.0f));
    CProbeObject polled(XYBox(1.0f, 1.0f, 2.0f, 2.0f), true, 2.0f);
    CProbeObject still(XYBox(1.0f, 1.0f, 2.0f, 2.0f));
    map.RegisterObject(&polled);
    map.RegisterObject(&still);
    polled.MoveTo(XYBox(40.0f, 40.0f, 41.0f, 41.0f));
    still.MoveTo(XYBox(40.0f, 40.0f, 41.0f, 41.0f));

    // Time 0 is not past the first update time 0.
    GAgentsManager.PostPhysicsTick();
    EXPECT_EQ(map.GetCell(0, 0).Count(), 2u);
    m_clock.m_time = 0.5f;
    GAgentsManager.PostPhysicsTick();
    EXPECT_EQ(Cell(map.GetCell(2, 2).begin(), map.GetCell(2, 2).end()), Cell({&polled}));
    EXPECT_EQ(Cell(map.GetCell(0, 0).begin(), map.GetCell(0, 0).end()), Cell({&still})) << "only polled objects";
    EXPECT_FLOAT_EQ(polled.m_nextUpdateTime, 2.5f);

    // Moves before the next update time wait for it.
    polled.MoveTo(XYBox(60.0f, 1.0f, 61.0f, 2.0f));
    m_clock.m_time = 2.5f;
    GAgentsManager.PostPhysicsTick();
    EXPECT_EQ(map.GetCell(2, 2).Count(), 1u);
    m_clock.m_time = 2.75f;
    GAgentsManager.PostPhysicsTick();
    EXPECT_EQ(map.GetCell(2, 2).Count(), 0u);
    EXPECT_EQ(map.GetCell(3, 0).Count(), 1u);
    EXPECT_FLOAT_EQ(polled.m_nextUpdateTime, 4.75f);

    // An unchanged position does no map work, even with a new box; a NaN
    // position counts as moved.
    polled.m_box = XYBox(1.0f, 1.0f, 2.0f, 2.0f);
    m_clock.m_time = 5.0f;
    polled.Update();
    EXPECT_EQ(map.GetCell(3, 0).Count(), 1u);
    EXPECT_FLOAT_EQ(polled.m_nextUpdateTime, 7.0f);
    polled.m_where.x = std::numeric_limits<float>::quiet_NaN();
    m_clock.m_time = 7.5f;
    polled.Update();
    EXPECT_EQ(Cell(map.GetCell(0, 0).begin(), map.GetCell(0, 0).end()), Cell({&still, &polled}));

    map.UnregisterObject(&polled);
    map.UnregisterObject(&still);
}

TEST_F(EntitiesMap, UpdatePositionRefilesOnlyAMovedObject)
{
    CEntitiesMap& map = GAgentsManager.m_entitiesMap;
    LayOut(map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 64.0f, 10.0f));
    CProbeObject object(XYBox(1.0f, 1.0f, 2.0f, 2.0f));
    map.RegisterObject(&object);
    object.m_box = XYBox(40.0f, 1.0f, 41.0f, 2.0f);
    EXPECT_FALSE(object.UpdatePosition()) << "same position, the box is not read";
    EXPECT_EQ(map.GetCell(0, 0).Count(), 1u);
    object.m_where = Vec3(40.5f, 1.5f, 0.5f);
    EXPECT_TRUE(object.UpdatePosition());
    EXPECT_EQ(map.GetCell(0, 0).Count(), 0u);
    EXPECT_EQ(map.GetCell(2, 0).Count(), 1u);
    EXPECT_EQ(object.GetCachedPosition(), object.m_where);
    map.UnregisterObject(&object);
}

TEST_F(EntitiesMap, ShutdownAndReinitialiseKeepWhatThePollAndTheCellsNeed)
{
    LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(32.0f, 32.0f, 10.0f));
    CProbeObject polled(XYBox(1.0f, 1.0f, 20.0f, 2.0f), true);
    CProbeObject plain(XYBox(20.0f, 20.0f, 21.0f, 21.0f));
    m_map.RegisterObject(&polled);
    m_map.RegisterObject(&plain);
    const Grid start = Snapshot(m_map);

    // The same count again keeps every cell's list.
    m_map.Initialize();
    EXPECT_EQ(Snapshot(m_map), start);

    m_map.Shutdown();
    EXPECT_EQ(m_map.GetUpdatedObjects().Count(), 1u) << "the polled list stays";
    m_map.UnregisterObject(&plain);
    m_map.UnregisterObject(&polled);
    EXPECT_EQ(m_map.GetUpdatedObjects().Count(), 0u);
    EXPECT_EQ(m_map.GetCellsX(), 0);

    // A fresh grid starts empty.
    m_map.Initialize();
    EXPECT_EQ(Snapshot(m_map), Grid(9));
}

// An object deleted while registered takes itself out: no cell lists it and
// no poll reaches it, before or after the map's shutdown. A map that goes
// first lets go of the objects it still lists.
TEST_F(EntitiesMap, AnObjectDeletedWithoutUnregisterLeavesTheMap)
{
    const struct
    {
        const char* what;
        bool polled;
        bool shutDown; // the map shuts down before the object goes
        bool twice;    // registered a second time, as a script may
    } cases[] = {
        {"listed", false, false, false},
        {"listed and polled", true, false, false},
        {"polled after the map's shutdown", true, true, false},
        {"registered twice", true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LayOut(m_map, Vec3(0.0f, 0.0f, 0.0f), Vec3(32.0f, 16.0f, 10.0f)); // 3 × 2 cells
        CProbeObject stays(XYBox(1.0f, 1.0f, 2.0f, 2.0f), true);
        auto gone = std::make_unique<CProbeObject>(XYBox(1.0f, 1.0f, 20.0f, 2.0f), c.polled);
        m_map.RegisterObject(gone.get());
        m_map.RegisterObject(&stays);
        if (c.twice)
            m_map.RegisterObject(gone.get());
        if (c.shutDown)
            m_map.Shutdown();
        gone.reset();

        m_clock.m_time += 10.0f;
        m_map.Update();
        EXPECT_EQ(Cell(m_map.GetUpdatedObjects().begin(), m_map.GetUpdatedObjects().end()), Cell({&stays}));
        if (!c.shutDown)
        {
            EXPECT_EQ(Snapshot(m_map), Grid({{&stays}, {}, {}, {}, {}, {}}));
        }
        m_map.UnregisterObject(&stays);
        m_map.Shutdown();
    }

    CProbeObject outlives(XYBox(1.0f, 1.0f, 20.0f, 2.0f), true);
    {
        CEntitiesMap map;
        LayOut(map, Vec3(0.0f, 0.0f, 0.0f), Vec3(32.0f, 16.0f, 10.0f));
        map.RegisterObject(&outlives);
    }
    // Deleting it now must not reach the map that went.
}

// A skinned mesh that shows a ragdoll it does not own.
class CRagdollMesh : public CEntitySkinnedMesh
{
public:
    void Show(CPhysicsRagdoll* ragdoll) { m_ragdoll = ragdoll; }
    ~CRagdollMesh() override { m_ragdoll = nullptr; }
};

// Puts the ragdoll's three bodies (pelvis, spine, head: capsules of radius
// 0.12 and half length 0.1 along z) around a point, the head at it.
void PlaceBodies(CPhysicsRagdoll& ragdoll, const Vec3& head)
{
    const float offsets[3] = {-0.5f, -0.25f, 0.0f};
    for (int bone = 0; bone < 3; ++bone)
        ragdoll.GetRigidBodyForRagdollBone(bone)->setPosition(hkVector4f(head.x, head.y, head.z + offsets[bone]));
}

// The kit writer's three-body ragdoll as the kit file data\tests\ragdoll,
// loaded (m_resource; null when it does not load) for the helper's life.
class CRagdollFile
{
public:
    CRagdollFile()
    {
        hkResource* made = KitWriter::MakeFixture("ragdoll");
        if (!made)
            return;
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
        made->removeReference();
        GFileSystem.SetVirtualFile(m_file, reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
        m_resource = GHavokRes.GetRes(String("data\\tests\\ragdoll"), 0);
    }
    ~CRagdollFile()
    {
        if (m_resource)
            m_resource->RemoveRef(0);
        GHavokRes.Shutdown();
        GFileSystem.RemoveVirtualFile(m_file);
    }
    CRagdollFile(const CRagdollFile&) = delete;
    CRagdollFile& operator=(const CRagdollFile&) = delete;

    CHavokRes* m_resource = nullptr;

private:
    const String m_file{"data\\tests\\ragdoll.hkt"};
};

TEST_F(EntitiesMap, BoneObjectsFollowTheirRagdollBone)
{
    CTestWorld world;
    CRagdollFile file;
    CHavokRes* resource = file.m_resource;
    ASSERT_NE(resource, nullptr);
    {
        CRagdollMesh mesh;
        CPhysicsRagdoll ragdoll(resource, nullptr, &mesh);
        ASSERT_NE(ragdoll.GetRigidBodyForRagdollBone(2), nullptr);
        PlaceBodies(ragdoll, Vec3(20.0f, 4.0f, 1.0f));

        CSkinnedBoneMapObject bone(&mesh, 2);
        EXPECT_EQ(bone.GetCachedPosition(), Vec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(bone.GetCachedBBox(), Box::Empty());
        EXPECT_EQ(bone.m_nextUpdateTime, 0.0f);
        EXPECT_EQ(bone.m_updateInterval, 1.75f);
        EXPECT_TRUE(bone.IsUpdatedByEntityMap());
        EXPECT_EQ(bone.InternalGetEntity(), &mesh);
        EXPECT_EQ(bone.InternalGetPrivateId(), 2);
        EXPECT_EQ(bone.GetBoneId(), 2);
        EXPECT_EQ(bone.InternalGetBBox(), Box::Empty()) << "no ragdoll";

        mesh.Show(&ragdoll);
        CEntitiesMap& map = GAgentsManager.m_entitiesMap;
        LayOut(map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 64.0f, 10.0f));
        bone.Register();
        const Vec3 head = bone.GetCachedPosition();
        EXPECT_NEAR(head.x, 20.0f, 1e-4f) << "the head body's centre of mass";
        EXPECT_NEAR(head.y, 4.0f, 1e-4f);
        EXPECT_NEAR(head.z, 1.0f, 1e-4f);
        const Box box = bone.GetCachedBBox();
        EXPECT_LT(box.min.z, 0.5f) << "the box of every body of the bone's piece";
        EXPECT_GT(box.max.z, 1.0f);
        EXPECT_EQ(Cell(map.GetCell(1, 0).begin(), map.GetCell(1, 0).end()), Cell({&bone}));
        const std::vector<CEntityMapObject*> found = Query(map, XYBox(0.0f, 0.0f, 64.0f, 64.0f));
        ASSERT_EQ(found, Cell({&bone}));
        EXPECT_EQ(found[0]->InternalGetEntity(), &mesh);

        PlaceBodies(ragdoll, Vec3(50.0f, 50.0f, 1.0f));
        m_clock.m_time = 1.0f;
        GAgentsManager.PostPhysicsTick();
        EXPECT_EQ(map.GetCell(3, 3).Count(), 1u);
        EXPECT_FLOAT_EQ(bone.m_nextUpdateTime, 2.75f);

        bone.Unregister();
        EXPECT_EQ(map.GetCell(3, 3).Count(), 0u);
        EXPECT_EQ(map.GetUpdatedObjects().Count(), 0u);
    }
}
// A registered bone is polled in the game's time: a bone whose centre of
// mass stays is never re-filed (even when the rest of its piece moves), a
// moving one is re-filed at most once every 1.75 s, and while the game is
// paused (its time stands) never.
TEST_F(EntitiesMap, ABoneIsRefiledAtMostEveryIntervalOfGameTime)
{
    CTestWorld world;
    CRagdollFile file;
    CHavokRes* resource = file.m_resource;
    ASSERT_NE(resource, nullptr);
    {
        CRagdollMesh mesh;
        CPhysicsRagdoll ragdoll(resource, nullptr, &mesh);
        mesh.Show(&ragdoll);
        const Vec3 near(20.0f, 4.0f, 1.0f), far(50.0f, 50.0f, 1.0f);
        PlaceBodies(ragdoll, near);
        CEntitiesMap& map = GAgentsManager.m_entitiesMap;
        LayOut(map, Vec3(0.0f, 0.0f, 0.0f), Vec3(64.0f, 64.0f, 10.0f));
        CSkinnedBoneMapObject bone(&mesh, 2);
        bone.Register();
        const Box filedBox = bone.GetCachedBBox();

        enum EMove
        {
            STAYS,
            PIECE_FAR, // the other bodies away, the head where it is
            HEAD_FAR,
            HEAD_NEAR,
        };
        struct SStep
        {
            float m_time;
            EMove m_move;
            uint16_t m_cellX, m_cellY; // where the bone is filed after the poll
        };
        const SStep steps[] = {
            {0.5f, PIECE_FAR, 1, 0},                      // polled, not moved: stays filed with its box
            {1.0f, HEAD_FAR, 1, 0},                       // moved before the next poll (2.25)
            {2.0f, STAYS, 1, 0},                          // paused: the time stands...
            {2.0f, STAYS, 1, 0},                          // ...however many ticks pass
            {2.0f, STAYS, 1, 0},     {2.3f, STAYS, 3, 3}, // past 2.25: re-filed, next poll at 4.05
            {3.0f, HEAD_NEAR, 3, 3}, {4.0f, STAYS, 3, 3}, {4.1f, STAYS, 1, 0},
            {6.0f, STAYS, 1, 0},     {8.0f, STAYS, 1, 0}, // still: never re-filed
        };
        for (const SStep& step : steps)
        {
            SCOPED_TRACE(step.m_time);
            if (step.m_move == PIECE_FAR)
                for (int body = 0; body < 2; ++body)
                    ragdoll.GetRigidBodyForRagdollBone(body)->setPosition(hkVector4f(far.x, far.y, far.z));
            if (step.m_move == HEAD_FAR || step.m_move == HEAD_NEAR)
                PlaceBodies(ragdoll, step.m_move == HEAD_FAR ? far : near);
            m_clock.m_time = step.m_time;
            GAgentsManager.PostPhysicsTick();
            EXPECT_EQ(bone.GetCel()[0], step.m_cellX);
            EXPECT_EQ(bone.GetCel()[1], step.m_cellY);
            EXPECT_EQ(
                Cell(map.GetCell(step.m_cellX, step.m_cellY).begin(), map.GetCell(step.m_cellX, step.m_cellY).end()),
                Cell({&bone}));
            if (step.m_time < 2.3f)
            {
                EXPECT_EQ(bone.GetCachedBBox(), filedBox) << "not re-filed";
            }
        }
        bone.Unregister();
    }
}
} // namespace

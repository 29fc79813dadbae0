// The render scene on one thread: registration on its three grids with the
// grids' parameters and always-visible lists, moves queued from the Update
// calls and applied by the flush with stable indices, merges, the box
// queries and the object reads, the per-fragment-list scratch arrays, the
// last frame's visibility bits, and the occluder store as the BSP sees it.
#include "engine/visibility/RenderScene.h"
#include "tests/engine/visibility/VisGridCheck.h"

#include "core/log/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using VisGridCheck::AsSet;
using VisGridCheck::Cube;
using VisGridCheck::GridFault;

// Distinct non-null object pointers for the records, as the scene takes
// them.
void* SceneObject(uintptr_t n) { return reinterpret_cast<void*>(0x1000 + n * 16); }

class CSceneWarnings : public CLog
{
public:
    CSceneWarnings()
    {
        SetMask(LOG_WARNING);
        GLogSystem.TraceLog(this);
    }
    ~CSceneWarnings() override { GLogSystem.UnTraceLog(this); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_lines.push_back(text); }
    std::vector<std::string> m_lines;
};

// The three grids through the scene's calls for that kind of object.
enum EKind
{
    Entities,
    Lights,
    EnvMaps,
};

const char* KindName(EKind kind) { return kind == Entities ? "entities" : kind == Lights ? "lights" : "env maps"; }

uint16_t Add(CRenderScene& scene, EKind kind, uintptr_t n, const Box& box, EAlwaysVisibleLevel level)
{
    switch (kind)
    {
        case Entities: return scene.AddEntity(SceneObject(n), uint16_t(n), box, 50.0f, level);
        case Lights: return scene.AddLight(SceneObject(n), uint16_t(n), box, 50.0f, level);
        default: return scene.AddEnvMap(SceneObject(n), uint16_t(n), box, level);
    }
}

void Update(CRenderScene& scene, EKind kind, uint16_t index, const Box& box, EAlwaysVisibleLevel level)
{
    switch (kind)
    {
        case Entities: scene.UpdateEntityMT(index, box, 50.0f, level); break;
        case Lights: scene.UpdateLightMT(index, box, 50.0f, level); break;
        default: scene.UpdateEnvMapMT(index, box, level); break;
    }
}

void Remove(CRenderScene& scene, EKind kind, uint16_t index, EAlwaysVisibleLevel level)
{
    switch (kind)
    {
        case Entities: scene.RemoveEntity(index, level); break;
        case Lights: scene.RemoveLight(index, level); break;
        default: scene.RemoveEnvMap(index, level); break;
    }
}

const CVisGrid& GridOf(const CRenderScene& scene, EKind kind)
{
    return kind == Entities ? scene.m_entityGrid : kind == Lights ? scene.m_lightGrid : scene.m_envMapGrid;
}

void Touching(const CRenderScene& scene, EKind kind, const Box& box, TDynArray<uint16_t>& out)
{
    switch (kind)
    {
        case Entities: scene.GetObjectsTouchingBox(box, out); break;
        case Lights: scene.GetLightsTouchingBox(box, out); break;
        default: scene.GetEnvMapsTouchingBox(box, out); break;
    }
}

// The object pointer and number the scene hands back for a grid index.
std::pair<void*, uint32_t> Read(const CRenderScene& scene, EKind kind, uint16_t index)
{
    switch (kind)
    {
        case Entities:
        {
            void* object = nullptr;
            uint32_t chunk = 0xFFFFFFFF;
            scene.GetEntity(index, object, chunk);
            return {object, chunk};
        }
        case Lights:
        {
            CEntityLight* light = nullptr;
            scene.GetLight(index, light);
            return {light, GridOf(scene, kind).m_objects[index].m_id};
        }
        default:
        {
            CEntityEnvMap* envMap = nullptr;
            scene.GetEnvMap(index, envMap);
            return {envMap, GridOf(scene, kind).m_objects[index].m_id};
        }
    }
}

CVisConvex Quad(float x, unsigned corners = 4)
{
    CVisConvex polygon;
    const Vec3 all[] = {{x, 0, 0}, {x, 1, 0}, {x, 1, 1}, {x, 0, 1}, {x, 0.5f, 1.5f}};
    for (unsigned i = 0; i < corners; ++i)
        polygon.Add(all[i], i & 1);
    return polygon;
}

// The x of every polygon the BSP was given, with its name.
std::vector<std::pair<float, std::string>> BSPInput(const CRenderScene& scene)
{
    std::vector<std::pair<float, std::string>> out;
    for (uint32_t i = 0; i < scene.m_bsp.m_convexes.Count(); ++i)
        out.emplace_back(scene.m_bsp.m_convexes[i].m_vertices[0].x, scene.m_bsp.m_names[i].c_str());
    return out;
}
} // namespace

TEST(RenderSceneGrids, EachGridIsBuiltWithItsParametersAndItsRoot)
{
    CRenderScene scene;
    struct SCase
    {
        EKind kind;
        short depth;
    } cases[] = {{Entities, 12}, {Lights, 8}, {EnvMaps, 8}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(KindName(c.kind));
        const CVisGrid& grid = GridOf(scene, c.kind);
        EXPECT_EQ(grid.m_maxDepth, c.depth);
        EXPECT_EQ(grid.m_mergeThreshold, 8);
        EXPECT_EQ(grid.m_splitThreshold, 12);
        EXPECT_EQ(grid.m_bounds.min.x, -1024.0f);
        EXPECT_EQ(grid.m_bounds.max.y, 1024.0f);
        EXPECT_EQ(grid.m_nodes.Count(), 1u);
    }
    EXPECT_EQ(scene.m_cameraViewProj, Matrix::Identity());
    EXPECT_EQ(scene.m_cameraInvViewProj, Matrix::Identity());
    EXPECT_EQ(scene.m_shadowMatrix, Matrix::Identity());
    EXPECT_TRUE(scene.m_cameraBeamTree.IsEmpty());
}

// Each object lands in its own grid only, and there in the node tree, the
// always-visible list or the menu list by its level; a light added
// EAVL_Normal sits in the light grid's always-visible list, which no pass
// gathers.
TEST(RenderSceneRegistration, ObjectsGoToTheirGridAndTheListOfTheirLevel)
{
    struct SCase
    {
        EKind kind;
        EAlwaysVisibleLevel level;
    } cases[] = {
        {Entities, EAVL_None}, {Entities, EAVL_Normal}, {Entities, EAVL_Menu}, {Lights, EAVL_None},
        {Lights, EAVL_Normal}, {Lights, EAVL_Menu},     {EnvMaps, EAVL_None},  {EnvMaps, EAVL_Normal},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(KindName(c.kind)) + ", level " + std::to_string(c.level));
        CRenderScene scene;
        const uint16_t index = Add(scene, c.kind, 7, Cube(Vec3(10, 20, 5), 1), c.level);
        ASSERT_NE(index, CVisGrid::None);
        for (EKind other : {Entities, Lights, EnvMaps})
            EXPECT_EQ(GridOf(scene, other).m_objects.Count(), other == c.kind ? 1u : 0u) << KindName(other);
        const CVisGrid& grid = GridOf(scene, c.kind);
        EXPECT_EQ(AsSet(grid.m_alwaysVisible),
                  c.level == EAVL_Normal ? std::set<uint16_t>{index} : std::set<uint16_t>{});
        EXPECT_EQ(AsSet(grid.m_menuVisible), c.level == EAVL_Menu ? std::set<uint16_t>{index} : std::set<uint16_t>{});
        EXPECT_EQ(grid.m_nodes[0].m_objectCount, c.level == EAVL_None ? 1 : 0);
        EXPECT_EQ(Read(scene, c.kind, index), std::make_pair(SceneObject(7), 7u));

        Remove(scene, c.kind, index, c.level);
        EXPECT_TRUE(grid.m_alwaysVisible.Empty());
        EXPECT_TRUE(grid.m_menuVisible.Empty());
        EXPECT_EQ(grid.m_objects[index].m_object, nullptr);
        EXPECT_EQ(GridFault(grid), "");
    }
}

// Moves out of their node wait for the flush, which applies all three
// grids' queues; every object keeps its index, and the box queries find it
// where it went.
TEST(RenderSceneRegistration, FlushAppliesTheMovesOfAllThreeGridsKeepingIndices)
{
    CRenderScene scene;
    std::vector<uint16_t> indices[3];
    for (EKind kind : {Entities, Lights, EnvMaps})
        for (uintptr_t n = 0; n < 40; ++n)
            indices[kind].push_back(
                Add(scene, kind, n, Cube(Vec3(-500.0f + float(n) * 3.0f, -400.0f, 100.0f), 0.5f), EAVL_None));
    for (EKind kind : {Entities, Lights, EnvMaps})
        for (uintptr_t n = 0; n < 40; ++n)
            Update(scene, kind, indices[kind][n], Cube(Vec3(300.0f + float(n) * 3.0f, 600.0f, 100.0f), 0.5f),
                   EAVL_None);

    const Box before = Cube(Vec3(-500.0f, -400.0f, 100.0f), 200.0f);
    const Box after(Vec3(250.0f, 550.0f, 90.0f), Vec3(450.0f, 650.0f, 110.0f));
    for (EKind kind : {Entities, Lights, EnvMaps})
    {
        SCOPED_TRACE(KindName(kind));
        EXPECT_EQ(GridOf(scene, kind).m_pendingUpdates.Count(), 40u);
    }
    scene.FlushVisGridUpdates();
    for (EKind kind : {Entities, Lights, EnvMaps})
    {
        SCOPED_TRACE(KindName(kind));
        const CVisGrid& grid = GridOf(scene, kind);
        EXPECT_EQ(grid.m_pendingUpdates.Count(), 0u);
        EXPECT_EQ(GridFault(grid), "");
        TDynArray<uint16_t> found;
        Touching(scene, kind, before, found);
        EXPECT_TRUE(found.Empty());
        Touching(scene, kind, after, found);
        EXPECT_EQ(AsSet(found), std::set<uint16_t>(indices[kind].begin(), indices[kind].end()));
        for (uintptr_t n = 0; n < 40; ++n)
        {
            const uint16_t index = indices[kind][n];
            EXPECT_EQ(Read(scene, kind, index), std::make_pair(SceneObject(n), uint32_t(n)));
            EXPECT_NEAR(grid.GetObjectBox(index).min.x, 299.5f + float(n) * 3.0f, 0.01f);
        }
    }
    // Environment maps carry no distance limit, whatever the caller had.
    for (uint16_t index : indices[EnvMaps])
        EXPECT_EQ(scene.m_envMapGrid.m_objects[index].m_visibilityDistance, -2.0f);
    EXPECT_EQ(scene.m_entityGrid.m_objects[indices[Entities][0]].m_visibilityDistance, 50.0f);
}

TEST(RenderSceneRegistration, MergeCollapsesTheSparseNodesOfAllThreeGrids)
{
    CRenderScene scene;
    std::vector<uint16_t> indices[3];
    for (EKind kind : {Entities, Lights, EnvMaps})
        for (uintptr_t n = 0; n < 13; ++n)
            indices[kind].push_back(
                Add(scene, kind, n, Cube(Vec3(100.0f + float(n), 100.0f, 100.0f), 0.1f), EAVL_None));
    for (EKind kind : {Entities, Lights, EnvMaps})
    {
        ASSERT_NE(GridOf(scene, kind).m_nodes[0].m_firstChild, CVisGrid::None) << KindName(kind);
        for (uintptr_t n = 0; n < 10; ++n)
            Remove(scene, kind, indices[kind][n], EAVL_None);
    }
    scene.Merge();
    for (EKind kind : {Entities, Lights, EnvMaps})
    {
        SCOPED_TRACE(KindName(kind));
        const CVisGrid& grid = GridOf(scene, kind);
        EXPECT_EQ(grid.m_nodes[0].m_firstChild, CVisGrid::None);
        EXPECT_EQ(grid.m_nodes[0].m_objectCount, 3);
        EXPECT_EQ(GridFault(grid), "");
    }
}

TEST(RenderSceneQueries, TempGatherIndicesAreEmptiedPerFragmentListAndKeepTheirMemory)
{
    CRenderScene scene;
    for (uint32_t list = 0; list < CRenderScene::FragmentListCount; ++list)
    {
        TDynArray<uint16_t>& indices = scene.GetTempGatherIndices(list);
        for (uint16_t i = 0; i <= list; ++i)
            indices.PushBack(i);
    }
    TDynArray<uint16_t>& three = scene.GetTempGatherIndices(3);
    EXPECT_EQ(three.Count(), 0u);
    EXPECT_GE(three.Capacity(), 4u);
    EXPECT_EQ(&three, &scene.GetTempGatherIndices(3));
    // The other lists' arrays are their own.
    EXPECT_EQ(scene.m_tempGatherIndices[7].Count(), 8u);
    EXPECT_EQ(scene.m_tempGatherIndices[0].Count(), 1u);
    EXPECT_NE(&scene.GetTempGatherIndices(2), &three);
}

TEST(RenderSceneQueries, VisibleLastFrameIsFalseForRecordsNewerThanThePass)
{
    CRenderScene scene;
    for (uintptr_t n = 0; n < 3; ++n)
        scene.AddEntity(SceneObject(n), 0, Cube(Vec3(float(n), 0, 0), 0.5f), -1.0f, EAVL_None);
    // The last pass saw the three records, and the camera saw record 1.
    scene.m_visibleLastFrame.Reserve(scene.m_entityGrid.m_objects.Count());
    scene.m_visibleLastFrame.ClearAll();
    scene.m_visibleLastFrame.SetIndex(1);
    const uint16_t fresh = scene.AddEntity(SceneObject(9), 0, Cube(Vec3(5, 0, 0), 0.5f), -1.0f, EAVL_None);
    ASSERT_EQ(fresh, 3);

    EXPECT_FALSE(scene.WasEntityVisibleLastFrame(0));
    EXPECT_TRUE(scene.WasEntityVisibleLastFrame(1));
    EXPECT_FALSE(scene.WasEntityVisibleLastFrame(fresh));
    EXPECT_FALSE(scene.WasEntityVisibleLastFrame(CVisGrid::None));
    CRenderScene untouched;
    EXPECT_FALSE(untouched.WasEntityVisibleLastFrame(0));
}

// Released slots are reused last-released first and stay out of the BSP;
// the BSP gets the slots in use in slot order with their names.
TEST(RenderSceneOccluders, ReleasedSlotsStayOutOfTheBSPAndAreReusedMostRecentFirst)
{
    CRenderScene scene;
    for (int i = 0; i < 4; ++i)
    {
        CVisConvex polygon = Quad(float(i));
        EXPECT_EQ(scene.AddConvex(polygon, ("wall" + std::to_string(i)).c_str()), uint32_t(i));
    }
    scene.RemoveConvex(1);
    scene.RemoveConvex(2);
    EXPECT_TRUE(scene.UpdateBSP());
    using Input = std::vector<std::pair<float, std::string>>;
    EXPECT_EQ(BSPInput(scene), (Input{{0.0f, "wall0"}, {3.0f, "wall3"}}));

    // Slot 2 went last, so it comes back first: with the new polygon whole
    // (fewer corners than the old one, its own edge flags) and the new name.
    CVisConvex triangle = Quad(7.0f, 3);
    triangle.m_edgeFlags = 0x4;
    EXPECT_EQ(scene.AddConvex(triangle, "pillar"), 2u);
    EXPECT_EQ(scene.m_convexes[2].m_vertexCount, 3);
    EXPECT_EQ(scene.m_convexes[2].m_edgeFlags, 0x4);
    EXPECT_STREQ(scene.m_convexNames[2].c_str(), "pillar");
    CVisConvex big = Quad(8.0f, 5);
    EXPECT_EQ(scene.AddConvex(big, ""), 1u);
    CVisConvex fresh = Quad(9.0f);
    EXPECT_EQ(scene.AddConvex(fresh, "late"), 4u);

    EXPECT_TRUE(scene.UpdateBSP());
    EXPECT_EQ(BSPInput(scene), (Input{{0.0f, "wall0"}, {8.0f, ""}, {7.0f, "pillar"}, {3.0f, "wall3"}, {9.0f, "late"}}));
    EXPECT_EQ(scene.m_bsp.m_convexes[1].m_vertexCount, 5);
}

// A slot released twice, or one that the store no longer has (kept by an
// occluder across a map unload), would later hand one slot to two polygons
// or write past the store: both are refused with a warning.
TEST(RenderSceneOccluders, ReleasingASlotNotInUseIsRefused)
{
    CRenderScene scene;
    CVisConvex a = Quad(1.0f), b = Quad(2.0f);
    scene.AddConvex(a, "a");
    scene.AddConvex(b, "b");
    scene.RemoveConvex(0);
    CSceneWarnings log;
    scene.RemoveConvex(0);
    scene.RemoveConvex(5);
    ASSERT_EQ(log.m_lines.size(), 2u);
    EXPECT_NE(log.m_lines[0].find("CRenderScene::RemoveConvex"), std::string::npos) << log.m_lines[0];
    EXPECT_EQ(scene.m_freeConvexSlots.Count(), 1u);

    CVisConvex c = Quad(3.0f), d = Quad(4.0f);
    EXPECT_EQ(scene.AddConvex(c, "c"), 0u);
    EXPECT_EQ(scene.AddConvex(d, "d"), 2u);
    scene.UpdateBSP();
    using Input = std::vector<std::pair<float, std::string>>;
    EXPECT_EQ(BSPInput(scene), (Input{{3.0f, "c"}, {2.0f, "b"}, {4.0f, "d"}}));
}

TEST(RenderSceneOccluders, ClearBSPEmptiesTheStoreAndTheBSP)
{
    CRenderScene scene;
    CVisConvex a = Quad(1.0f), b = Quad(2.0f);
    scene.AddConvex(a, "a");
    scene.AddConvex(b, "b");
    scene.RemoveConvex(0);
    scene.UpdateBSP();
    ASSERT_EQ(scene.m_bsp.m_convexes.Count(), 1u);

    scene.ClearBSP();
    EXPECT_EQ(scene.m_convexes.Count(), 0u);
    EXPECT_EQ(scene.m_convexNames.Count(), 0u);
    EXPECT_EQ(scene.m_freeConvexSlots.Count(), 0u);
    EXPECT_EQ(scene.m_bsp.m_convexes.Count(), 0u);
    EXPECT_EQ(scene.m_bsp.m_names.Count(), 0u);
    // A slot from before the unload is not handed out again.
    scene.RemoveConvex(1);
    CVisConvex c = Quad(3.0f);
    EXPECT_EQ(scene.AddConvex(c, "c"), 0u);
    scene.UpdateBSP();
    EXPECT_EQ(BSPInput(scene), (std::vector<std::pair<float, std::string>>{{3.0f, "c"}}));
}

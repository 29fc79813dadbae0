// The rain map over a test world: the bake of a level without geometry and
// its file, the loader's checks (damaged and stale files leave no map), the
// box clipping, the queries over a hand-made grid, which contacts block
// rain, and the emitter groups' pausing and following of the camera.
#include "engine/effects/particles/RainMap.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Bakes, saves, reloads and queries rain maps against an in-memory file, then drives the debug
// drawing and the emitter groups. The fixture gives the world a map name and registers a virtual
// file under that name plus ".rainmap", so Generate and Load meet there without touching the disk.
// Settings prepares a map for a real bake, while HandMade skips the bake and fills the grid
// directly, which lets the query cases choose the roof height. Maps are mostly locals; the console
// command works on the global GRainMap, so that case saves and restores it.
extern CVar VRainEnable;
extern CVar VRainLock;
extern CVar VShowRainMap;

namespace
{
constexpr const char* Map = "tests\\rainmap\\level";
constexpr const char* File = "tests\\rainmap\\level.rainmap";
// Room for the largest bake made here: the 4 x 30 m box of the dot cases has 9 x 61 cells of two
// bytes after a 44-byte header, 1142 bytes in all.
constexpr uint32_t Capacity = 64 * 1024;

class RainMap : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_world->m_mapName = String(Map);
        // The null content with a capacity gives the bake an empty buffer to write into. The path
        // must stay the world's map name with ".rainmap" added, since the map derives its file
        // path from that name.
        GFileSystem.SetVirtualFile(String(File), nullptr, Capacity);
    }
    void TearDown() override
    {
        GFileSystem.RemoveVirtualFile(String(File));
        CGlobalStateTest::TearDown();
    }
    // A used, enabled map over the user box with the rain straight down.
    void Settings(CRainMap& map, const Box& box)
    {
        map.m_rainMapUsed = true;
        map.m_enabled = true;
        map.m_userBox = box;
        map.m_pitch = map.m_yaw = 0.0f;
        // The rain direction is derived from pitch and yaw, so it has to be updated after both are
        // set.
        map.UpdateRainDir();
    }
    std::vector<uint8_t> FileBytes()
    {
        std::vector<uint8_t> bytes(Capacity);
        const int32_t read = GFileSystem.ReadFileToBuffer(String(File), bytes.data(), Capacity);
        // The vector starts at full capacity and is cut to the bytes read. A result of zero or
        // less becomes an empty vector; cast straight to size_t, a negative one would ask for an
        // enormous size.
        bytes.resize(read > 0 ? size_t(read) : 0);
        return bytes;
    }
    void WriteFile(const std::vector<uint8_t>& bytes)
    {
        // The old entry goes first, so that the new one has exactly the size of the bytes given.
        // The truncated files depend on this: their loader has to see the shorter length.
        GFileSystem.RemoveVirtualFile(String(File));
        GFileSystem.SetVirtualFile(String(File), reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()));
    }
    // Overwrites a field at a byte offset by memcpy, so the offset needs no alignment. Nothing
    // checks the range: at + sizeof(T) must lie within the vector. The type must be spelled out
    // where a literal would deduce another, as in Put<uint32_t>(b, 0, 2).
    template <class T>
    static void Put(std::vector<uint8_t>& bytes, size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    template <class T>
    static T Get(const std::vector<uint8_t>& bytes, size_t at)
    {
        T value;
        std::memcpy(&value, bytes.data() + at, sizeof(T));
        return value;
    }

    CTestWorld m_world;
};

// Ten metres at two cells a metre, both edges counted, make 21 cells each way. That gives 441
// cells and a file of 44 + 2 * 441 = 926 bytes, the numbers used throughout.
const Box TenBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(10.0f, 10.0f, 10.0f));

TEST_F(RainMap, GenerateWritesTheFileThatLoadTakesBack)
{
    CRainMap map;
    Settings(map, TenBox);
    {
        CWarningLog log(LOG_INFO | LOG_WARNING | LOG_ERROR);
        map.Generate();
        EXPECT_TRUE(log.HasLine("Generating rain map:\n"));
        EXPECT_EQ(log.Count("."), 21 + 0) << "one dot per row below 20 rows of 21";
        EXPECT_TRUE(log.HasLine("Saving rain map\n"));
    }
    EXPECT_EQ(map.m_filePath, String(File));
    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 926u);
    // The header opens with the version and the two cell counts. The box follows as six floats
    // from byte 12, so byte 24 is the maximum's x, and the cells start at byte 44.
    EXPECT_EQ(Get<uint32_t>(bytes, 0), 3u);
    EXPECT_EQ(Get<uint32_t>(bytes, 4), 21u);
    EXPECT_EQ(Get<uint32_t>(bytes, 8), 21u);
    EXPECT_EQ(Get<float>(bytes, 24), 10.0f);
    // With no geometry in the world nothing stops the rain, so each cell holds 0, the bottom of
    // the box. The assertion ends the test at the first wrong byte instead of reporting hundreds.
    for (size_t at = 44; at < bytes.size(); ++at)
        ASSERT_EQ(bytes[at], 0) << at;

    CRainMap loaded;
    Settings(loaded, TenBox);
    CWarningLog log(LOG_INFO | LOG_ERROR);
    loaded.Load();
    EXPECT_TRUE(log.HasLine("Loading rain map\n"));
    EXPECT_EQ(loaded.GetCellCountX(), 21u);
    EXPECT_EQ(loaded.GetCellCountY(), 21u);
    EXPECT_EQ(loaded.m_cells.Count(), 441u);
}

TEST_F(RainMap, TheConsoleCommandBakesTheLoadedLevel)
{
    // Both names are dropped before CCommandsFx is made, so the command executed below is the one
    // that comes with this object. They are dropped again at the end while the object still lives,
    // so no registration outlasts it.
    GCommands.UnRegisterFunction(String("rain_map_generate"));
    GCommands.UnRegisterFunction(String("fx_dump_stats"));
    CCommandsFx commands;
    CCommands::CCommandCallReturn result;
    TDynArray<String> args;
    args.PushBack(String("rain_map_generate"));
    EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallHelp, args, result));
    EXPECT_EQ(result.m_text, String("rain_map_generate"));

    // The command takes no map and bakes the global one, so GRainMap is set up for the run and put
    // back afterwards for the tests that follow.
    const CRainMap saved = GRainMap;
    Settings(GRainMap, TenBox);
    EXPECT_TRUE(GCommands.Execute(CCommands::eCommandCallExecute, args, result));
    EXPECT_EQ(FileBytes().size(), 926u);
    GRainMap = saved;
    GCommands.UnRegisterFunction(String("rain_map_generate"));
    GCommands.UnRegisterFunction(String("fx_dump_stats"));
}

TEST_F(RainMap, ProgressDotsAndUnusedMaps)
{
    // Only the y size matters, as a dot stands for a row. 5 m gives 11 rows and a dot for each; 20
    // m gives 41 rows, and every second one from 0 to 40 makes 21 dots; 30 m gives 61 rows, and
    // every third one makes 21 again.
    const struct
    {
        float sizeY;
        int dots; // rows 0, step, 2 step ...
    } cases[] = {{5.0f, 11}, {10.0f, 21}, {20.0f, 21}, {30.0f, 21}};
    for (const auto& c : cases)
    {
        CRainMap map;
        Settings(map, Box(Vec3(0, 0, 0), Vec3(4, c.sizeY, 4)));
        CWarningLog log(LOG_INFO);
        map.Generate();
        int dots = 0;
        for (const std::string& line : log.m_lines)
            dots += line == ".";
        EXPECT_EQ(dots, c.dots) << c.sizeY;
    }

    CRainMap map;
    Settings(map, TenBox);
    // An unused map is turned away before its file path is built. Generate says so in the log,
    // while Load stays silent and does not even report the file as missing.
    map.m_rainMapUsed = false;
    CWarningLog log(LOG_INFO | LOG_ERROR);
    map.Generate();
    EXPECT_TRUE(log.HasLine("Rain map not used on this level!\n"));
    EXPECT_FALSE(log.Has("Saving"));
    map.Load();
    EXPECT_FALSE(log.Has("Rain map not found"));
    EXPECT_EQ(map.m_filePath, String());
}

TEST_F(RainMap, LoadRefusesDamagedAndStaleFiles)
{
    CRainMap baker;
    Settings(baker, TenBox);
    baker.Generate();
    const std::vector<uint8_t> good = FileBytes();
    ASSERT_EQ(good.size(), 926u);

    // Each case spoils one thing in a good file or in the map's settings. A null damage leaves the
    // bytes whole, so the stale cases fail by the settings alone.
    const struct
    {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        void (*settings)(CRainMap&);
    } cases[] = {
        {"short cells", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, nullptr},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(20); }, nullptr},
        {"wrong version", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 0, 2); }, nullptr},
        {"W and H not the box's",
         [](std::vector<uint8_t>& b)
         {
             // 3 * 147 is 441, the same product as 21 * 21, so the file's length still fits its
             // header. Only a comparison of each count with the box's own can refuse it.
             Put<uint32_t>(b, 4, 3);
             Put<uint32_t>(b, 8, 147);
         },
         nullptr},
        {"product wraps to zero",
         [](std::vector<uint8_t>& b)
         {
             // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits. A length check on that product
             // would ask for no cells at all and accept any file that has a header.
             Put<uint32_t>(b, 4, 0x10000);
             Put<uint32_t>(b, 8, 0x10000);
         },
         nullptr},
        {"box moved", [](std::vector<uint8_t>& b) { Put<float>(b, 12, 0.001f); }, nullptr},
        {"stale pitch", nullptr, [](CRainMap& m) { m.m_pitch += 0.002f; }},
        {"stale yaw", nullptr, [](CRainMap& m) { m.m_yaw -= 0.002f; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(good);
        CRainMap map;
        Settings(map, TenBox);
        // Loading the good file first leaves a live grid in the map. The counts of 0 after the
        // second Load therefore show that a refusal clears the earlier grid, rather than that none
        // was ever there.
        map.Load();
        ASSERT_EQ(map.GetCellCountX(), 21u) << "a whole file loads first";
        std::vector<uint8_t> bytes = good;
        if (c.damage)
            c.damage(bytes);
        WriteFile(bytes);
        if (c.settings)
            c.settings(map);
        CWarningLog log(LOG_INFO | LOG_ERROR);
        map.Load();
        EXPECT_TRUE(log.HasLine("Rain map invalid, please regenerate!\n"));
        EXPECT_FALSE(log.Has("Loading rain map"));
        EXPECT_EQ(map.GetCellCountX(), 0u);
        EXPECT_EQ(map.GetCellCountY(), 0u);
        EXPECT_FALSE(map.IsRaining(Vec3(5, 5, 5)));
    }

    // The whole file again loads; a pitch within 0.001 still matches.
    WriteFile(good);
    CRainMap map;
    Settings(map, TenBox);
    // Set after Settings, so the direction still belongs to pitch 0: the loader compares the
    // angles themselves. The stale cases above differ by 0.002, just outside the tolerance.
    map.m_pitch = 0.0009f;
    map.Load();
    EXPECT_EQ(map.GetCellCountX(), 21u);

    GFileSystem.RemoveVirtualFile(String(File));
    CWarningLog log(LOG_ERROR);
    map.Load();
    EXPECT_TRUE(log.HasLine("Rain map not found, please generate!\n"));
    EXPECT_EQ(map.GetCellCountX(), 0u);
}

TEST_F(RainMap, BoxClipping)
{
    // The warning is expected as the only line, or no line at all. A box too thin in z alone, 1 m
    // here, is replaced whole by the small cube. When a box is too large, its z range is treated
    // on its own: 1800 m is clipped to -511..511, while 0..3 is kept.
    const struct
    {
        Box user;
        Box expected;
        const char* warning;
    } cases[] = {
        {TenBox, TenBox, nullptr},
        {Box(Vec3(0, 0, 0), Vec3(10, 10, 1)), Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)),
         "Rainmap bouding box is too small, clipping rainmap to 2x2 meters\n"},
        {Box::Empty(), Box(Vec3(-1, -1, -1), Vec3(1, 1, 1)),
         "Rainmap bouding box is too small, clipping rainmap to 2x2 meters\n"},
        {Box(Vec3(0, 0, -900), Vec3(1100, 1100, 900)), Box(Vec3(-511, -511, -511), Vec3(511, 511, 511)),
         "Rainmap bouding box is too large, clipping rainmap to 1022x1022 meters\n"},
        {Box(Vec3(-1000, 0, 0), Vec3(1000, 1100, 3)), Box(Vec3(-511, -511, 0), Vec3(511, 511, 3)),
         "Rainmap bouding box is too large, clipping rainmap to 1022x1022 meters\n"},
        // 2047 x 2049 cells, the largest grid within the limit.
        {Box(Vec3(0, 0, 0), Vec3(1023, 1024, 4)), Box(Vec3(0, 0, 0), Vec3(1023, 1024, 4)), nullptr},
    };
    for (const auto& c : cases)
    {
        CRainMap map;
        map.m_userBox = c.user;
        CWarningLog log;
        map.UpdateBBoxWS();
        EXPECT_EQ(map.m_rainBox, c.expected) << c.user.max.x;
        if (c.warning)
            EXPECT_EQ(log.m_lines, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(log.m_lines.empty());
    }
}

// A map over 0..10 with the rain straight down, its cells all v.
void HandMade(CRainMap& map, uint16_t v)
{
    map.m_rainMapUsed = map.m_enabled = true;
    map.m_pitch = map.m_yaw = 0.0f;
    map.UpdateRainDir();
    map.m_rainBox = TenBox;
    map.m_cellCountX = map.m_cellCountY = 21;
    // The cell count has to match the two dimensions, 21 * 21, because the queries index the array
    // through them. The box is written straight to m_rainBox, so no clipping takes place.
    map.m_cells.Resize(441);
    for (uint16_t& cell : map.m_cells)
        cell = v;
}

TEST_F(RainMap, IsRaining)
{
    CRainMap map;
    // A cell stores its surface as a fraction of the box height in 16 bits: 32768 / 65535 * 10 is
    // 5.0001 m. Points at 2 m are below it and dry, points at 8 m are in the rain.
    HandMade(map, 32768); // a roof just above 5 m
    const struct
    {
        Vec3 point;
        bool raining;
    } cases[] = {
        {Vec3(5, 5, 2), false},    {Vec3(5, 5, 8), true},    {Vec3(-3, 5, 2), true},
        {Vec3(5, 12, 2), true},    {Vec3(9.9f, 5, 2), true}, // the lookup scales by W: index 21
        {Vec3(9.7f, 5, 2), false}, {Vec3(5, 5, -4), false},  // below the box floor: projected, t = 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.IsRaining(c.point), c.raining) << c.point.x << " " << c.point.y << " " << c.point.z;

    // The point lies outside the grid, where it rained a moment ago, so the false answers can only
    // come from the two flags.
    map.m_enabled = false;
    EXPECT_FALSE(map.IsRaining(Vec3(-3, 5, 2)));
    map.m_enabled = true;
    map.m_rainMapUsed = false;
    EXPECT_FALSE(map.IsRaining(Vec3(-3, 5, 2)));
}

TEST_F(RainMap, StreakAndSplashPlacement)
{
    // The cell value 19661 is a roof at 19661 / 65535 * 10 = 3 m. A streak's length is the drop
    // from emitter to surface: 9 - 3 = 6. A splash is moved down by that drop, 5 - 3 = 2, and is
    // refused when the drop is 6, with 4 left in the length.
    const struct
    {
        const char* name;
        uint16_t cell;
        float z;
        bool splash;
        bool placed;
        float length;
        float offsetZ;
    } cases[] = {
        {"open streak", 0, 6.0f, false, true, 6.0f, 0.0f},
        {"streak above a roof", 19661, 9.0f, false, true, 6.0f, 0.0f},
        {"streak blocked at the emitter", 32768, 5.0f, false, false, 0.0f, 0.0f},
        {"splash on a roof within reach", 19661, 5.0f, true, true, 2.0f, -2.0f},
        {"splash too far above", 0, 6.0f, true, false, 4.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRainMap map;
        HandMade(map, c.cell);
        // The outputs start at values no case expects, so the checks after the call also prove
        // that a refused particle still gets its offset, direction and length written.
        Vec3 offset(9, 9, 9), direction(0, 0, 0);
        float length = -1.0f;
        EXPECT_EQ(map.GetRainStreakParams(Vec3(5, 5, c.z), Vec3(0, 0, 0), c.splash, 0.0f, offset, direction, length),
                  c.placed);
        EXPECT_NEAR(length, c.length, 1e-3f);
        EXPECT_NEAR(direction.z, 1.0f, 1e-6f) << "up the rain";
        EXPECT_NEAR(offset.z, c.offsetZ, 1e-3f);
        // The x of 5 becomes 5 / 10 * 21 = 10.5, which rounds to cell 11. Cells stand 0.5 m apart,
        // so the particle moves from 5 to 5.5.
        EXPECT_NEAR(offset.x, 0.5f, 1e-4f) << "the lookup's cell 11 sits at 5.5";
    }

    // Outside the grid a streak falls its full length, a splash never.
    CRainMap map;
    HandMade(map, 0);
    Vec3 offset, direction;
    float length = 0.0f;
    EXPECT_TRUE(map.GetRainStreakParams(Vec3(30, 5, 30), Vec3(0, 0, 0), false, 0.0f, offset, direction, length));
    EXPECT_FLOAT_EQ(length, 20.0f);
    EXPECT_FALSE(map.GetRainStreakParams(Vec3(30, 5, 3), Vec3(0, 0, 0), true, 0.0f, offset, direction, length));

    // Without a map no particle is placed.
    CRainMap empty;
    // The flags are on but there are no cells. This differs from a point outside an existing grid,
    // where a streak is still placed.
    empty.m_rainMapUsed = empty.m_enabled = true;
    EXPECT_FALSE(empty.GetRainStreakParams(Vec3(5, 5, 5), Vec3(0, 0, 0), false, 0.0f, offset, direction, length));
}

TEST_F(RainMap, WhichContactsBlockRain)
{
    using I = CPhysicsEntityInfo;
    // A static mesh blocks in state 2 whatever its body or mass, and in state 0 only with a body
    // of mass 0. The other rows each change one of these conditions and let the rain through.
    const struct
    {
        int kind;
        int state;
        bool body;
        float mass;
        bool blocks;
    } cases[] = {
        {I::OWNER_STATIC_MESH, 2, false, 1.0f, true},  {I::OWNER_STATIC_MESH, 0, true, 0.0f, true},
        {I::OWNER_STATIC_MESH, 0, true, 5.0f, false},  {I::OWNER_STATIC_MESH, 0, false, 0.0f, false},
        {I::OWNER_STATIC_MESH, 1, true, 0.0f, false},  {I::OWNER_STATIC_MESH, 3, true, 0.0f, false},
        {I::OWNER_SKINNED_MESH, 2, true, 0.0f, false}, {I::OWNER_NONE, 0, true, 0.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRainMap::Blocks(c.kind, c.state, c.body, c.mass), c.blocks)
            << c.kind << " " << c.state << " " << c.body << " " << c.mass;
}

// "r_show_rain_map" marks each cell of a window of at most 100 x 100 around
// the camera with a line up the rain from its blocking surface, then fills
// the rain box at 0.3 of its alpha.
TEST_F(RainMap, DebugDrawingMarksTheCellsAroundTheCamera)
{
    GLineRender = CLineRender();
    GLineRender.Init(25000);
    ASSERT_NE(GLineRender.GetGeometry(), nullptr);
    m_world->SpawnCamera();
    CEntityCamera* camera = m_world->GetCamera();
    const struct
    {
        const char* name;
        bool on;
        uint32_t cells; // each way, over a box of 0.5 m per cell
        Vec3 eye;
        unsigned lineVertices;
    } cases[] = {
        {"off", false, 21, Vec3(5, 5, 1), 0},
        {"the whole small map", true, 21, Vec3(5, 5, 1), 2 * 441},
        {"a window in the middle", true, 151, Vec3(37, 37, 1), 2 * 100 * 100},
        {"a window at the corner", true, 151, Vec3(-20, 0, 1), 2 * 100 * 100},
        {"the far edge cuts it", true, 151, Vec3(74, 37, 1), 2 * 52 * 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRainMap map;
        HandMade(map, 32768);
        map.m_rainBox = Box(Vec3(0, 0, 0), Vec3(0.5f * float(c.cells - 1), 0.5f * float(c.cells - 1), 10));
        map.m_cellCountX = map.m_cellCountY = c.cells;
        map.m_cells.Resize(c.cells * c.cells);
        for (uint16_t& cell : map.m_cells)
            cell = 32768;
        camera->m_position = c.eye;
        // Fragments and vertices pile up across calls, so the list and the line buffer are both
        // emptied before each case; otherwise the counts would include the previous one.
        GRender.GetCurrentRenderList().Reset();
        GLineRender.GetGeometry()->Restart();
        VShowRainMap.ForceSet(c.on ? 1 : 0);
        map.GatherRenderList();
        VShowRainMap.ForceSet(0);

        unsigned lines = 0, faces = 0;
        const auto* vertices = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        for (const SFragmentObject& f : GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments)
        {
            // Other fragments may share the list, so only those using the line renderer's stream
            // in this sort group are counted. Their vertices start at m_baseVertex in the common
            // buffer.
            if (f.m_geometry != GLineRender.m_streamId || f.m_sortGroup != SG_ComposeMaterial)
                continue;
            const UtilVertex* v = vertices + f.m_baseVertex;
            // The filled box is told from the line batches by its count: 12 triangles make 36
            // vertices. Its alpha is 0.3 * 255 = 76.5, rounded to 77, which is 0x4D.
            if (f.m_count == 36)
            {
                faces += f.m_count;
                EXPECT_EQ(v->m_color, 0x4DFF00FFu) << "the box at 0.3 of the alpha";
                continue;
            }
            lines += f.m_count;
            for (unsigned i = 0; i + 1 < f.m_count; i += 2)
            {
                ASSERT_NEAR(v[i].m_pos.z, 5.0f, 1e-3f) << "on the roof";
                ASSERT_NEAR(v[i + 1].m_pos.z, 5.2f, 1e-3f) << "0.2 up the rain";
                ASSERT_EQ(v[i].m_color, 0xFFFF00FFu);
            }
        }
        EXPECT_EQ(lines, c.lineVertices);
        EXPECT_EQ(faces, c.on ? 36u : 0u);
        // The box is drawn with a reduced alpha scale, which must be back at 1 afterwards or later
        // lines would be drawn faint.
        EXPECT_EQ(GLineRender.m_alphaScale, 1.0f);
    }
    GRender.GetCurrentRenderList().Reset();
    GLineRender.Shutdown();
    GLineRender = CLineRender();
    m_world->DespawnCamera();
}

TEST_F(RainMap, EmitterGroupsPauseAndFollowTheCamera)
{
    // A group with two emitters, a dummy, and an emitter one level deeper.
    auto make = [](CEntity* e, CEntity* parent)
    {
        e->Attach(GWorld);
        if (parent)
            e->SetParent(parent);
        return e;
    };
    std::vector<std::unique_ptr<CEntity>> owned;
    CEntity* group = make(owned.emplace_back(new CEntity(CEntity::TYPE_DUMMY)).get(), nullptr);
    auto* first =
        static_cast<CEntityParticleEmitter*>(make(owned.emplace_back(new CEntityParticleEmitter()).get(), group));
    auto* second =
        static_cast<CEntityParticleEmitter*>(make(owned.emplace_back(new CEntityParticleEmitter()).get(), group));
    CEntity* dummy = make(owned.emplace_back(new CEntity(CEntity::TYPE_DUMMY)).get(), group);
    auto* deeper =
        static_cast<CEntityParticleEmitter*>(make(owned.emplace_back(new CEntityParticleEmitter()).get(), dummy));

    CRainMap map;
    map.SetRainFXID(unsigned(group->GetId()));
    map.SetRainSplashFXID(99999);
    EXPECT_EQ(map.m_rainEmitter, group);
    EXPECT_EQ(map.m_splashEmitter, nullptr) << "an id naming no entity";

    map.PauseRainEmitters(true);
    EXPECT_FALSE(first->m_paused) << "not while the map is unused";
    map.m_rainMapUsed = map.m_enabled = true;
    // The refused call above must not have been remembered as the current state, or this one would
    // count as a repeat and leave the emitters running.
    map.PauseRainEmitters(true);
    EXPECT_TRUE(first->m_paused);
    EXPECT_TRUE(second->m_paused);
    EXPECT_FALSE(deeper->m_paused) << "only direct children";
    // The flag is cleared behind the map's back. It stays cleared because the map compares the
    // request with its own last state, not with the emitters.
    first->m_paused = false;
    map.PauseRainEmitters(true);
    EXPECT_FALSE(first->m_paused) << "the same state again touches nothing";
    map.PauseRainEmitters(false);
    EXPECT_FALSE(second->m_paused);

    // The tick pauses while r_rain_enable is off and moves the group over
    // the camera unless r_rain_lock is set.
    m_world->SpawnCamera();
    const Vec3 eye = static_cast<CEntity*>(m_world->GetCamera())->GetWorldPosition();
    VRainEnable.Set(0);
    map.PreTransformTick();
    EXPECT_TRUE(second->m_paused);
    // The group goes 10 m above the camera even while it is paused: following depends on the lock
    // alone.
    EXPECT_EQ(group->GetLocalPosition(), eye + Vec3(0, 0, 10));
    VRainEnable.Set(1);
    VRainLock.Set(1);
    // The camera moves 5 m along x under the lock. The group keeping its old place shows that the
    // tick skipped the move, while the pause was still lifted.
    static_cast<CEntity*>(m_world->GetCamera())->SetLocalPosition(eye + Vec3(5, 0, 0));
    map.PreTransformTick();
    EXPECT_FALSE(second->m_paused);
    EXPECT_EQ(group->GetLocalPosition(), eye + Vec3(0, 0, 10));
    VRainLock.Set(0);

    // Children were made after their parents, so detaching in reverse order takes each child out
    // of the world before its parent.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        (*it)->Detach(GWorld);
    m_world->DespawnCamera();
}
} // namespace

// The rain map of the sample map: baked from its sections with the level
// script's rain settings, it keeps the rain off the floor under the low
// ceiling and lets it fall on the open floor; the level's rain-map file is
// that bake, so the game loads it.
//
// IRONVALE_WRITE_RAIN_MAP=<path> writes the bake there as well (how the
// level's file is made again after its sections or its rain change).
#include "engine/effects/particles/RainMap.h"

#include "core/files/FileSystem.h"
#include "tests/engine/world/SampleMapScene.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr const char* File = "data/levels/sample/sample.rainmap";
constexpr uint32_t Capacity = 64 * 1024;

class RainMapSampleMap : public CSampleMapScene
{
protected:
    void SetUp() override
    {
        CSampleMapScene::SetUp();
        GFileSystem.SetVirtualFile(String(File), nullptr, Capacity);
        m_saved = GRainMap;
        GRainMap.Clear();
    }
    void TearDown() override
    {
        GRainMap = m_saved;
        GFileSystem.RemoveVirtualFile(String(File));
        CSampleMapScene::TearDown();
    }
    // The level script's rain settings, as its PlaceRain sets them.
    static void ApplyLevelRain()
    {
        const CScriptObject rain = GSquirrel.m_rootTable.GetSubElement("q_SampleLevel").GetSubElement("Rain");
        const CScriptObject box = rain.GetSubElement("Box");
        ASSERT_EQ(box.GetSize(), 6);
        GRainMap.m_rainMapUsed = GRainMap.m_enabled = true;
        GRainMap.m_userBox = Box(
            Vec3(box.GetSubElement(0).GetFloat(), box.GetSubElement(2).GetFloat(), box.GetSubElement(4).GetFloat()),
            Vec3(box.GetSubElement(1).GetFloat(), box.GetSubElement(3).GetFloat(), box.GetSubElement(5).GetFloat()));
        GRainMap.m_pitch = rain.GetFloat("Pitch") * 0.017453292f;
        GRainMap.m_yaw = rain.GetFloat("Yaw") * 0.017453292f;
        GRainMap.m_height = rain.GetFloat("Height");
        GRainMap.UpdateRainDir();
    }
    static std::vector<uint8_t> Bytes(const std::string& path, bool virtualFile)
    {
        if (!virtualFile)
        {
            const std::string text = ReadSampleMapFile(path);
            return std::vector<uint8_t>(text.begin(), text.end());
        }
        std::vector<uint8_t> bytes(Capacity);
        const int32_t read = GFileSystem.ReadFileToBuffer(String(path.c_str()), bytes.data(), Capacity);
        bytes.resize(read > 0 ? size_t(read) : 0);
        return bytes;
    }

    CRainMap m_saved;
};

TEST_F(RainMapSampleMap, TheCeilingKeepsTheRainOffAndTheLevelsFileIsTheBake)
{
    ApplyLevelRain();
    GRainMap.Generate();
    ASSERT_EQ(GRainMap.GetCellCountX(), 41u) << "the floor's 20 m at two cells a metre";
    const std::vector<uint8_t> baked = Bytes(File, true);
    ASSERT_EQ(baked.size(), CRainMap::HEADER_SIZE + 2u * 41u * 41u);
    if (const char* out = std::getenv("IRONVALE_WRITE_RAIN_MAP"))
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(baked.data()), baked.size());

    // Under the roof (x and y within -8..-4) no floor point is in the rain;
    // on the open floor south of the conveyor and west of the ramp, every one.
    EXPECT_FALSE(GRainMap.IsRaining(Vec3(-6.0f, -6.0f, 0.5f)));
    EXPECT_TRUE(GRainMap.IsRaining(Vec3(0.0f, -3.0f, 0.5f)));
    for (float x = -7.5f; x <= -4.5f; x += 1.0f)
        for (float y = -7.5f; y <= -4.5f; y += 1.0f)
            EXPECT_FALSE(GRainMap.IsRaining(Vec3(x, y, 0.1f))) << x << " " << y;
    for (float x = -3.0f; x <= 0.0f; x += 1.0f)
        for (float y = -9.0f; y <= -2.0f; y += 1.0f)
            EXPECT_TRUE(GRainMap.IsRaining(Vec3(x, y, 0.1f))) << x << " " << y;

    // The file the level loads is this bake, and it loads.
    const std::vector<uint8_t> level =
        Bytes(std::string(IRONVALE_SOURCE_DATA) + "/levels/sample/sample.rainmap", false);
    EXPECT_EQ(level, baked) << "make the level's file again: IRONVALE_WRITE_RAIN_MAP=<path> runs this test's bake";
    GRainMap.Clear();
    ApplyLevelRain();
    CWarningLog log(LOG_INFO | LOG_ERROR);
    GRainMap.Load();
    EXPECT_TRUE(log.HasLine("Loading rain map\n"));
    EXPECT_FALSE(GRainMap.IsRaining(Vec3(-6.0f, -6.0f, 0.5f)));
}
} // namespace

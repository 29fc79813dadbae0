// The sample level loaded as the console's "map levels/sample" loads it: the
// entry script's LoadMap runs the level script of the sample data and its
// Load, over the sample map, its breakable systems and the game's script
// classes and managers. A second load takes down what the first one made:
// the world holds the same entities, water volumes, physics systems and
// agents after each.
#include "engine/physics/PhysicsWater.h"
#include "tests/engine/world/SampleLevelGameScripts.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
class SampleLevelReloadTest : public CSampleLevelGameScripts
{
public:
    // What stands in the world: entities (all, attached), water volumes,
    // the agent ids of the registered physics systems, and agents.
    struct SWorldContents
    {
        int entities = 0;
        int attached = 0;
        int volumes = 0;
        std::vector<int> systems;
        int agents = 0;

        bool operator==(const SWorldContents&) const = default;
    };

protected:
    SWorldContents Contents() const
    {
        SWorldContents contents;
        for (uint32_t id = 0; id < World().GetEntityTableSize(); ++id)
            if (const CEntity* entity = World().GetEntity(int(id)))
            {
                ++contents.entities;
                contents.attached += entity->IsAttached() ? 1 : 0;
            }
        for (unsigned id = 1; id <= std::numeric_limits<uint16_t>::max(); ++id)
            contents.volumes += Physics().m_water.GetWater(id) ? 1 : 0;
        for (const auto& system : GAgentsManager.m_physicsSystems)
            contents.systems.push_back(system.first);
        contents.agents = World().GetAgentsCount();
        return contents;
    }
};

void PrintTo(const SampleLevelReloadTest::SWorldContents& c, std::ostream* out)
{
    *out << c.entities << " entities (" << c.attached << " attached), " << c.volumes << " volumes, systems "
         << testing::PrintToString(c.systems) << ", " << c.agents << " agents";
}

TEST_F(SampleLevelReloadTest, ASecondLoadLeavesWhatTheFirstOneLeft)
{
    CWarningLog log(LOG_DEBUG | LOG_INFO | LOG_WARNING | LOG_ERROR);
    LoadMap("levels/sample");
    const SWorldContents first = Contents();
    // The sections, the pool and the five systems (the pool's crate among
    // them) with the player.
    EXPECT_EQ(first.volumes, 1);
    EXPECT_EQ(first.systems, (std::vector<int>{101, 102, 103, 104, 106}));
    EXPECT_EQ(first.agents, 1);
    EXPECT_EQ(World().GetLevelMeshes().Count(), uint32_t(SECTION_COUNT));

    LoadMap("levels/sample");
    EXPECT_EQ(Contents(), first);
    // The lift of the first load's platform is over: the world's events
    // move nothing that the second load did not place.
    CScriptCallObject(GSquirrel.m_world).CallMethod("Update").Argument(5.0f);
    EXPECT_EQ(Contents(), first);
    std::vector<std::string> loaded; // the world's line at each map load
    int pools = 0;                   // the level's line of its pool
    for (const std::string& line : log.m_lines)
    {
        EXPECT_EQ(line.find("Problem running squirrel call"), std::string::npos) << line;
        if (line.rfind("World: map ", 0) == 0)
            loaded.push_back(line);
        if (line.rfind("level pool: ", 0) == 0)
        {
            ++pools;
            EXPECT_NE(line.find("; 1 water volume(s) in the world\n"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(pools, 2);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1], loaded[0]);
    EXPECT_EQ(loaded[0].rfind("World: map data/levels/sample/sample in state full: 7 sections, ", 0), 0u) << loaded[0];

    // The world script's release unloads the level: nothing it placed stays.
    CScriptCallObject(GSquirrel.m_world).CallMethod("Release");
    const SWorldContents released = Contents();
    EXPECT_EQ(released.volumes, 0);
    EXPECT_TRUE(released.systems.empty());
    EXPECT_EQ(released.agents, 0);
    EXPECT_TRUE(World().GetLevelMeshes().Empty());
}
} // namespace

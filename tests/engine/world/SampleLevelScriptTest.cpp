// The sample level's script tables, run in the real script host: the level
// script of the sample data reads whole into the records the shell places,
// and members that do not read are named and leave the level as it was.
#include "tests/engine/world/SampleLevel.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Gives the tests below one path from script text to level record: the text runs in the fixture's
// script host, leaves its table in the root slot q_SampleLevel, and ReadLevelTables turns that
// slot into an SLevel. The tests differ only in the text they pass and in what they expect back.
class SampleLevelScript : public ScriptHostTest
{
protected:
    // Runs the script and reads its q_SampleLevel table.
    bool Read(const std::string& script, SLevel& level, std::string& error)
    {
        // A script that fails to run never reaches the reader, so the level stays untouched. The
        // message is one that no case below expects, so a typing mistake in a case's table shows
        // up as a wrong error and can't pass for a refused member.
        if (!RunScript(script))
        {
            error = "the script does not run";
            return false;
        }
        // The reader reports through the engine's String; it is copied to a std::string so the
        // tests can stream it and compare it with plain literals.
        String message;
        const bool read = ReadLevelTables(Root("q_SampleLevel"), level, message);
        error = message.c_str();
        return read;
    }
};

TEST_F(SampleLevelScript, TheSampleDataLevelScriptReadsWhole)
{
    // Binary mode hands the script host the file's bytes as they are, without newline translation.
    std::ifstream file(std::string(IRONVALE_SOURCE_DATA) + "/scripts/levels/sample.nut", std::ios::binary);
    const std::string script{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that did not open reads as an empty string, so a wrong data path stops the test here
    // and not later as a puzzling reader error.
    ASSERT_FALSE(script.empty());
    SLevel level;
    std::string error;
    // The reader's own message is streamed out on failure, so the log names the member that did
    // not read.
    ASSERT_TRUE(Read(script, level, error)) << error;

    // The map's own data: sections by path, the initial state among the states.
    const CScriptObject table = Root("q_SampleLevel");
    ASSERT_TRUE(table.GetSubElement("Sections").IsArray());
    EXPECT_EQ(table.GetSubElement("Sections").GetSize(), 7);
    EXPECT_STREQ(table.GetSubElement("Sections").GetString(0), "data\\levels\\sample\\floor");
    const CScriptObject states = table.GetSubElement("States");
    ASSERT_TRUE(states.IsTable());
    // InitialState holds a key of States, not a state itself: the string is looked up in the
    // table.
    EXPECT_TRUE(states.Exist(table.GetString("InitialState")));
    // The two states are written in different forms: "full" is counted directly, with all 7
    // sections, while "open" keeps its list in a Sections member, one section short.
    EXPECT_EQ(states.GetSubElement("full").GetSize(), 7);
    EXPECT_EQ(states.GetSubElement("open").GetSubElement("Sections").GetSize(), 6);

    // Z up: the camera above the floor, the crates standing on it.
    EXPECT_EQ(level.m_camera.m_up, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_GT(level.m_camera.m_position.z, 1.0f);
    ASSERT_TRUE(level.m_hasSun);
    EXPECT_GT(level.m_sun.m_pitch, 0.0f);
    // Asserted, not expected, because the lines below index into the array; the same holds for the
    // counts of lights and characters.
    ASSERT_EQ(level.m_meshes.Count(), 3u);
    for (const SLevelMesh& crate : level.m_meshes)
    {
        EXPECT_EQ(crate.m_path, String("data\\meshes\\crate"));
        EXPECT_GE(crate.m_position.z, 0.5f);
        EXPECT_EQ(crate.m_up, Vec3(0.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(level.m_meshes[1].m_yaw, 30.0f);
    ASSERT_EQ(level.m_lights.Count(), 3u);
    EXPECT_EQ(level.m_lights[0].m_type, 0u);
    EXPECT_EQ(level.m_lights[0].m_colour, Vec3(1.0f, 0.85f, 0.7f));
    const SLevelLight& spot = level.m_lights[2];
    EXPECT_EQ(spot.m_type, 1u);
    // Compared with a tolerance, since the length of a unit vector stored in floats may miss 1 by
    // a rounding error.
    EXPECT_NEAR(spot.m_direction.Length(), 1.0f, 1e-6f);
    EXPECT_LT(spot.m_direction.z, 0.0f); // shining down
    // The level keeps angles in degrees, as the script writes them; MakeLightObject turns them
    // into radians for the light record.
    EXPECT_EQ(spot.m_innerAngle, 20.0f);
    EXPECT_EQ(spot.m_outerAngle, 30.0f);

    // The humanoid: skeleton, mesh and ragdoll of the sample data's humanoid,
    // standing on the floor in front of the camera.
    ASSERT_EQ(level.m_characters.Count(), 1u);
    const SLevelCharacter& humanoid = level.m_characters[0];
    EXPECT_EQ(humanoid.m_skeleton, String("data\\meshes\\humanoid"));
    EXPECT_EQ(humanoid.m_mesh, String("data\\meshes\\humanoid"));
    EXPECT_EQ(humanoid.m_ragdoll, String("data\\meshes\\humanoid"));
    EXPECT_EQ(humanoid.m_position.z, 0.0f);
    EXPECT_GT(humanoid.m_position.y, level.m_camera.m_position.y);
    EXPECT_EQ(humanoid.m_up, Vec3(0.0f, 0.0f, 1.0f));
}

// The table has no Camera, Sun or Lights, and its entries carry only their required paths, so
// everything else checked here comes from the records' defaults.
TEST_F(SampleLevelScript, MissingMembersKeepTheirDefaults)
{
    SLevel level;
    std::string error;
    ASSERT_TRUE(Read("::q_SampleLevel <- { Props = [ { Mesh = \"m\" } ], "
                     "Characters = [ { Skeleton = \"s\", Mesh = \"m\" } ] };",
                     level, error))
        << error;
    EXPECT_FALSE(level.m_hasSun);
    EXPECT_TRUE(level.m_lights.Empty());
    ASSERT_EQ(level.m_meshes.Count(), 1u);
    EXPECT_EQ(level.m_meshes[0].m_position, Vec3(0.0f, 0.0f, 0.0f));
    // Compared with a freshly made SLevelCamera, so the test still holds if the default fov
    // changes.
    EXPECT_EQ(level.m_camera.m_fov, SLevelCamera().m_fov);
    // A character without a ragdoll has none.
    ASSERT_EQ(level.m_characters.Count(), 1u);
    EXPECT_EQ(level.m_characters[0].m_skeleton, String("s"));
    EXPECT_TRUE(level.m_characters[0].m_ragdoll.IsEmpty());
    EXPECT_EQ(level.m_characters[0].m_yaw, 0.0f);
}

TEST_F(SampleLevelScript, MembersThatDoNotReadAreNamedAndLeaveTheLevelAsItWas)
{
    // Each row is the text assigned to q_SampleLevel and the whole message expected for it.
    // Messages start with the member, and array entries count from 0: in the row with a "point"
    // and a "sun" light the first reads well with its Type alone, so the error names Lights[1].
    // Several rows sit right on a limit, such as a Fov of 180 or an outer angle of 90, and show
    // that the limit itself is refused.
    const struct
    {
        const char* table;
        const char* error;
    } cases[] = {
        {"5", "the level is not a table"},
        {"{ Camera = 1 }", "Camera: not a table"},
        {"{ Camera = { Fov = \"wide\" } }", "Camera: Fov is not a number"},
        {"{ Camera = { Position = [0, 1] } }", "Camera: Position takes 3 numbers"},
        {"{ Camera = { Position = [0, 1, \"2\"] } }", "Camera: Position takes 3 numbers"},
        {"{ Camera = { Position = [0, 0, 2000000] } }", "Camera: Position is out of range"},
        {"{ Camera = { Fov = 180 } }", "Camera: the camera's fov must lie between 0 and 180 degrees"},
        {"{ Camera = { Near = 5, Far = 1 } }", "Camera: the camera needs 0 < near < far"},
        {"{ Camera = { Position = [0, 0, 0], Target = [0, 0, 0] } }", "Camera: the camera's target is its position"},
        {"{ Sun = { Colour = 1 } }", "Sun: Colour takes 3 numbers"},
        {"{ Lights = {} }", "Lights is not an array"},
        {"{ Lights = [ { Type = \"point\" }, { Type = \"sun\" } ] }",
         "Lights[1]: Type is neither \"point\" nor \"spot\""},
        {"{ Lights = [ { Type = \"point\", Range = 0 } ] }",
         "Lights[0]: a light needs 0 <= inner <= range and range > 0"},
        {"{ Lights = [ { Type = \"point\", Range = 2, Inner = 3 } ] }",
         "Lights[0]: a light needs 0 <= inner <= range and range > 0"},
        {"{ Lights = [ { Type = \"spot\", Direction = [0, 0, 0] } ] }", "Lights[0]: a spot light needs a direction"},
        {"{ Lights = [ { Type = \"spot\", Angles = [40, 30] } ] }",
         "Lights[0]: a spot light needs 0 <= inner angle <= outer angle < 90"},
        {"{ Lights = [ { Type = \"spot\", Angles = [40, 90] } ] }",
         "Lights[0]: a spot light needs 0 <= inner angle <= outer angle < 90"},
        {"{ Props = [ { Position = [0, 0, 0] } ] }", "Props[0]: Mesh is not a path"},
        {"{ Props = [ { Mesh = \"m\", Yaw = [1] } ] }", "Props[0]: Yaw is not a number"},
        {"{ Characters = { } }", "Characters is not an array"},
        {"{ Characters = [ 1 ] }", "Characters[0]: not a table"},
        {"{ Characters = [ { Mesh = \"m\" } ] }", "Characters[0]: Skeleton is not a path"},
        {"{ Characters = [ { Skeleton = \"s\", Mesh = \"\" } ] }", "Characters[0]: Mesh is not a path"},
        {"{ Characters = [ { Skeleton = \"s\", Mesh = \"m\", Ragdoll = 1 } ] }",
         "Characters[0]: Ragdoll is not a path"},
        {"{ Characters = [ { Skeleton = \"s\", Mesh = \"m\", Position = [0, 0] } ] }",
         "Characters[0]: Position takes 3 numbers"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        SLevel level;
        // A marker set before the read: no row's script contains 33, so finding it afterwards
        // means the failed read did not write the fov. In the row with Fov = 180, storing the
        // value before checking it would leave 180 here.
        level.m_camera.m_fov = 33.0f;
        std::string error;
        // Expected, not asserted, so one failing row does not hide the rest; the trace above tells
        // which table it was.
        EXPECT_FALSE(Read(std::string("::q_SampleLevel <- ") + c.table + ";", level, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(level.m_camera.m_fov, 33.0f);
    }
}
} // namespace

// QRender, Debug and QVisualDebug: the world-destruction report, type-path
// matching, the spotlight's angles, the camera's fade slots, error lines,
// the value tweaker, the timer, projection without a camera and the
// debug texts' lines.
#include "engine/movement/MoveAgent.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/visualdebug/VisualDebug.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityStaticMesh.h"
#include "squirrel/bind/RenderAndDebug.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using RenderAndDebugTest = ScriptManagersTest;
using SquirrelBind::CDebug;
} // namespace

// The same script call is judged three times while the world fills: with a sound carrier, then
// with a static mesh as well, then with a dummy entity and an agent on top. A mesh left behind
// adds a line but the answer stays true; only the last step turns it false. The camera is there
// throughout, and the empty first log shows that it is not reported either.
TEST_F(RenderAndDebugTest, WorldDestructionReport)
{
    CTestWorld world;
    auto* camera = new CEntityCamera();
    world->m_camera = camera;
    // A sound carrier is never reported.
    CEntity* carrier = CEntity::CreateDummyEntity();
    carrier->m_stateFlags |= CEntity::STATE_SOUND_CARRIER;
    {
        CWarningLog log;
        EXPECT_TRUE(ScriptValue("Debug.CheckWorldIsEmpty()").GetBool());
        EXPECT_TRUE(log.m_lines.empty());
    }

    auto* mesh = new CEntityStaticMesh();
    // The resource stays unloaded (no such file); its path is what counts.
    mesh->LoadGeometry(GGeomRes.GetRes(String("data/items/crate"), 0), String("*"));
    {
        // A new log for each step, so the exact line count covers this call alone.
        CWarningLog log;
        EXPECT_TRUE(ScriptValue("Debug.CheckWorldIsEmpty()").GetBool());
        ASSERT_EQ(log.m_lines.size(), 1u);
        // rfind with position 0 can match only at the very start, so this tests the prefix without
        // searching the rest of the line.
        EXPECT_EQ(log.m_lines[0].rfind("Mesh exist! Resource: ", 0), 0u) << log.m_lines[0];
        EXPECT_NE(log.m_lines[0].find("crate"), std::string::npos) << log.m_lines[0];
    }

    CEntity* dummy = CEntity::CreateDummyEntity();
    CMoveAgent agent(5, 0);
    world->AttachAgent(&agent);
    {
        CWarningLog log;
        EXPECT_FALSE(ScriptValue("Debug.CheckWorldIsEmpty()").GetBool());
        // The mesh of the step before still exists, so it adds to the count. The agents' line
        // comes first and the dummy's last; the line between them is not compared.
        ASSERT_EQ(log.m_lines.size(), 3u);
        EXPECT_EQ(log.m_lines[0], "Some agents remain in world after it is destroyed!\n");
        EXPECT_EQ(log.m_lines[2], "Entity exist! type: 0, detached: 1 \n");
    }
    // The agent is a local declared after the world and so dies before it. Detaching it here keeps
    // the world from being left with a pointer to a dead object.
    world->DetachAgent(&agent);
    world->DestroyEntity(dummy);
    world->DestroyEntity(mesh);
    world->DestroyEntity(carrier);
    // The destroyed entities are cleared out before the geometry manager shuts down, because the
    // mesh was loaded with one of its resources.
    world->DeletePendingEntities();
    GGeomRes.Shutdown();
}

TEST_F(RenderAndDebugTest, TypeInfoPathsMatchPartByPart)
{
    struct SCase
    {
        const char* path;
        const char* pattern;
        bool match;
    };
    // A star in the pattern stands for exactly one part: a.* does not match a.b.c, since the third
    // part has no partner. A star in the path is plain text, so a.* is not matched by the pattern
    // a.b.
    const SCase cases[] = {
        {"a.b.c", "a.*.c", true}, {"a.b.c", "a.*", false},   {"a.b", "*.*", true}, {"a.*", "a.b", false},
        {"a.b.c", "a.b.c", true}, {"a.b.c", "a.b.d", false}, {"", "", true},       {"a", "*", true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CDebug::MatchTypeInfoPath(c.path, c.pattern), c.match) << c.path << " / " << c.pattern;
    EXPECT_TRUE(ScriptValue("Debug.MatchTypeInfoPath(\"x.y\", \"x.*\")").GetBool());
}

TEST_F(RenderAndDebugTest, SpotlightAnglesAndColours)
{
    const CDebug::SSpotlight s = CDebug::Spotlight(0xFF000000u, 1, 2, 3, 1, 0, 0, 0, 10, 90, 45);
    // Degrees are turned into radians with 3.14 for pi: 90 * 3.14 / 180 = 1.57 and 45 * 3.14 / 180
    // = 0.785. The comparison allows only a few float steps, so a more exact pi (1.5708) would
    // fail here.
    EXPECT_FLOAT_EQ(s.m_innerAngle, 1.57f);
    EXPECT_FLOAT_EQ(s.m_outerAngle, 0.785f);
    EXPECT_FLOAT_EQ(s.m_innerRange, 9.6f);
    EXPECT_FLOAT_EQ(s.m_outerRange, 10.0f);
    EXPECT_EQ(s.m_innerColour, 0xFF7F33FFu);
    // The frame of the identity rotation holds the position in its last row.
    EXPECT_FLOAT_EQ(s.m_frame.m[0], 1.0f);
    // Index 13 is row 3, column 1 of the 4 by 4 matrix (3 * 4 + 1), which holds the position's y.
    EXPECT_FLOAT_EQ(s.m_frame.m[13], 2.0f);
    // A quarter turn about z (w, x, y, z) = (cos 45, 0, 0, sin 45).
    const float h = 0.70710678f;
    // A quaternion holds half the angle, hence 45 degrees for a turn of 90. The signs below fix
    // the sense of the turn: with the position in the last row, row 0 takes x to minus y and row 1
    // takes y to x. The transposed matrix would turn the other way and fail.
    const Matrix turned = CDebug::Frame(0, 0, 0, h, 0, 0, h);
    EXPECT_NEAR(turned.m[1], -1.0f, 1e-5f);
    EXPECT_NEAR(turned.m[4], 1.0f, 1e-5f);
}

TEST_F(RenderAndDebugTest, FadeSlotsTheStrongestWins)
{
    CTestWorld world;
    auto* camera = new CEntityCamera();
    world->m_camera = camera;
    ASSERT_TRUE(Run("QRender.FadeToBlack(0, 0.3); QRender.FadeToBlack(1, 0.6); QRender.FadeToBlack(4, 0.9);"));
    // The value sent to slot 4 must leave no trace in the camera's array: had it been stored
    // there, the maximum would be 0.9 and not 0.6.
    EXPECT_FLOAT_EQ(*std::max_element(camera->m_fades, camera->m_fades + FADE_SOURCE_COUNT), 0.6f);
    EXPECT_FLOAT_EQ(camera->m_fades[0], 0.3f);
    ASSERT_TRUE(Run("QRender.ClearSurroundMonitors();"));
    EXPECT_TRUE(camera->m_clearSurroundMonitors);
    // Without a visibility tree no occluder answers.
    EXPECT_FALSE(ScriptValue("QRender.ActivateOccluder(\"door\", true)").GetBool());
}

TEST_F(RenderAndDebugTest, ErrorLinesTweaksTimerAndProjection)
{
    CTestWorld world; // scripts run only while a world exists
    {
        CWarningLog log(LOG_WARNING | LOG_ERROR);
        // The flag chooses the channel: true logs a warning, false an error. The %d must come out
        // unchanged, which shows that script text is not used as a format string.
        ASSERT_TRUE(Run("Debug.HandleError(\"soft %d\", true); Debug.HandleError(\"hard\", false);"));
        ASSERT_EQ(log.m_logged.size(), 2u);
        EXPECT_EQ(log.m_logged[0], (CWarningLog::SLine{LOG_WARNING, "soft %d"}));
        EXPECT_EQ(log.m_logged[1], (CWarningLog::SLine{LOG_ERROR, "hard"}));
    }

    // An unknown name answers 0, the same as a tweak that was stopped, so a caller cannot tell
    // either from a stored 0.
    EXPECT_EQ(ScriptValue("Debug.GetTweakInt(\"none\")").GetInt(), 0);
    // Both calls make their value readable at once, whether they are given a callback or null.
    ASSERT_TRUE(Run("Debug.TweakInt(\"count\", 7, function(v) {}); Debug.TweakFloatBoundings(\"speed\", 2.5, 0, 10, "
                    "null);"));
    EXPECT_EQ(ScriptValue("Debug.GetTweakInt(\"count\")").GetInt(), 7);
    EXPECT_FLOAT_EQ(ScriptValue("Debug.GetTweakFloat(\"speed\")").GetFloat(), 2.5f);
    ASSERT_TRUE(Run("Debug.StopTweaking(\"count\"); Debug.StopTweaking(\"speed\");"));
    EXPECT_EQ(ScriptValue("Debug.GetTweakInt(\"count\")").GetInt(), 0);

    CDebug::s_Time = 0;
    // With the start time at zero, TimerEnd has to give more than zero. Straight after TimerStart
    // the elapsed time may still be zero, so the second check only rules out a negative one.
    EXPECT_GT(ScriptValue("Debug.TimerEnd()").GetFloat(), 0.0f);
    ASSERT_TRUE(Run("Debug.TimerStart();"));
    EXPECT_GE(ScriptValue("Debug.TimerEnd()").GetFloat(), 0.0f);

    // No camera: the failure value.
    const CScriptObject point = ScriptValue("Debug.ProjectPointToScreen(1, 2, 3)");
    // Z tells failure from success here; X alone would not, since 0 is also an ordinary
    // coordinate.
    EXPECT_FLOAT_EQ(point.GetFloat("Z"), -1.0f);
    EXPECT_FLOAT_EQ(point.GetFloat("X"), 0.0f);

    // These calls only have to run without a script error; what they draw is not examined.
    ASSERT_TRUE(Run("QVisualDebug.AddLine(\"path\", 0, { X = 0, Y = 0, Z = 0 }, { X = 1, Y = 0, Z = 0 }, 255, -1); "
                    "QVisualDebug.Clear(); Debug.DrawLine(0, 0, 0, 1, 1, 1, 255);"));
    EXPECT_EQ(ScriptValue("Debug.GetLocString(\"no_such_key\")").GetType(), CScriptObject::TYPE_STRING);
}

TEST_F(RenderAndDebugTest, ScreenTextPrintsEachLineBelowTheLast)
{
    // The debug font: 16 pixels a line.
    CTestFont font("generic", 16, 9);
    // The font renderer is global, so older records are dropped first and recording is on only
    // around the one call.
    GFontRender.m_printed.Clear();
    GFontRender.m_recording = true;
    // The doubled backslashes leave the escapes for the script compiler, which makes the line
    // breaks.
    ASSERT_TRUE(Run("Debug.PrintText2D(\"top\\n\\nbottom\", 10, 100, 255);"));
    GFontRender.m_recording = false;
    struct SLine
    {
        const char* text;
        float y;
    };
    // An empty line takes a whole step.
    const SLine lines[] = {{"top", 100.0f}, {"", 84.0f}, {"bottom", 68.0f}};
    // This has to stop the test on a mismatch, because the loop indexes both lists by the same
    // number.
    ASSERT_EQ(GFontRender.m_printed.Count(), std::size(lines));
    for (size_t i = 0; i < std::size(lines); ++i)
    {
        const CFontRender::SPrinted& printed = GFontRender.m_printed[i];
        EXPECT_EQ(printed.m_text, String(lines[i].text)) << i;
        EXPECT_FLOAT_EQ(printed.m_position.x, 10.0f) << i;
        EXPECT_FLOAT_EQ(printed.m_position.y, lines[i].y) << i;
        EXPECT_EQ(printed.m_font, String("generic")) << i;
        EXPECT_EQ(printed.m_colour, 255u) << i;
        EXPECT_EQ(printed.m_flags, CFontRender::FONT_FLAG_PIXEL_SNAP) << i;
        EXPECT_EQ(printed.m_group, 39) << i;
    }
    GFontRender.m_printed.Clear();
}

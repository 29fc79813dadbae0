// The game script objects the menu pages read: the paths from the root to
// the world, its area and template, the user and the profile; failed calls;
// the reads that never fail; names as script strings and as text; the
// answers with no area loaded.
#include "engine/menus/GameScriptObjects.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace Objects = GameScriptObjects;

// A small game: the world with its area, the area's template, the user and
// its profile; ::area <- null unloads the level.
const char* const SmallWorldScript = R"(
    ::template <- { MissionObjectives = [1, 2], Hints = ["h"], MissionPDA = [] };
    ::loadedArea <- {
        qm_Template = ::template
        function GetObjective(id) { return id == 1 ? { name = "reach" } : null; }
    };
    ::area <- ::loadedArea;
    ::q_World <- {
        qm_Area = ::loadedArea
        qm_User = { qm_Profile = { function GetPlaythroughtDeaths() { return 3; } } }
        function GetArea() { return ::area; }
        function Fails() { throw "broken"; }
        function Twice(n) { return n * 2; }
    };
    ::q_levels <- ["l01", "l02"];
)";

// Gives each test a fresh copy of the small world, so that tests may delete slots or unload the
// area without disturbing one another.
class GameScriptObjectsTest : public GameMenuManagerTest
{
protected:
    void SetUp() override
    {
        GameMenuManagerTest::SetUp();
        ASSERT_TRUE(Run(SmallWorldScript));
    }
};

TEST_F(GameScriptObjectsTest, PathsReachEachObjectAndAMissingSlotGivesNull)
{
    // The comparisons are by object identity: a path must reach the very table the script made and
    // not a copy.
    EXPECT_EQ(Objects::World(), ScriptValue("::q_World"));
    EXPECT_EQ(Objects::Area(), ScriptValue("::loadedArea"));
    EXPECT_EQ(Objects::AreaTemplate(), ScriptValue("::template"));
    EXPECT_EQ(Objects::WorldArea(), ScriptValue("::loadedArea"));
    EXPECT_EQ(Objects::User(), ScriptValue("::q_World.qm_User"));
    EXPECT_EQ(Objects::Profile(), ScriptValue("::q_World.qm_User.qm_Profile"));
    EXPECT_EQ(Objects::Levels().GetSize(), 2);
    EXPECT_EQ(Objects::ReadInt(Objects::Call(Objects::Profile(), GSQStr_GetPlaythroughtDeaths)), 3);

    // Watches only the lookups below, which must stay silent, unlike the failed calls of
    // AFailedCallLogsOnceAndGivesNull.
    CWarningLog log;
    EXPECT_TRUE(Objects::Slot(Objects::AreaTemplate(), "MissionPDAs").IsNull());
    // The slots go from the inside out: first the profile with its user still there, then the user
    // itself, so that both a missing end and a missing middle of the path are covered.
    ASSERT_TRUE(Run("delete ::q_World.qm_User.qm_Profile;"));
    EXPECT_TRUE(Objects::Profile().IsNull());
    ASSERT_TRUE(Run("delete ::q_World.qm_User;"));
    EXPECT_TRUE(Objects::User().IsNull());
    EXPECT_TRUE(Objects::Profile().IsNull());
    ASSERT_TRUE(Run("delete ::q_levels;"));
    EXPECT_TRUE(Objects::Levels().IsNull());
    EXPECT_TRUE(log.m_lines.empty()) << "a missing slot is no failure";

    // Without q_World the world the scripts registered answers.
    ASSERT_TRUE(Run("delete ::q_World;"));
    EXPECT_EQ(Objects::World(), ScriptValue("::world"));
}

// Four ways for a call to fail, all with the same outcome: one warning and a null result. The
// caller needs no check of its own before reading that result.
TEST_F(GameScriptObjectsTest, AFailedCallLogsOnceAndGivesNull)
{
    struct Case
    {
        const char* name;
        CScriptObject owner;
        const char* method;
    };
    const Case cases[] = {
        {"missing method", Objects::World(), "NoSuchMethod"},
        {"script error", Objects::World(), "Fails"},
        {"null object", CScriptObject(), "GetArea"},
        {"a slot that is no function", Objects::World(), "qm_User"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new log for each case, so that the count of 1 belongs to this call alone.
        CWarningLog log;
        EXPECT_TRUE(Objects::Call(c.owner, c.method).IsNull());
        EXPECT_EQ(log.Count("Problem running squirrel call!\n"), 1);
    }
    // The caller goes on: the next call works.
    EXPECT_EQ(Objects::ReadInt(Objects::Call(Objects::World(), "Twice", 21)), 42);
}

// A read converts between numbers but not between other kinds: 2.75 reads as the integer 2, while
// "12" stays text and gives 0. Likewise 7 is not true, and true is not 1.
TEST_F(GameScriptObjectsTest, ReadsOfNullOrMistypedValuesGiveZeroFalseOrTheEmptyText)
{
    struct Case
    {
        const char* value;
        int integer;
        float number;
        bool flag;
        const char* text;
    };
    const Case cases[] = {
        {"null", 0, 0.0f, false, ""},      {"7", 7, 7.0f, false, ""},     {"2.75", 2, 2.75f, false, ""},
        {"true", 0, 0.0f, true, ""},       {"false", 0, 0.0f, false, ""}, {"\"12\"", 0, 0.0f, false, "12"},
        {"{ a = 1 }", 0, 0.0f, false, ""}, {"[1]", 0, 0.0f, false, ""},   {"function() {}", 0, 0.0f, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The parentheses keep a table or function literal an expression, where a leading brace
        // could be taken for a block.
        const CScriptObject value = ScriptValue(std::string("(") + c.value + ")");
        EXPECT_EQ(Objects::ReadInt(value), c.integer);
        EXPECT_FLOAT_EQ(Objects::ReadFloat(value), c.number);
        EXPECT_EQ(Objects::ReadBool(value), c.flag);
        EXPECT_EQ(std::string(Objects::ReadText(value).c_str()), c.text);
    }
}

// The prepared GSQStr_ strings and plain text must be interchangeable, so a page can use either
// for a slot or a method.
TEST_F(GameScriptObjectsTest, AScriptStringAndItsTextReachTheSameSlotAndMethod)
{
    EXPECT_EQ(Objects::Slot(Objects::World(), GSQStr_qm_User), Objects::Slot(Objects::World(), "qm_User"));
    EXPECT_EQ(Objects::Slot(Objects::AreaTemplate(), GSQStr_MissionObjectives),
              Objects::Slot(Objects::AreaTemplate(), "MissionObjectives"));
    EXPECT_EQ(Objects::Call(Objects::World(), GSQStr_GetArea), Objects::Call(Objects::World(), "GetArea"));
    // GetObjective answers only for id 1, so reading "reach" also shows that the argument arrived.
    EXPECT_EQ(Objects::ReadText(Objects::Slot(Objects::Call(Objects::Area(), GSQStr_GetObjective, 1), "name")),
              String("reach"));
    EXPECT_EQ(Objects::ReadText(Objects::Slot(Objects::Call(Objects::Area(), "GetObjective", 1), "name")),
              String("reach"));
}

TEST_F(GameScriptObjectsTest, NoAreaGivesTheMainMenuAnswersEverywhere)
{
    // Only what GetArea() returns changes; q_World.qm_Area still holds the loaded area. A null
    // Area() therefore shows that the path goes through the call and not through the slot.
    ASSERT_TRUE(Run("::area <- null;"));
    EXPECT_TRUE(Objects::Area().IsNull());
    EXPECT_TRUE(Objects::AreaTemplate().IsNull());
    EXPECT_TRUE(Objects::Slot(Objects::AreaTemplate(), GSQStr_Hints).IsNull());
    // The size of a null object is 0, so a page can loop over a list of the missing template
    // without asking first.
    EXPECT_EQ(Objects::Slot(Objects::AreaTemplate(), GSQStr_MissionObjectives).GetSize(), 0);
    {
        CWarningLog log;
        EXPECT_TRUE(Objects::Call(Objects::Area(), GSQStr_GetObjective, 1).IsNull());
        EXPECT_EQ(Objects::ReadInt(Objects::Call(Objects::Area(), "SetPDAEntryRead", 1)), 0);
    }
    // The user and its profile do not hang on the area.
    EXPECT_FALSE(Objects::Profile().IsNull());
}

TEST_F(GameScriptObjectsTest, WithoutTheScriptMachineEveryPathIsNull)
{
    // World() falls back on the registered world when q_World is missing, so that one has to go as
    // well for the path to end in null.
    GSquirrel.m_world = CScriptObject();
    const HSQUIRRELVM vm = SquirrelVM::_VM;
    SquirrelVM::_VM = nullptr;
    // The answers are kept as plain bools and checked only once the machine is back, so neither
    // the checks nor the teardown run without it.
    const bool running = Objects::ScriptsRunning();
    const bool world = Objects::World().IsNull();
    const bool area = Objects::Area().IsNull();
    const bool call = Objects::Call(CScriptObject(), "GetArea").IsNull();
    SquirrelVM::_VM = vm;
    EXPECT_FALSE(running);
    EXPECT_TRUE(world);
    EXPECT_TRUE(area);
    EXPECT_TRUE(call);
}
} // namespace

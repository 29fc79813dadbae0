// Every debug script of the sample data ("sqrun <name> [words]") run on the
// sample level as the console runs it: its words handed to the scripts
// first, the script file run, then the world script's clock advanced for
// fifteen seconds of game time, so that the events it queues come due. No
// line of the script VM's errors may appear meanwhile: no compile error, no
// runtime error (an unknown name, a wrong argument count, a call on a null
// instance) and no failed call. A debug script that needs what only the
// running game has (its sound engine playing the sample project) is listed
// apart with the reason; its game-run case runs it. Every script of the
// folder is in one list or the other.
#include "engine/save/SaveSystem.h"
#include "tests/engine/world/SampleLevelGameScripts.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct SDebugRun
{
    const char* script;
    std::vector<const char*> words; // what follows the name on the console line
};

void PrintTo(const SDebugRun& run, std::ostream* out)
{
    *out << "sqrun " << run.script;
    for (const char* word : run.words)
        *out << " \"" << word << "\"";
}

const std::vector<SDebugRun> Runs = {
    {"achievements", {}},
    {"add_katana1", {}},
    {"add_katana2", {}},
    {"add_slash", {}},
    {"addammo", {}},
    {"addmoney", {}},
    {"addpoints", {}},
    {"addscrolls", {}},
    {"audio", {}},
    {"benchmarkresults", {}},
    {"bob", {}},
    {"breakcrate", {}},
    {"cheatmenus", {}},
    {"classes", {}},
    {"conveyor", {}},
    {"credits", {}},
    {"credits_final", {}},
    {"crouch", {}},
    {"custom", {}},
    {"effects", {}},
    {"exit", {}},
    {"flyers", {}},
    {"getallpowers", {}},
    {"getallskills", {}},
    {"getallupgrades", {}},
    {"getallweapons", {}},
    {"hazard", {}},
    {"held", {}},
    {"hud", {}},
    {"imbad", {}},
    {"jumpsound", {}},
    {"keys", {}},
    {"killall", {}},
    {"level", {}},
    {"loadback", {}},
    {"managers", {}},
    {"menus", {}},
    {"messages", {}},
    {"messages", {"long"}},
    {"mods", {}},
    {"npcwalk", {}},
    {"obstacles", {}},
    {"opening", {}},
    {"quicksave", {}},
    {"savewalk", {}},
    {"savingicon", {}},
    {"screen", {}},
    {"secret", {}},
    {"soundtone", {}},
    {"soundwalk", {}},
    {"special", {}},
    {"spot", {}},
    {"status", {}},
    {"status", {"objectives"}},
    {"status", {"hints"}},
    {"status", {"pda"}},
    {"survivalend", {}},
    {"threesaves", {}},
    {"tree", {}},
    {"tour", {}},
    {"tweak", {}},
    {"view", {}},
    {"walk", {}},
    {"zone", {}},
};

// Scripts that only the running game can run, with the reason.
struct SGameOnly
{
    const char* script;
    const char* reason;
};
const std::vector<SGameOnly> GameOnly = {
    {"audiosync", "its sound instances and the audio clock need the sound engine playing the sample project"},
};

std::string DebugFolder() { return std::string(IRONVALE_SOURCE_DATA) + "/scripts/gameplay/debug/"; }

// The lines the VM and the script host log for a script that fails.
bool IsScriptError(const std::string& line)
{
    for (const char* mark : {"AN ERROR HAS OCCURED", ") : error ", "Problem running squirrel call",
                             "Problem while reading squirrel file", "Problem while compiling", "ERROR: Run script"})
        if (line.find(mark) != std::string::npos)
            return true;
    return false;
}

class DebugScriptsTest : public CSampleLevelGameScripts, public ::testing::WithParamInterface<SDebugRun>
{
};

TEST_P(DebugScriptsTest, RunsOnTheSampleLevelWithoutAScriptError)
{
    const SDebugRun& run = GetParam();
    LoadMap("levels/sample");
    CWarningLog log(LOG_DEBUG | LOG_INFO | LOG_WARNING | LOG_ERROR);
    {
        CScriptCallObject common(GSquirrel.m_rootTable);
        common.SubElement("q_Common");
        CScriptCall call = common.CallMethod("ExternalSetParams");
        for (const char* word : run.words)
            call.Argument(word);
    }
    const std::string path = DebugFolder() + run.script + ".nut";
    ASSERT_TRUE(GSquirrel.RunScript(path.c_str(), true, nullptr)) << path;
    for (int frame = 0; frame < 150; ++frame)
        CScriptCallObject(GSquirrel.m_world).CallMethod("Update").Argument(0.1f);
    // A save a script asked for ends on the saving thread, which the game's
    // frames join: it is waited for here before the level goes.
    for (int frame = 0; frame < 3000 && GSaveSystem.IsSaving(); ++frame)
    {
        GSaveSystem.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(GSaveSystem.IsSaving()) << "the save a script asked for did not end";

    std::string errors;
    for (const std::string& line : log.m_lines)
        if (IsScriptError(line))
            errors += line;
    EXPECT_TRUE(errors.empty()) << errors << "\nthe whole log:\n" << ::testing::PrintToString(log.m_lines);
}

std::string RunName(const ::testing::TestParamInfo<SDebugRun>& info)
{
    std::string name = info.param.script;
    for (const char* word : info.param.words)
        name += std::string("_") + word;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sample, DebugScriptsTest, ::testing::ValuesIn(Runs), RunName);

TEST(DebugScriptsListTest, EveryScriptOfTheFolderIsRunOrNamedWithItsReason)
{
    std::set<std::string> listed;
    for (const SDebugRun& run : Runs)
        listed.insert(run.script);
    for (const SGameOnly& script : GameOnly)
    {
        EXPECT_FALSE(listed.count(script.script)) << script.script << " is run here too";
        listed.insert(script.script);
    }
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(DebugFolder()))
        if (entry.path().extension() == ".nut")
            found.insert(entry.path().stem().string());
    EXPECT_EQ(found, listed);
}
} // namespace

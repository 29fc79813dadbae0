// The engine's built-in console commands: quitting, the game's menus, levels,
// saving and loading, command files and debug scripts, the video mode, the
// time multiplier, textures, flipping a variable and the version. Every one
// but "help" refuses, without a message, until start-up has finished (stage
// 5). Script calls go to the world object and the root table of GSquirrel;
// without them (no scripts running) those calls are skipped.
#include "core/base/DynArray.h"
#include "core/files/FileSystem.h"
#include "core/system/SystemPaths.h"
#include "engine/console/Commands.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/console/Vars.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <chrono>
#include <cstdlib>

namespace
{
// GCommandsDefaultFunction lets this stage and later ones through, while Save, Load and quick load
// want exactly this one.
constexpr int StartupFinished = 5;
// A quick save passes at difficulty 3 and is refused at 4; the plain save ignores the limit.
constexpr int QuickSaveMaxDifficulty = 3;
constexpr int ScriptPathSize = 1024;
constexpr std::chrono::seconds ScreenshotWait(10);

bool WorldReady() { return !GSquirrel.m_world.IsNull(); }

bool RootReady() { return !GSquirrel.m_rootTable.IsNull(); }

// The world object is tested first because the script call is made on it. A level counts as loaded
// when the world returns a non-null area, so a running world alone is not enough.
bool LevelLoaded()
{
    return WorldReady() && !CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_GetArea).ReturnValue().IsNull();
}

// Starts at the world object and steps down to its user element. There is no test for a world
// here: callers check WorldReady or LevelLoaded first.
CScriptCallObject UserObject()
{
    CScriptCallObject user(GSquirrel.m_world);
    user.SubElement(GSQStr_qm_User);
    return user;
}

// A bool method of the user object; false when there are no scripts.
bool AskUser(const char* method) { return WorldReady() && UserObject().CallMethod(method).ReturnValue().GetBool(); }

bool Loading() { return GameMenuState().GetLoadingState() != 0; }

// No menu, or only the given one, is open.
bool OnlyMenuOpen(const String& menu)
{
    // With two menus open the answer is false even when the given one is on top.
    const int open = GameMenuState().Size();
    return open == 0 || (open == 1 && GameMenuState().Top() == menu);
}

// Index 0 is the command's own name, so the first typed argument is 1. The fallback serves only a
// missing argument: text without a leading number, such as "x", reads as 0.
int ReadInt(const TDynArray<String>& args, unsigned index, int fallback)
{
    return args.Count() > index ? static_cast<int>(strtol(args[index].c_str(), nullptr, 10)) : fallback;
}

void StartLevel(const TDynArray<String>& args)
{
    // The typed level counts from 0 and the pushed value from 1: "2" is pushed as 3, and a missing
    // level as 1.
    const int level = ReadInt(args, 1, 0) + 1;
    const int difficulty = ReadInt(args, 2, 1);
    // The difficulty is kept twice, in the scripts' world and in the console variable. Both are
    // set before the menu is pushed; without scripts only the variable is.
    if (WorldReady())
        CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_SetDifficulty).Argument(difficulty);
    VGameDifficulty.ForceSet(difficulty);
    VEnableArrow.ForceSet(0);
    GameMenuState().Push(GMenuGameIdNewGame, level);
}

void MenuUpgrades()
{
    // AskUser answers false without scripts, which would refuse at "AllowUpgrades" but let
    // "BriefingPaused" pass. LevelLoaded comes first, so both questions are put to a world that
    // exists.
    if (!LevelLoaded() || !AskUser("AllowUpgrades") || !OnlyMenuOpen(GMenuGameIdUpgrades) || GSaveSystem.IsSaving() ||
        AskUser("BriefingPaused"))
        return;
    GameMenuState().Push(GMenuGameIdUpgrades, 0);
}

// The save request runs in the scripts as a global event, on their schedule.
// Queues the save; the reason when it is refused (none before start-up has
// finished, when no command runs), so that the player is told why.
const char* Save(bool quick)
{
    // Null also means "queued", so the caller cannot tell this silent refusal from success.
    if (GSystem.GetInitStage() != StartupFinished)
        return nullptr;
    if (Loading())
        return "Cannot save while a level loads";
    if (GameMenuState().Size() != 0)
        return "Cannot save while a menu is open";
    if (GameMenuState().IsSurvival())
        return "Cannot save in a survival game";
    if (GameMenuState().m_benchmarkMode)
        return "Cannot save during the benchmark";
    // The only use of quick: the request built below is the same for both kinds of save.
    if (quick && GameMenuState().GetCurrentDifficulty() > QuickSaveMaxDifficulty)
        return "Quick saves are off at this difficulty";
    // The flag is written as a Squirrel literal, because the text is compiled as source. With
    // VSaveAI at 0 the call ends in "true,false)", with any other value in "true,true)".
    const String text = String::PrintfToString("::q_World.TrySaveGame(\"checkpoint_manual\",true,%s)",
                                               VSaveAI.GetInt() != 0 ? "true" : "false");
    if (!WorldReady())
        return "Cannot save: no level is played";
    // Compiling only makes the closure; the world runs it later as an event. A null return
    // therefore says that the save was asked for, not that it was written.
    CScriptObject closure = GSquirrel.CompileBuffer(text.c_str(), text.Length(), "save command");
    CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_AddGlobalEvent).Argument(0.0f).Argument(closure);
    return nullptr;
}

// With a name that save is loaded; without one the game is resumed if the save system can do so.
// Otherwise nothing happens, and the player gets no message in any of these cases.
void Load(const TDynArray<String>& args)
{
    if (GSystem.GetInitStage() != StartupFinished || Loading())
        return;
    if (args.Count() >= 2)
        GSaveSystem.Load(args[1], true);
    else if (GSaveSystem.CanResumeGame())
        GSaveSystem.ResumeGame();
}

void Restart()
{
    if (!LevelLoaded())
        return;
    // The script menus are cleared before the restart is requested. A missing script menu manager
    // only skips this step, not the restart.
    if (!GameMenuState().m_scriptMenuManager.IsNull())
        CScriptCallObject(GameMenuState().m_scriptMenuManager).CallMethod(GSQStr_Clear);
    GameMenuState().RequestRestartMap();
}

// The map is loaded by a function of the scripts' root table, which gets just the name. Without
// scripts nothing is loaded, and the commands that call this still report success.
void LoadMap(const char* name)
{
    if (RootReady())
        CScriptCallObject(GSquirrel.m_rootTable).CallMethod(GSQStr_LoadMap).Argument(name);
}

// What the renderer is still creating (the meshes and textures of a level
// placed a few frames ago) is drawn first, so the picture shows the scene:
// frames are drawn until nothing is pending, for at most ScreenshotWait.
void Screenshot(bool overlay)
{
    // The steady clock is used so that a change of the system time can neither stretch nor cut the
    // wait.
    const auto limit = std::chrono::steady_clock::now() + ScreenshotWait;
    // The command draws these frames itself and does not return in between, so the console's
    // caller is held up for as long as the loop runs. When the limit passes, the picture is
    // requested with whatever has been created by then.
    while (GRender.GetTexturesToLoad() > 0 && std::chrono::steady_clock::now() < limit)
        GRender.RenderThreadSync(false);
    GRender.RequestFileScreenshot(overlay);
}

bool RunScript(const TDynArray<String>& args)
{
    if (args.Count() < 2)
        return false;
    char path[ScriptPathSize];
    // snprintf returns the length the whole path would have had, which is how a cut is noticed.
    // The buffer holds 1023 characters and the terminator; folder and extension take 19, so a name
    // of 1004 characters fits and one of 1005 is refused.
    const int length = snprintf(path, sizeof(path), "gameplay/debug/%s.nut", args[1].c_str());
    // A cut path would name another script: refuse it instead.
    if (length < 0 || length >= ScriptPathSize)
        return false;
    // Without scripts the command counts as handled; false is kept for a missing or overlong name.
    if (!RootReady())
        return true;
    {
        // The block ends the lifetime of the call and its object before the script is run below,
        // so the parameters are handed over first.
        CScriptCallObject common(GSquirrel.m_rootTable);
        common.SubElement(GSQStr_q_Common);
        CScriptCall call = common.CallMethod(GSQStr_ExternalSetParams);
        // Arguments 0 and 1 are the command and the script's name. The rest are passed as text,
        // numbers too: a typed 7 arrives as "7".
        for (unsigned i = 2; i < args.Count(); ++i)
            call.Argument(args[i].c_str());
    }
    if (GSquirrel.m_impl)
        GSquirrel.RunScript(path, false, nullptr);
    return true;
}

bool SetTimeMultiplier(const TDynArray<String>& args)
{
    if (args.Count() < 2)
        return false;
    const float value = static_cast<float>(strtod(args[1].c_str(), nullptr));
    // Written as a negation so that NaN, which strtod reads from "nan", is refused as well. Text
    // without a number reads as 0 and is refused by the same test.
    if (!(value > 0.0f))
        return false;
    GSystem.SetTimeMultiplier(value);
    return true;
}

String VersionText()
{
    char version[256];
    QZSys::GetAppVersion(version, sizeof(version));
    // The digest is computed anew at each call from the compiled script file in the current
    // folder, so it identifies the scripts on disk at that moment.
    const String digest = GFileSystem.Md5(GFileSystem.GetCurrentFolder() + "\\" + VScriptsCompiledFile.GetValue());
    String text = String::PrintfToString("Version: Final %s (Jun 15 2015 10:56:22)\n", version);
    // Only the first of the extra version lines is shown, and none is required.
    if (GSystem.m_versionLines.Count() > 0)
        text = text + GSystem.m_versionLines[0] + "\n";
    return text + "Binary scripts md5: " + digest + "\n";
}

bool Toggle(const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    // A missing name changes nothing and still counts as success; the usage line comes from
    // ToggleHelp.
    if (args.Count() < 2)
        return true;
    CVar* var = GVars.FindVar(args[1]);
    if (!var)
    {
        result.m_text = String("Unknown variable: ") + args[1];
        return false;
    }
    // Any value other than 0 becomes 0, and 0 becomes 1. A variable at 5 goes to 0 and then to 1,
    // so toggling twice does not bring back the 5. Set answers false when the variable refuses the
    // change.
    if (!var->Set(var->GetInt() == 0 ? 1 : 0))
    {
        result.m_text = args[1] + " is readonly";
        return false;
    }
    // The value is read back from the variable, so the text shows what it holds now.
    result.m_text = args[1] + "=\"" + var->GetValue() + "\"";
    return true;
}

// Also completes the input line: one match is written out in full with a space after it, several
// give their common prefix and a listing, and no match leaves the result untouched.
void ToggleHelp(const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (args.Count() < 2)
    {
        result.m_text = String("Usage: toggle <variable>");
        return;
    }
    unsigned count = 0;
    String commonPrefix;
    const String* names = GVars.FindVarsByPrefix(args[1], count, commonPrefix);
    if (count == 1)
        result.m_newInputLine = GCommandToggle + " " + names[0] + " ";
    else if (count > 1)
    {
        result.m_newInputLine = GCommandToggle + " " + commonPrefix;
        TDynArray<char> listing;
        listing.Reserve(count * 34);
        GVars.PrintVars(listing, names, count);
        // The listing is read as a C string, so PrintVars has to leave it null-terminated.
        result.m_text = String(listing.Data());
    }
}

// A command without a branch here still returns true, with no text. Only "toggle" looks at the
// arguments, to complete the variable's name.
bool Help(const String& name, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (name == GCommandToggle)
        ToggleHelp(args, result);
    else if (name == GCommandRunScript)
        result.m_text = name + " <file> *<param1> *<param2> ...\nRun external squirrel file (by default in "
                               "data/scripts/debug directory).";
    else if (name == GCommandRestart)
        result.m_text = name + "\nRestarts current level.";
    else if (name == GCommandSave)
        result.m_text = name + "\nSaves game.";
    else if (name == GCommandLoad)
        result.m_text = name + "\nLoads game.";
    else if (name == GCommandMap)
        result.m_text = name + " <name>        Load map from moth mesh.";
    else if (name == GCommandScreenshot)
        result.m_text = name + " [hud]\nWrites an antialiased screenshot into the screenshots folder; with hud it "
                               "holds the overlay, the HUD and the UI.";
    return true;
}

// Reached only once start-up has finished. False means the command was not carried out, with the
// reason in the result's text where there is one; a name without a branch falls through to true.
bool Run(const String& name, const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    if (name == GCommandQuit)
        GSystem.Quit(true);
    else if (name == GCommandMenu)
    {
        // Without scripts AskUser is false, so a missing briefing state does not keep the menu
        // from opening.
        if (!GSaveSystem.IsSaving() && !AskUser("BriefingPaused"))
            GameMenuState().Push(GMenuGameIdInGame, 0);
    }
    else if (name == GCommandIngameStatus)
    {
        if (LevelLoaded())
            UserObject().CallMethod("ShowIngameStatus");
    }
    else if (name == GCommandStartLevel)
        StartLevel(args);
    else if (name == GCommandMenuUpgrades)
        MenuUpgrades();
    else if (name == GCommandMenuAchievements)
    {
        if (LevelLoaded() && OnlyMenuOpen(GMenuGameIdAchievements))
            GameMenuState().Push(GMenuGameIdAchievements, 0);
    }
    else if (name == GCommandVideoRestart || name == GCommandFullVideoRestart)
        GRender.GetCurrentRenderList().m_videoRestart = name == GCommandVideoRestart ? 1 : 2;
    else if (name == GCommandExecute)
    {
        if (args.Count() < 2)
        {
            result.m_text = String::PrintfToString("Usage: %s <file>", name.c_str());
            return false;
        }
        GCommands.ExecuteFile(args[1]);
    }
    else if (name == GCommandSave || name == GCommandQuickSave)
    {
        // A non-null pointer is the refusal's text, shown to the player.
        if (const char* refused = Save(name == GCommandQuickSave))
        {
            result.m_text = String(refused);
            return false;
        }
    }
    else if (name == GCommandLoad)
        Load(args);
    else if (name == GCommandQuickLoad)
    {
        // Stricter than Load: a quick load is also ignored while any menu is open.
        if (GSystem.GetInitStage() == StartupFinished && !Loading() && GameMenuState().Size() == 0)
            GSaveSystem.Load(String("save_quicksave"), true);
    }
    else if (name == GCommandRestart)
        Restart();
    else if (name == GCommandVersion)
        result.m_text = VersionText();
    else if (name == GCommandToggle)
        return Toggle(args, result);
    else if (name == GCommandBenchmark)
    {
        // Set before the map is asked for. From then on Save refuses, and nothing in these
        // commands sets the flag back.
        GameMenuState().m_benchmarkMode = true;
        LoadMap("level2benchmark");
    }
    else if (name == GCommandMap)
    {
        if (args.Count() < 2)
            return false;
        LoadMap(args[1].c_str());
    }
    else if (name == GCommandRunScript)
        return RunScript(args);
    else if (name == GCommandTimeMult)
        return SetTimeMultiplier(args);
    else if (name == GCommandUnstreamAllTextures)
        GRender.m_unstreamAllTextures = true;
    else if (name == GCommandScreenshot)
        Screenshot(args.Count() >= 2 && args[1] == String("hud"));
    return true;
}

bool GCommandsDefaultFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                              CCommands::CCommandCallReturn& result)
{
    // The name is read before any check, so the arguments must hold at least the command itself.
    const String& name = args[0];
    // Tested before the start-up stage, so help and completion work while the engine is still
    // starting.
    if (mode != CCommands::eCommandCallExecute)
        return Help(name, args, result);
    if (GSystem.GetInitStage() < StartupFinished)
        return false;
    return Run(name, args, result);
}

bool GCommandsHelpFunction(CCommands::ECommandCall mode, const TDynArray<String>&,
                           CCommands::CCommandCallReturn& result)
{
    if (mode != CCommands::eCommandCallExecute)
        result.m_text = GCommandHelp + "\nPrints list of all console commands.";
    return true;
}
} // namespace

// Registers the default commands; its one object lives for the process.
class CCommandsDefault
{
public:
    CCommandsDefault()
    {
        // Each function is registered for both modes under one name and has to tell them apart by
        // its mode argument.
        constexpr int mask = CCommands::eCommandCallExecute | CCommands::eCommandCallHelp;
        // A new command needs its name here and a branch in Run; with the name alone it would
        // succeed and do nothing. The pointers are followed during static initialization, so the
        // name strings must be constructed before this object.
        const String* names[] = {&GCommandQuit,         &GCommandMenu,
                                 &GCommandIngameStatus, &GCommandStartLevel,
                                 &GCommandMenuUpgrades, &GCommandMenuAchievements,
                                 &GCommandVideoRestart, &GCommandFullVideoRestart,
                                 &GCommandExecute,      &GCommandSave,
                                 &GCommandLoad,         &GCommandQuickSave,
                                 &GCommandQuickLoad,    &GCommandRestart,
                                 &GCommandHelp,         &GCommandVersion,
                                 &GCommandToggle,       &GCommandBenchmark,
                                 &GCommandMap,          &GCommandRunScript,
                                 &GCommandTimeMult,     &GCommandUnstreamAllTextures,
                                 &GCommandScreenshot};
        for (const String* name : names)
            GCommands.RegisterFunction(
                *name, *name == GCommandHelp ? &GCommandsHelpFunction : &GCommandsDefaultFunction, mask);
    }
};

// After the command names (138); forced into every program that links the
// shell, whose start-up runs these commands.
__attribute__((init_priority(139))) CCommandsDefault __GCommandsGlobal;

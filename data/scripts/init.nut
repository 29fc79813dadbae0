// Entry script of the sample game: builds the script side the engine talks to
// during start-up, then registers the world object with the engine.

// Fills the start-up progress bar and logs how far the start has come.
function ReportProgress(fraction)
{
    ::QSystem.SetInitSquirrelProgress(fraction);
    print(format("init: progress %d%%\n", (fraction * 100 + 0.5).tointeger()));
}

// Level names in playing order, each a level script at the scripts' root;
// the first one starts a new game.
::q_levels <- ["sample", "sample_open"];

::q_Common <- {
    m_params = []

    // Receives the extra words of "sqrun" before the debug script runs.
    function ExternalSetParams(...)
    {
        m_params = [];
        for (local i = 0; i < vargc; ++i)
            m_params.append(vargv[i]);
    }
};
dofile(SCRIPT_PATH + "main/text.nut");

dofile(SCRIPT_PATH + "main/profile.nut");
// The camera agent's tree, which the player's view (main/world.nut) uses.
dofile(SCRIPT_PATH + "blendtrees/camera.nut");
dofile(SCRIPT_PATH + "main/world.nut");
ReportProgress(0.4);
dofile(SCRIPT_PATH + "main/menu.nut");
// The menus' sounds and music, heard from the start prompt on.
::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
::CSoundEngine.LoadSoundBank("data/sound/music.fev", true);
dofile(SCRIPT_PATH + "main/loading.nut");
dofile(SCRIPT_PATH + "main/objectives.nut");
ReportProgress(0.8);
dofile(SCRIPT_PATH + "levels/sample.nut");

::q_World <- CWorld();
::q_Templates <- {
    function GetCurrentLevelName() { return ::q_World.m_levelName; }
    // The script file of a template, or null; the sample data has one.
    function GetTemplateFile(name) { return name == "sample" ? "scripts/levels/sample.nut" : null; }
};
::q_menuManager <- CMenuStack();

// "map <name>": the loaded level lets go of what it placed, then the level
// script <name>.nut runs, which sets ::q_Level to its level table (a fresh
// one, which knows nothing of the last load), and that level loads; the
// menus shown close. A level script that returns true has handed its level
// to the loading screen instead.
function LoadMap(name)
{
    print("load map " + name + "\n");
    MenuMusic(false);
    if ("q_Level" in ::getroottable() && ::q_Level != null && "Unload" in ::q_Level)
        ::q_Level.Unload();
    ::q_Level <- null;
    local handedOver = false;
    try
    {
        handedOver = dofile(SCRIPT_PATH + name + ".nut") == true;
    }
    catch (error)
    {
        print("load map " + name + ": no level script (" + error + ")\n");
        return;
    }
    // A level that loads through the loading screen (a survival arena) has
    // asked for that load itself.
    if (handedOver)
    {
        print("load map " + name + ": through the loading screen\n");
        return;
    }
    if (::q_Level == null)
    {
        print("load map " + name + ": the level script set no level\n");
        return;
    }
    // The level's name is its short name, as a new game's load names it.
    local level = name;
    for (local at = level.find("/"); at != null; at = level.find("/"))
        level = level.slice(at + 1);
    ::q_World.m_levelName = level;
    // The level comes into play: the menus close, as a load's warm-up does.
    ::q_menuManager.Clear(false, false);
    ::q_Level.Load();
}

// Asked before a loose piece of a breakable physics system vanishes by
// itself (the owner's agent id, the piece's body name): the sample game
// keeps every piece.
function TestAutodelete(agentId, name) { return false; }

::QSystem.RegisterWorld(::q_World);
::QSystem.RegisterTemplatesManager(::q_Templates);
print("init: world and templates registered\n");
ReportProgress(1.0);

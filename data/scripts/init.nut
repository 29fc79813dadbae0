// Entry script of the sample game: builds the script side the engine talks to
// during start-up, then registers the world object with the engine.

// QSystem carries the engine's registration and progress functions; a host
// without that class offers the registration functions in the root table.
::q_System <- ("QSystem" in ::getroottable()) ? ::QSystem : ::getroottable();

function ReportProgress(fraction)
{
    if ("SetInitSquirrelProgress" in ::q_System)
        ::q_System.SetInitSquirrelProgress(fraction);
}

// Level names in playing order; the first one starts a new game.
::q_levels <- ["l01_harbour", "l02_foundry"];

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

dofile(SCRIPT_PATH + "main/world.nut");
ReportProgress(0.4);
dofile(SCRIPT_PATH + "main/menu.nut");
ReportProgress(0.8);

::q_World <- CWorld();
::q_Templates <- {
    function GetCurrentLevelName() { return ::q_World.m_levelName; }
};
::q_menuManager <- CMenuStack();

function LoadMap(name)
{
    ::q_World.m_levelName = name;
    print("load map " + name + "\n");
}

::q_System.RegisterWorld(::q_World);
::q_System.RegisterTemplatesManager(::q_Templates);
ReportProgress(1.0);

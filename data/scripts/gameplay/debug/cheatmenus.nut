// "sqrun cheatmenus": turns on the cheats rows of the main and in-game
// menus and the hero mode without a finished campaign, through the variables' own setters (both refuse
// "-set:"), then builds the menu shown anew so that it has its CHEATS row.
// From then on it logs "cheatmenus: r_safe_region <value>" whenever the
// safe region's display is switched (the menus' tick looks each frame, also
// while the game is paused).

foreach (name in ["d_enable_cheats_menu", "d_force_enable_heroic"])
{
    ::CVar.GetVar(name).SetInt(1);
    print("cheatmenus: " + name + " " + ::CVar.GetVar(name).GetInt() + "\n");
}

local watch = { safeRegion = ::CVar.GetVar("r_safe_region").GetInt(),
                inner = "m_menuTick" in ::q_Common ? ::q_Common.m_menuTick : null };
::q_Common.m_menuTick <- function() : (watch) {
    local now = ::CVar.GetVar("r_safe_region").GetInt();
    if (now != watch.safeRegion)
    {
        watch.safeRegion = now;
        print("cheatmenus: r_safe_region " + now + "\n");
    }
    if (watch.inner != null)
        watch.inner();
};

local top = ::q_menuManager.Top();
if (top != "")
{
    ::QMenu.Reset(true);
    ::QMenu.Start(top, 0);
    print("cheatmenus: " + top + " built anew\n");
}

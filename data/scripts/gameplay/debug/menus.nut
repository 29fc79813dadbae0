// "sqrun menus [commands]": watches the menus as a player walks through them.
// On each new top menu id it prints "playthrough: <id>" and photographs the
// screen with the HUD ("screenshot hud"). An empty stack is not photographed.
// The optional word (quoted, ";" between several commands) is run once the
// first menu photographed has been drawn, two frames later; so a start-up
// file can photograph the title menu before it loads a level.

::q_Common.m_menusWatch <- { then = ::q_Common.m_params.len() > 0 ? ::q_Common.m_params[0] : null, shown = null, frames = 0 };

::q_Common.m_observer <- function(top) {
    local watch = ::q_Common.m_menusWatch;
    if (top == "")
        return;
    if (top == watch.shown && watch.then != null)
    {
        // Called again each frame while the commands wait.
        if (++watch.frames < 2)
        {
            ::q_menuManager.m_observedTop = "";
            return;
        }
        local commands = watch.then;
        watch.then = null;
        print("menus: then " + commands + "\n");
        ::Console.Execute(commands);
        return;
    }
    watch.shown = top;
    print("playthrough: " + top + "\n");
    ::Console.Execute("screenshot hud");
    if (watch.then != null)
        ::q_menuManager.m_observedTop = "";
};
// The menu shown already is reported at the next frame too.
::q_menuManager.m_observedTop = "";
print("menus: watching\n");

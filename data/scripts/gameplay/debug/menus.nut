// "sqrun menus": watches the menus as a player walks through them. On each
// new top menu id it prints "playthrough: <id>" and photographs the screen
// with the HUD ("screenshot hud"). An empty stack is not photographed.

::q_Common.m_observer <- function(top) {
    if (top == "")
        return;
    print("playthrough: " + top + "\n");
    ::Console.Execute("screenshot hud");
};
// The menu shown already is reported at the next frame too.
::q_menuManager.m_observedTop = "";
print("menus: watching\n");

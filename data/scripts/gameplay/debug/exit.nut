// "sqrun exit" (after "sqrun menus", whose observer it wraps): sets the
// player of the loaded level a step south of the level's exit, facing north
// into it, and walks it in; the walk ends when the level results come up.
// Logs "exit: walking in" and, at the results, "exit: stopped". The gui
// sounds (the results' clicks) are loaded first. Once per run: run again
// (after the level loads anew) it logs "exit: done already".

if ("m_exitWatch" in ::q_Common)
{
    print("exit: done already\n");
    return;
}
::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("exit: no player\n");
    return;
}

local watch = { id = id, inner = "m_observer" in ::q_Common ? ::q_Common.m_observer : null };
::q_Common.m_exitWatch <- watch;
::q_Common.m_observer <- function(top) : (watch) {
    if (top == "level_completed" && watch.id != null)
    {
        ::Console.Execute("-move_forward");
        print("exit: stopped\n");
        watch.id = null;
    }
    if (watch.inner != null)
        watch.inner(top);
};

// Yaw 0: facing north (Yaw turns left from north).
::CAgent.SetPositionAndOrientationFast(id, { X = -9.0, Y = 7.8, Z = 0.0 }, { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 });
print("exit: walking in\n");
::Console.Execute("+move_forward");

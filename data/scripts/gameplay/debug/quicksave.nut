// "sqrun quicksave": walks the player forward for a second, makes a quick
// save with the call the console's "quicksave" makes, waits until it has been
// written, sets r_vsync 1 (its default is 0) for the quit's profile save to
// keep, and quits.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("quicksave: no player\n");
    return;
}

// Polled every tenth of a second of game time (which stands still while the
// full pause holds the world): the save ends on its own thread.
function WaitForQuickSave(polls)
{
    ::q_World.AddGlobalEvent(0.1, function() : (polls) {
        local requested = ::q_World.m_quickSaves > 0;
        if (requested && !::QSaveGameSystem.IsOperating())
        {
            print("quicksave: written\n");
            ::Console.Execute("r_vsync 1");
            ::Console.Execute("quit");
        }
        else if (polls > 300)
        {
            print("quicksave: no save\n");
            ::Console.Execute("quit");
        }
        else
            WaitForQuickSave(polls + 1);
    });
}

::Console.Execute("+move_forward");
::q_World.AddGlobalEvent(1.0, function() {
    ::Console.Execute("-move_forward");
    print("quicksave: asked " + (::q_World.TrySaveGame("checkpoint_manual", true, false) ? "yes" : "no") + "\n");
    WaitForQuickSave(0);
});

// "sqrun savewalk": walks the player of the loaded level forward for two
// seconds (after standing for one) along the walk script's path, logs where
// it stands, turns it to look up and to the left, makes a quick save with the call the console's "quicksave"
// makes (the world's save logs the position it saves) and quits once it has
// been written.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("savewalk: no player\n");
    return;
}

function WaitForSave(polls)
{
    ::q_World.AddGlobalEvent(0.1, function() : (polls) {
        if (!::QSaveGameSystem.IsOperating() || polls > 300)
        {
            print("savewalk: " + (polls > 300 ? "no save" : "saved") + "\n");
            ::Console.Execute("quit");
        }
        else
            WaitForSave(polls + 1);
    });
}

// As the walk script does: a second's standing first, then two of walking.
::q_World.AddGlobalEvent(1.0, function() { ::Console.Execute("+move_forward"); });
::q_World.AddGlobalEvent(3.0, function() : (id) {
    ::Console.Execute("-move_forward");
    // A frame later the player stands still where the save finds it.
    ::q_World.AddGlobalEvent(0.2, function() : (id) {
        local position = { X = 0.0, Y = 0.0, Z = 0.0 };
        ::CAgent.GetPositionFast(id, position);
        print(format("savewalk: at %.3f %.3f %.3f\n", position.X, position.Y, position.Z));
        // Turned off the path and looking up, as a player looks about.
        ::CAgent.SetPositionAndOrientationFast(id, position, ::q_World.FacingRotation(-60.0, 20.0));
        local asked = ::q_World.TrySaveGame("checkpoint_manual", true, false);
        print("savewalk: asked " + (asked ? "yes" : "no") + "\n");
        WaitForSave(0);
    });
});

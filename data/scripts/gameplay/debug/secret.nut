// "sqrun secret [quit]": walks the player of the loaded level into its
// hidden places, after a second: set a step north of the one in the
// south-west corner, facing south, it walks in for a second; then a step
// south of the one behind the fountain, facing north, in again; then into
// the first once more, which the run has found already. Each place's zone
// logs "level: secret ... found" the first time and shows the message; the
// profile counts each place once. Logs "secret: walking into <where>" and
// "secret: done"; with "quit" the run then ends.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("secret: no player\n");
    return;
}
local quit = ::q_Common.m_params.len() > 0 && ::q_Common.m_params[0] == "quit";
// Where each walk starts and its facing (Yaw turns left from north: 180 is
// south, 0 north).
local corner = { Where = "the corner", At = { X = -9.1, Y = -7.8, Z = 0.0 }, Facing = { W = 0.0, X = 0.0, Y = 0.0, Z = 1.0 } };
local fountain = { Where = "behind the fountain", At = { X = 0.5, Y = 8.2, Z = 0.0 },
                   Facing = { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 } };
local walks = [corner, fountain, corner];

function SecretWalk(id, walks, index, quit)
{
    if (index == walks.len())
    {
        print("secret: done\n");
        if (quit)
            ::q_World.AddGlobalEvent(0.5, function() { ::Console.Execute("quit"); });
        return;
    }
    local walk = walks[index];
    ::CAgent.SetPositionAndOrientationFast(id, walk.At, walk.Facing);
    print("secret: walking into " + walk.Where + "\n");
    ::Console.Execute("+move_forward");
    ::q_World.AddGlobalEvent(1.0, function() : (id, walks, index, quit) {
        ::Console.Execute("-move_forward");
        ::q_World.AddGlobalEvent(0.5, function() : (id, walks, index, quit) {
            ::SecretWalk(id, walks, index + 1, quit);
        });
    });
}
// After a second standing, as a level's start lets the player move.
::q_World.AddGlobalEvent(1.0, function() : (id, walks, quit) { ::SecretWalk(id, walks, 0, quit); });

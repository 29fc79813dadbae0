// "sqrun conveyor": walks the player of the sample level onto the conveyor
// (x -7 to -1, y -0.75 to 0.75, running +x at 1 m/s) from its side, lets it
// stand there and logs how fast the belt carries it, then quits. The player
// is put at (-5.967, -2, 0) facing +y and walks forward at 1.5 m/s until its
// centre is past y = -0.2 (the checks run every frame: the events come due
// at the first frame past their time); it stands for half a second, then its
// carried speed is measured over two seconds of game time.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("conveyor: no player\n");
    return;
}

function ConveyorPosition(id)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    return [position.X, position.Y, position.Z, ::q_World.m_time];
}

function LogConveyorPosition(what, p)
{
    print(format("conveyor: %s at %.3f %.3f %.3f time %.3f\n", what, p[0], p[1], p[2], p[3]));
}

// stage: 0 beside the belt, 1 walking, 2 standing on it, 3 measuring, 4 done.
local state = { stage = 0, onBelt = null, due = 0.0 };

function ConveyorCheck(id, state)
{
    local p = ConveyorPosition(id);
    if (state.stage == 0)
    {
        LogConveyorPosition("beside", p);
        ::Console.Execute("g_player_speed 1.5");
        ::Console.Execute("+move_forward");
        state.stage = 1;
    }
    else if (state.stage == 1 && p[1] >= -0.2)
    {
        ::Console.Execute("-move_forward");
        LogConveyorPosition("stepped on", p);
        state.stage = 2;
        state.due = p[3] + 0.5;
    }
    else if (state.stage == 2 && p[3] >= state.due)
    {
        LogConveyorPosition("on the belt", p);
        state.onBelt = p;
        state.stage = 3;
        state.due = p[3] + 2.0;
    }
    else if (state.stage == 3 && p[3] >= state.due)
    {
        LogConveyorPosition("carried", p);
        local from = state.onBelt;
        local time = p[3] - from[3];
        print(format("conveyor: carried %.3f m along x and %.3f across in %.3f s, at %.3f m/s\n", p[0] - from[0],
                     p[1] - from[1], time, (p[0] - from[0]) / time));
        state.stage = 4;
        ::Console.Execute("g_player_speed 6.6"); // its default
        ::Console.Execute("quit");
    }
}

::CAgent.SetPositionAndOrientationFast(id, { X = -5.967, Y = -2.0, Z = 0.0 }, { W = 1.0, X = 0.0, Y = 0.0, Z = 0.0 });
// Events added while the events run are lost: every check is queued now.
for (local t = 1.0; t < 12.0; t += 0.01)
    ::q_World.AddGlobalEvent(t, function() : (id, state) { ConveyorCheck(id, state); });
::q_World.AddGlobalEvent(12.0, function() : (state) {
    if (state.stage != 4)
    {
        print("conveyor: not carried to the end, stage " + state.stage + "\n");
        ::Console.Execute("quit");
    }
});

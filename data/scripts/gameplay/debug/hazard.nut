// "sqrun hazard" (after "sqrun menus", whose observer it wraps): sets the
// player of the loaded level a step north of the level's hazard, facing
// south into it, and walks it in; the walk ends when the death menu comes
// up. Logs "hazard: walking in" and, at the death menu, "hazard: stopped"
// with where the player stands. Once per run: run again (after a restart)
// it logs "hazard: done already".
// With the word "keyed" it only sets the player there, its right hand
// towards the hazard, and leaves the walk to a key held from outside
// (xdotool): D walks it in. Logs "hazard: placed" instead.

if ("m_hazardWatch" in ::q_Common)
{
    print("hazard: done already\n");
    return;
}
local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("hazard: no player\n");
    return;
}

local keyed = ::q_Common.m_params.len() > 0 && ::q_Common.m_params[0] == "keyed";
local watch = { id = id, keyed = keyed, inner = "m_observer" in ::q_Common ? ::q_Common.m_observer : null };
::q_Common.m_hazardWatch <- watch;
::q_Common.m_observer <- function(top) : (watch) {
    if (top == "death" && watch.id != null)
    {
        if (!watch.keyed)
            ::Console.Execute("-move_forward");
        local position = { X = 0.0, Y = 0.0, Z = 0.0 };
        ::CAgent.GetPositionFast(watch.id, position);
        print(format("hazard: stopped at %.3f %.3f dead %s\n", position.X, position.Y,
                     ::q_World.qm_User.IsPlayerDead() ? "yes" : "no"));
        watch.id = null;
    }
    if (watch.inner != null)
        watch.inner(top);
};

// Yaw 180: facing south (Yaw turns left from north), 0.8 m north of the
// zone's north edge; keyed, yaw 270: facing east, south to its right.
local half = (keyed ? 270.0 : 180.0) * PI / 360.0;
local zone = ::q_Level.Hazard.Points;
local north = zone[0][1];
foreach (point in zone)
    north = point[1] > north ? point[1] : north;
::CAgent.SetPositionAndOrientationFast(id, { X = ::q_Level.ZoneMiddle(::q_Level.Hazard)[0], Y = north + 0.8, Z = 0.0 },
                                       { W = cos(half), X = 0.0, Y = 0.0, Z = sin(half) });
if (keyed)
{
    print("hazard: placed\n");
    return;
}
print("hazard: walking in\n");
::Console.Execute("+move_forward");

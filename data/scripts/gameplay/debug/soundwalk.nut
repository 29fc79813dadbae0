// "sqrun soundwalk": the loaded level as the player hears it, the camera
// (and with it the listener) at the player's eyes as the player's view
// keeps it: the player stands, walks
// forward, stands again and jumps; then the listener alone goes near the
// fountain's sparks, the flame jet and the lightning, far from them, and
// into the level's audio volume. Each phase starts with a line
// ("soundwalk: walking at x y z time t") and lasts Phase seconds; the game
// quits after the last.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("soundwalk: no player\n");
    return;
}

::q_Common.m_soundWalk <- { phase = 1.5 };

function SoundWalkLog(id, what)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    print(format("soundwalk: %s at %.3f %.3f %.3f time %.3f\n", what, position.X, position.Y, position.Z,
                 ::q_World.m_time));
}

// The listener alone at a place: the player's view is held, so the camera
// stays there.
function SoundWalkListen(what, x, y, z)
{
    ::q_World.qm_User.m_view.Hold(true);
    ::CEntity.GetCamera().SetPosition(x, y, z);
    print(format("soundwalk: listening %s at %.3f %.3f %.3f time %.3f\n", what, x, y, z, ::q_World.m_time));
}

local phase = ::q_Common.m_soundWalk.phase;
local steps = [
    function() : (id) { SoundWalkLog(id, "standing"); },
    function() : (id) { SoundWalkLog(id, "walking"); ::Console.Execute("+move_forward"); },
    function() : (id) { ::Console.Execute("-move_forward"); SoundWalkLog(id, "stopped"); },
    function() : (id) { SoundWalkLog(id, "jumping"); ::Console.Execute("+jump"); },
    function() : (id) { ::Console.Execute("-jump"); SoundWalkLog(id, "in the air"); },
    function() { SoundWalkListen("near the sparks", 0.5, 6.5, 1.0); },
    function() { SoundWalkListen("near the flame jet", -5.5, 9.0, 1.2); },
    function() { SoundWalkListen("near the lightning", -6.3, 6.2, 1.0); },
    function() { SoundWalkListen("far from the effects", -9.0, -9.0, 1.7); },
    function() { SoundWalkListen("inside the audio volume", 8.0, -6.0, 1.5); },
    function() { print("soundwalk: quitting\n"); ::Console.Execute("quit"); }
];
foreach (i, step in steps)
{
    // The jump's release comes 0.3 s after its press.
    local at = i <= 3 ? i * phase : (i == 4 ? 3 * phase + 0.3 : (i - 1) * phase);
    ::q_World.AddGlobalEvent(at + 0.5, step);
}

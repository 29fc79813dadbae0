// "sqrun jumpsound": the player's jump as the player sees and hears it. The
// player stands for Phase seconds, jumps (the jump key held for a fifth of
// a second) and, once the camera is back down where it started, stands for
// Phase seconds more; then the game quits. Each step logs the camera's
// height and the game time: "jumpsound: standing camera z time t",
// "jumpsound: jumping camera z time t" as the key goes down, then every
// frame in the air "jumpsound: flight camera z time t", then
// "jumpsound: landed camera z time t" and "jumpsound: quitting".

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("jumpsound: no player\n");
    return;
}

::q_Common.m_jumpSound <- { phase = 1.5, highest = -1000.0 };

function JumpSoundLog(what)
{
    local z = ::CEntity.GetCamera().GetWorldPosition().Z;
    print(format("jumpsound: %s camera %.3f time %.3f\n", what, z, ::q_World.m_time));
    return z;
}

// Every frame until the camera has risen and come back down to where it
// started (at most five seconds); then the landing, and the quit a phase
// later.
function JumpSoundWatch(start, until)
{
    ::q_World.AddGlobalEvent(0.01, function() : (start, until) {
        local watch = ::q_Common.m_jumpSound;
        local z = JumpSoundLog("flight");
        watch.highest = z > watch.highest ? z : watch.highest;
        local down = watch.highest > start + 0.05 && z < start + 0.01;
        if (!down && ::q_World.m_time < until)
        {
            JumpSoundWatch(start, until);
            return;
        }
        JumpSoundLog("landed");
        ::q_World.AddGlobalEvent(watch.phase, function() {
            print("jumpsound: quitting\n");
            ::Console.Execute("quit");
        });
    });
}

::q_World.AddGlobalEvent(0.5, function() { JumpSoundLog("standing"); });
::q_World.AddGlobalEvent(0.5 + ::q_Common.m_jumpSound.phase, function() {
    local start = JumpSoundLog("jumping");
    ::Console.Execute("+jump");
    ::q_World.AddGlobalEvent(0.2, function() { ::Console.Execute("-jump"); });
    JumpSoundWatch(start, ::q_World.m_time + 5.0);
});

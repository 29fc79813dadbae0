// "sqrun held": watches the player of the loaded level while a test holds
// keys from outside (xdotool). Half a second in it logs "held: ready"; from
// then on, at every half second of the world's time (which stands while the
// game is paused), where the player is ("held: at x y z time t").

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("held: no player\n");
    return;
}

function HeldLog(id)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    print(format("held: at %.3f %.3f %.3f time %.3f\n", position.X, position.Y, position.Z, ::q_World.m_time));
    ::q_World.AddGlobalEvent(0.5, function() : (id) { HeldLog(id); });
}

::q_World.AddGlobalEvent(0.5, function() : (id) {
    print("held: ready\n");
    HeldLog(id);
});

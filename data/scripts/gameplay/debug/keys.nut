// "sqrun keys": reports what the player of the loaded level does while keys
// are pressed from outside (a test's xdotool). Half a second in it logs
// "keys: ready"; each attack started ("keys: fire <n>", the attack's number)
// and each jump started ("keys: jump") is logged with the counts so far; when
// the player starts walking it logs, half a second later, the counts until
// then ("keys: walking"), so a key pressed before the walk is seen to have
// done something or nothing.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("keys: no player\n");
    return;
}

::q_Common.m_keysWatch <- { fires = 0, jumps = 0, x = null, walking = false };

// The world's user, told of the attacks and jumps the player starts.
class CKeysWatchUser extends ::CUser
{
    function PCFire(attack)
    {
        local watch = ::q_Common.m_keysWatch;
        ++watch.fires;
        print(format("keys: fire %d, %d fires %d jumps\n", attack, watch.fires, watch.jumps));
    }
    function PCFireStop(attack) {}
    function OnJump(forward)
    {
        local watch = ::q_Common.m_keysWatch;
        ++watch.jumps;
        print(format("keys: jump, %d fires %d jumps\n", watch.fires, watch.jumps));
    }
}
local user = CKeysWatchUser();
user.qm_Profile = ::q_World.qm_User.qm_Profile;
user.SetPlayer(id);
::q_World.qm_User = user;

function WatchWalk(id)
{
    local watch = ::q_Common.m_keysWatch;
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, position);
    local moving = watch.x != null && fabs(position.X - watch.x) > 0.001;
    watch.x = position.X;
    if (moving && !watch.walking)
        ::q_World.AddGlobalEvent(0.5, function() : (watch) {
            print(format("keys: walking, %d fires %d jumps\n", watch.fires, watch.jumps));
        });
    watch.walking = moving;
    ::q_World.AddGlobalEvent(0.01, function() : (id) { WatchWalk(id); });
}

::q_World.AddGlobalEvent(0.5, function() : (id) {
    print("keys: ready\n");
    WatchWalk(id);
});

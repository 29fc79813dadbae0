// "sqrun bob [quit]": watches the camera's height over the player's feet
// every frame, first for a second standing still, then for two seconds of
// walking forward, and logs each span's lowest and highest eye height and
// how often the eyes crossed their standing height ("bob: standing eyes
// MIN MAX crossings N", "bob: walking eyes MIN MAX crossings N"), then
// "bob: done" and, with "quit", quits.

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("bob: no player\n");
    return;
}
local quit = false;
foreach (word in ::q_Common.m_params)
    quit = quit || word == "quit";

function BobEyes(id)
{
    local feet = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, feet);
    return ::CEntity.GetCamera().GetWorldPosition().Z - feet.Z;
}

// The eyes every frame for seconds, around the standing height; then done
// with the span's figures.
function BobWatch(id, what, seconds, done)
{
    local level = ::q_World.qm_User.m_view.StandingEyes;
    local watch = { low = 100.0, high = -100.0, crossings = 0, side = 0, until = ::q_World.m_time + seconds };
    local frame = null;
    frame = function() : (id, what, level, watch, done) {
        local eyes = BobEyes(id);
        watch.low = eyes < watch.low ? eyes : watch.low;
        watch.high = eyes > watch.high ? eyes : watch.high;
        local side = eyes > level + 0.002 ? 1 : (eyes < level - 0.002 ? -1 : 0);
        if (side != 0 && side != watch.side)
        {
            if (watch.side != 0)
                watch.crossings++;
            watch.side = side;
        }
        if (::q_World.m_time < watch.until)
        {
            ::q_World.AddGlobalEvent(0.01, ::q_Common.m_bobFrame);
            return;
        }
        print(format("bob: %s eyes %.4f %.4f crossings %d\n", what, watch.low, watch.high, watch.crossings));
        done();
    };
    ::q_Common.m_bobFrame <- frame;
    ::q_World.AddGlobalEvent(0.01, frame);
}

::q_World.AddGlobalEvent(0.5, function() : (id, quit) {
    BobWatch(id, "standing", 1.0, function() : (id, quit) {
        ::Console.Execute("+move_forward");
        // Up to the walking pace first.
        ::q_World.AddGlobalEvent(0.5, function() : (id, quit) {
            BobWatch(id, "walking", 2.0, function() : (quit) {
                ::Console.Execute("-move_forward");
                print("bob: done\n");
                if (quit)
                    ::Console.Execute("quit");
            });
        });
    });
});

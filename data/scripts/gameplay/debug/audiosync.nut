// "sqrun audiosync": lets the sample project's three-second tone drive the
// frame clock (QSystem.SetDeltaFromAudio) and logs, every frame while it
// plays, the game time since the start against the tone's position read by
// its id. Once the tone has ended and a few frames have passed, it asks to
// stop following: false, the timer already went back to the normal clock by
// itself. It logs a few frames more and quits.

// Event handles get their ids in turn: the tone's is the one after a
// probe's taken just before it.
local probe = ::CSoundInstance.Init("global/sample/tone3d", 0.0, 0.0, 0.0);
if (probe == null)
{
    print("audiosync: no sound\n");
    ::Console.Execute("quit");
    return;
}
local id = probe.GetId() + 1;
::CSoundInstance.Delete(probe);

local start = ::q_World.m_time;
local following = ::QSystem.SetDeltaFromAudio("global/sample/tone3s");
print(format("audiosync: following %s, tone %d playing %s\n", following ? "true" : "false", id,
             ::CSoundEngine.IsPlayingById(id) ? "true" : "false"));
if (!following)
{
    ::Console.Execute("quit");
    return;
}

// Polled once a frame: a poll comes due at the first frame after it was set.
local state = { heard = false, framesAfter = 0, stopped = false, poll = null };
state.poll = function() : (id, start, state) {
    local game = ::q_World.m_time - start;
    if (!state.heard || ::CSoundEngine.IsPlayingById(id))
    {
        local position = ::CSoundEngine.GetSoundPosById(id);
        if (position > 0.0)
            state.heard = true;
        print(format("audiosync: game %.4f position %.4f\n", game, position));
        if (!state.heard && game > 10.0)
        {
            print("audiosync: the tone was never heard\n");
            ::Console.Execute("quit");
            return;
        }
    }
    else if (!state.stopped)
    {
        // The timer sees the end a frame or two after the event stops.
        if (state.framesAfter == 0)
            print(format("audiosync: tone ended at game %.4f\n", game));
        if (++state.framesAfter == 5)
        {
            state.stopped = true;
            state.framesAfter = 0;
            print(format("audiosync: stop after the end %s\n", ::QSystem.SetDeltaFromAudio("") ? "true" : "false"));
        }
    }
    else
    {
        print(format("audiosync: normal clock game %.4f\n", game));
        if (++state.framesAfter == 10)
        {
            print("audiosync: quitting\n");
            ::Console.Execute("quit");
            return;
        }
    }
    ::q_World.AddGlobalEvent(0.0001, state.poll);
};
::q_World.AddGlobalEvent(0.0001, state.poll);

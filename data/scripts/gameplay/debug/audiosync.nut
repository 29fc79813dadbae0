// "sqrun audiosync": a few frames after it is run (the level's first frames
// are slow ones), lets the sample project's three-second tone drive the
// frame clock (QSystem.SetDeltaFromAudio) and logs, every frame while it
// plays, the game time since the start against the tone's position read by
// its id. Once the tone has ended and a few frames have passed, it asks to
// stop following: false, the timer already went back to the normal clock by
// itself. It logs a few frames more and quits.

::AudioSyncState <- { stage = "waiting", frames = 0, id = 0, start = 0.0, heard = false };

// Event handles get their ids in turn: the tone's is the one after a
// probe's taken just before it. False when the tone does not start.
function AudioSyncStart(state)
{
    local probe = ::CSoundInstance.Init("global/sample/tone3d", 0.0, 0.0, 0.0);
    if (probe == null)
    {
        print("audiosync: no sound\n");
        return false;
    }
    state.id = probe.GetId() + 1;
    ::CSoundInstance.Delete(probe);
    state.start = ::q_World.m_time;
    local following = ::QSystem.SetDeltaFromAudio("global/sample/tone3s");
    print(format("audiosync: following %s, tone %d playing %s\n", following ? "true" : "false", state.id,
                 ::CSoundEngine.IsPlayingById(state.id) ? "true" : "false"));
    return following;
}

// One step a frame; false once the run is over.
function AudioSyncStep(state)
{
    ++state.frames;
    local game = ::q_World.m_time - state.start;
    if (state.stage == "waiting")
    {
        if (state.frames < 5)
            return true;
        state.stage = "playing";
        return ::AudioSyncStart(state);
    }
    if (state.stage == "playing")
    {
        if (state.heard && !::CSoundEngine.IsPlayingById(state.id))
        {
            print(format("audiosync: tone ended at game %.4f\n", game));
            state.stage = "ended";
            state.frames = 0;
            return true;
        }
        local position = ::CSoundEngine.GetSoundPosById(state.id);
        state.heard = state.heard || position > 0.0;
        print(format("audiosync: game %.4f position %.4f\n", game, position));
        if (state.heard || game < 10.0)
            return true;
        print("audiosync: the tone was never heard\n");
        return false;
    }
    if (state.stage == "ended")
    {
        // The timer sees the end a frame or two after the event stops.
        if (state.frames < 5)
            return true;
        print(format("audiosync: stop after the end %s\n", ::QSystem.SetDeltaFromAudio("") ? "true" : "false"));
        state.stage = "after";
        state.frames = 0;
        return true;
    }
    print(format("audiosync: normal clock game %.4f\n", game));
    return state.frames < 10;
}

// A poll comes due at the first frame after it was set. (A closure kept in
// the state it captures would never be freed.)
function AudioSyncPoll()
{
    if (::AudioSyncStep(::AudioSyncState))
        ::q_World.AddGlobalEvent(0.0001, ::AudioSyncPoll);
    else
    {
        print("audiosync: quitting\n");
        ::Console.Execute("quit");
    }
}
::q_World.AddGlobalEvent(0.0001, ::AudioSyncPoll);

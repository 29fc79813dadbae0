// "sqrun messages [long]" (after "sqrun menus", whose load observer it
// extends): once a loaded level has run for a second, queues a hint naming
// the jump key, a two-line message for the player's agent, a floating
// message in "vx\hud\floating" (its text has a voice-over) and a briefing
// for the player's agent (with "long", the briefing that scrolls). The screen is photographed with the HUD ("screenshot
// hud") when the message's agent hears "MessageShown" ("messages: lines
// typed") and two seconds after the briefing's box has come up ("messages:
// briefing shown"); its "BriefingEnd" completes the level ("LevelCompleted")
// and quits the run.

::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
::CSoundEngine.LoadSoundBank("data/sound/vo.fev", true);

::q_Common.m_messages <- { floating = -1, frame = -1, agent = null,
    briefing = ::q_Common.m_params.len() > 0 && ::q_Common.m_params[0] == "long" ? "sample_briefing_long" : "sample_briefing" };

function MessagesQueue()
{
    local state = ::q_Common.m_messages;
    state.agent = ::q_World.qm_User.GetPlayerId();
    ::QMenu.AddHint("sample_hint_jump", -1);
    ::QMenu.AddMessage("sample_msg_welcome", state.agent);
    state.frame = ::CVuriviru.Start("vx\\hud\\floating", 100.0, true);
    state.floating = ::QMenu.CreateFloatingMessage("sample_floating", state.frame);
    ::QMenu.AddBriefing(state.briefing, "", false, state.agent);
    print(format("messages: queued for agent %d, floating %d in %d\n", state.agent, state.floating, state.frame));
    // The voice lasts two seconds: the frame goes after four.
    ::q_World.AddGlobalEvent(4.0, function() : (state) {
        ::CVuriviru.Stop(state.frame, 0.2);
    });
    ::MessagesWatchBriefing();
}

// The briefing's floating message is the next one created: once it has been
// laid out (its time is no longer the first 10 s), its box is up.
function MessagesWatchBriefing()
{
    ::q_World.AddGlobalEvent(0.1, function() {
        local state = ::q_Common.m_messages;
        local time = ::QMenu.FloatingMessageTime(state.floating + 1);
        if (time > 0.0 && time != 10.0)
        {
            ::q_World.AddGlobalEvent(2.0, function() {
                print("messages: briefing shown\n");
                ::Console.Execute("screenshot hud");
            });
            return;
        }
        ::MessagesWatchBriefing();
    });
}

local agentEvent = ("AgentEvent" in ::getroottable()) ? ::AgentEvent : null;
::AgentEvent <- function(agent, event, ...) : (agentEvent) {
    if (agentEvent != null)
    {
        if (vargc > 0)
            agentEvent(agent, event, vargv[0]);
        else
            agentEvent(agent, event);
    }
    local state = ::q_Common.m_messages;
    if (event != EAgentEvents.GAMEPLAY || vargc == 0 || agent != state.agent)
        return;
    if (vargv[0] == "MessageShown")
    {
        print("messages: lines typed\n");
        ::Console.Execute("screenshot hud");
    }
    else if (vargv[0] == "BriefingEnd")
    {
        // The results window pauses the game: the run ends at once.
        ::QMenu.LevelCompleted(agent);
        ::Console.Execute("quit");
    }
};

local loadObserver = ("m_loadObserver" in ::q_Common) ? ::q_Common.m_loadObserver : null;
::q_Common.m_loadObserver <- function(stage) : (loadObserver) {
    if (loadObserver != null)
        loadObserver(stage);
    if (stage == "LoadingIsCompleted" || stage == "LoadingIsCompletedNormalSave")
        ::q_World.AddGlobalEvent(1.0, ::MessagesQueue);
};
print("messages: watching\n");

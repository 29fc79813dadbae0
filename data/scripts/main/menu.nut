// The menu stack the engine's menu manager keeps in script. Menus show and
// hide without animations: each request is answered at once through QMenu.
// Every push and pop is printed ("menu push main 0", "menu pop options"); a
// new game's push loads its level (main/loading.nut).
// Each frame Tick tells ::q_Common.m_observer, when a debug script set one,
// of a new top id, and calls ::q_Common.m_menuTick, when one is set, also
// while the game is paused.
// A menu opened over a running level (but the in-game statistics) pauses
// the game until the stack is empty again; "main" with parameter 1 (return to the main menu) ends the
// running level first.

// The agent id the menu videos report their end under; no agent has it.
const MENU_VIDEO_AGENT = 9001;

// The menus' music plays from the start prompt on while no level runs; a
// level's load stops it and the return to the main menu starts it again.
function MenuMusic(on)
{
    local theme = "music/menu/theme";
    if (!on)
        ::CSoundEngine.StopSoundByName(theme, false);
    else if (!::CSoundEngine.IsPlayingSoundByName(theme))
        ::CSoundEngine.PlayAndForget(theme, 0.0, 0.0, 0.0);
}

class CMenuStack
{
    m_stack = null;
    m_params = null; // each menu's parameter, to build it again when uncovered
    m_hidden = true;
    m_playing = false;
    m_introStarted = false;
    m_observedTop = "";
    m_pausedGame = false; // the stack paused the running level

    constructor()
    {
        m_stack = [];
        m_params = [];
    }

    function HasMenuApi() { return "QMenu" in ::getroottable(); }

    function Init()
    {
        m_stack.clear();
        m_params.clear();
        m_hidden = true;
    }
    function InitReady()
    {
        if (::q_World.m_levelName == "")
            MenuMusic(true);
        return true;
    }
    // On a new sound engine (a speaker change): the menus' sounds and music
    // again.
    function SoundInit()
    {
        ::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
        ::CSoundEngine.LoadSoundBank("data/sound/music.fev", true);
        if (::q_World.m_levelName == "")
            MenuMusic(true);
    }
    function StartInitAnimation() { m_introStarted = true; }

    function Push(id, param)
    {
        print(format("menu push %s %d\n", id, param));
        // A new game from level n ("start_level n", pushed as n + 1) loads
        // the n-th of q_levels through the loading screen, the first for 0
        // (a new campaign starts at 1) and the last for a larger one; its
        // menu shows nothing.
        if (id == "new_game" && param > 0 && HasMenuApi())
        {
            local level = param - 2;
            level = level < 0 ? 0 : (level < ::q_levels.len() ? level : ::q_levels.len() - 1);
            return ::StartLevelLoad(::q_levels[level]);
        }
        // "Back to game" closes every menu: the game goes on at once.
        if (id == "back_to_game")
        {
            Clear(false, true);
            return true;
        }
        if (id == "main" && param == 1)
            EndRunningLevel();
        // The in-game statistics show over the running level.
        else if (m_stack.len() == 0 && ::q_World.m_levelName != "" && !m_pausedGame &&
                 !(id == "level_completed" && param == -2))
        {
            m_pausedGame = true;
            ::QSystem.SetPaused(true);
            print("menu: the game pauses\n");
        }
        m_stack.append(id);
        m_params.append(param);
        if (::q_World.m_levelName == "" && id != "play_video")
            MenuMusic(true);
        if (HasMenuApi() && id == "play_video")
            PlayMenuVideo();
        else if (HasMenuApi())
            ::QMenu.Start(id, param);
        return true;
    }
    function RestoreAgentEvent(handler)
    {
        if (handler != null)
            ::AgentEvent <- handler;
        else
            delete ::AgentEvent;
    }
    // "play_video" shows no window: it plays the video the menus asked for
    // and is popped when the video has ended, which shows the menu below
    // again; a video that does not play is popped at once.
    function PlayMenuVideo()
    {
        local name = ::QMenu.GetVideoToPlay();
        local stack = this;
        local agentEvent = ("AgentEvent" in ::getroottable()) ? ::AgentEvent : null;
        ::AgentEvent <- function(agent, event, ...) : (agentEvent, stack) {
            if (agent != MENU_VIDEO_AGENT)
            {
                if (agentEvent != null && vargc > 0)
                    agentEvent(agent, event, vargv[0]);
                else if (agentEvent != null)
                    agentEvent(agent, event);
                return;
            }
            if (vargc == 0 || vargv[0] != "VideoDone")
                return;
            stack.RestoreAgentEvent(agentEvent);
            print("menu video ended\n");
            if (stack.Top() == "play_video")
                stack.Pop();
        };
        if (::QMenu.PlayVideo(name, 0.0, false, false, true, false, MENU_VIDEO_AGENT, false, 0, 0.0))
        {
            print("menu video: " + name + "\n");
            return;
        }
        RestoreAgentEvent(agentEvent);
        print("menu video: cannot play " + name + "\n");
        Pop();
    }
    // The level goes with what it placed and its geometry (the world's
    // Initialize unloads it); the stack under the main menu goes too.
    function EndRunningLevel()
    {
        if (::q_World.m_levelName != "")
        {
            print("menu: the level " + ::q_World.m_levelName + " ends\n");
            ::q_World.StopGame();
            ::q_World.Release();
        }
        m_stack.clear();
        m_params.clear();
        Resume();
    }
    function Resume()
    {
        if (!m_pausedGame)
            return;
        m_pausedGame = false;
        ::QSystem.SetPaused(false);
        print("menu: the game resumes\n");
    }

    // The ids the engine answers with a question or an action over the
    // shown window: popping one shows nothing anew.
    function IsOverWindow(id)
    {
        foreach (other in ["exit", "return_to_main", "restart_level", "resume_game", "credits_video"])
            if (other == id)
                return true;
        return false;
    }

    function Pop()
    {
        local popped = m_stack.len() > 0 ? m_stack.pop() : null;
        if (popped != null)
            m_params.pop();
        if (popped != null)
            print(format("menu pop %s\n", popped));
        if (m_stack.len() == 0)
            Resume();
        if (popped != null && IsOverWindow(popped))
            return;
        if (!HasMenuApi())
            return;
        // The window shown goes first, closing as it does for a push (the
        // back keys leave that to the stack), and the uncovered menu is
        // built once it has gone. The last menu gone (back to the game):
        // its window goes with it.
        if (m_stack.len() > 0)
        {
            ::QMenu.Reset(false);
            ::QMenu.Start(Top(), m_params.top());
        }
        else if (popped != null)
            Clear(false, true);
    }
    function Top() { return m_stack.len() > 0 ? m_stack.top() : ""; }
    function Bottom() { return m_stack.len() > 0 ? m_stack[0] : ""; }
    function Size() { return m_stack.len(); }
    function Clear(a, flag)
    {
        m_stack.clear();
        m_params.clear();
        Resume();
        if (HasMenuApi())
            ::QMenu.Reset(true);
        m_hidden = true;
    }

    function IsPlaying() { return m_playing; }
    function SetPlaying(playing) { m_playing = playing; }
    function IsAnimHidden() { return m_hidden; }
    function ClearQueuedEvents() {}
    function UpdateQueuedEvents() {}
    function StartHideAnim(flag)
    {
        m_hidden = true;
        if (HasMenuApi())
            ::QMenu.HideAnimReady();
    }
    function StartShowAnim(id, flag)
    {
        m_hidden = false;
        if (HasMenuApi())
            ::QMenu.ShowAnimReady();
    }
    function Tick()
    {
        if ("m_menuTick" in ::q_Common && ::q_Common.m_menuTick != null)
            ::q_Common.m_menuTick();
        local top = Top();
        if (top == m_observedTop)
            return;
        m_observedTop = top;
        if ("m_observer" in ::q_Common && ::q_Common.m_observer != null)
            ::q_Common.m_observer(top);
    }
}

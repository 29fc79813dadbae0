// "sqrun survivalend": ends the survival run of the loaded arena with a few
// waves and a score: the survival results come up for the player ("survival:
// ended"). Typed outside an arena it loads "arena_1" first, three menu
// frames later (once the console line is done), and ends that arena's run
// a second after it has started.

function SurvivalEnd()
{
    local controller = ::q_World.qm_User.GetSurvivalController();
    local id = ::q_World.qm_User.GetPlayerId();
    if (controller == null || id == null)
    {
        print("survival: no arena\n");
        return;
    }
    ::CSoundEngine.LoadSoundBank("data/sound/gui.fev", true);
    controller.qm_Template.CurrentWave = 4;
    controller.qm_Template.SurvivalPoints = 1250;
    print("survival: ended\n");
    ::QMenu.LevelCompleted(id);
}

if (::q_World.qm_User.GetSurvivalController() != null)
    SurvivalEnd();
else
{
    local wait = { frames = 3 };
    local inner = "m_loadObserver" in ::q_Common ? ::q_Common.m_loadObserver : null;
    ::q_Common.m_loadObserver <- function(stage) : (inner) {
        if (inner != null)
            inner(stage);
        if (stage == "LoadingIsCompleted")
            ::q_World.AddGlobalEvent(1.0, ::SurvivalEnd);
    };
    ::q_Common.m_menuTick <- function() : (wait) {
        if (--wait.frames > 0)
            return;
        ::q_Common.m_menuTick = null;
        print("survival: loading arena_1\n");
        ::Console.Execute("map arena_1");
    };
}

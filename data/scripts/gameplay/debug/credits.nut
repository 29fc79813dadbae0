// "sqrun credits" (after "sqrun menus", whose observer it wraps, or alone):
// while the credits are the top menu, photographs the screen with the HUD
// three seconds of engine time after they came up ("credits: revealed") and
// again after twenty seconds, once the list scrolls ("credits: scrolled").
// Other menus go to the wrapped observer, when there is one, as before.
// Loads the music bank, so that the credits play their music.

::CSoundEngine.LoadSoundBank("data/sound/music.fev", true);

local inner = "m_observer" in ::q_Common ? ::q_Common.m_observer : null;
::q_Common.m_creditsWatch <- { since = -1.0, shots = 0, inner = inner };

::q_Common.m_observer <- function(top) {
    local watch = ::q_Common.m_creditsWatch;
    if (top != "credits")
    {
        watch.since = -1.0;
        watch.shots = 0;
        if (watch.inner != null)
            watch.inner(top);
        return;
    }
    local now = ::QTimer.GetEngineTime();
    if (watch.since < 0.0)
    {
        watch.since = now;
        if (watch.inner != null)
            watch.inner(top);
    }
    // Called again next frame until both pictures are taken.
    if (watch.shots < 2)
        ::q_menuManager.m_observedTop = "";
    local elapsed = now - watch.since;
    if (watch.shots == 0 && elapsed >= 3.0)
    {
        watch.shots = 1;
        print("credits: revealed\n");
        ::Console.Execute("screenshot hud");
    }
    else if (watch.shots == 1 && elapsed >= 20.0)
    {
        watch.shots = 2;
        print("credits: scrolled\n");
        ::Console.Execute("screenshot hud");
    }
};
print("credits: watching\n");

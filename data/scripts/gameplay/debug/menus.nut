// "sqrun menus [unphotographed] [commands [after-level commands]]": watches
// the menus as a player walks through them.
// On each new top menu id it prints "playthrough: <id>" and photographs the
// screen with the HUD ("screenshot hud"). An empty stack is not photographed.
// With the word "unphotographed" first it only prints the lines: each
// photograph draws the frame many times over, which a watcher that reads
// the screen itself has no use for.
// The optional word (quoted, ";" between several commands) is run once the
// first menu photographed has been drawn, two frames later; so a start-up
// file can photograph the title menu before it loads a level.

local params = clone ::q_Common.m_params;
local photographed = params.len() == 0 || params[0] != "unphotographed";
if (!photographed)
    params.remove(0);
::q_Common.m_menusWatch <- { then = params.len() > 0 ? params[0] : null, shown = null, frames = 0 };
// Photographs the screen the way the line's step says, unless unphotographed.
::q_Common.m_menusWatch.photograph <- function(command) : (photographed) {
    if (photographed)
        ::Console.Execute(command);
};

::q_Common.m_observer <- function(top) {
    local watch = ::q_Common.m_menusWatch;
    if (top == "")
        return;
    if (top == watch.shown && watch.then != null)
    {
        // Called again each frame while the commands wait.
        if (++watch.frames < 2)
        {
            ::q_menuManager.m_observedTop = "";
            return;
        }
        local commands = watch.then;
        watch.then = null;
        print("menus: then " + commands + "\n");
        ::Console.Execute(commands);
        return;
    }
    watch.shown = top;
    print("playthrough: " + top + "\n");
    watch.photograph("screenshot hud");
    if (watch.then != null)
        ::q_menuManager.m_observedTop = "";
};
// A load through the loading screen: the screen is photographed once the
// world warms up ("playthrough: loading"), the key prompt three paused
// frames after the level started ("playthrough: prompt"), and the level
// half a second of play after the prompt was answered ("playthrough:
// level", without the HUD); then the second optional word's commands run.
::q_Common.m_menusWatch.afterLevel <- params.len() > 1 ? params[1] : null;
::q_Common.m_menusWatch.promptFrames <- -1;
::q_Common.m_loadObserver = function(stage) {
    local watch = ::q_Common.m_menusWatch;
    if (stage == "LoadingWarmup")
    {
        print("playthrough: loading\n");
        watch.photograph("screenshot hud");
    }
    else if (stage == "LoadingIsCompleted" || stage == "LoadingIsCompletedNormalSave")
    {
        watch.promptFrames = 3;
        ::q_World.AddGlobalEvent(0.5, function() : (watch) {
            print("playthrough: level\n");
            // The level as played: the player's view with the HUD of play.
            watch.photograph("screenshot hud");
            if (watch.afterLevel != null)
            {
                print("menus: then " + watch.afterLevel + "\n");
                ::Console.Execute(watch.afterLevel);
            }
        });
    }
};
::q_Common.m_pausedObserver <- function() {
    local watch = ::q_Common.m_menusWatch;
    if (watch.promptFrames < 0 || --watch.promptFrames > 0)
        return;
    watch.promptFrames = -1;
    print("playthrough: prompt\n");
    watch.photograph("screenshot hud");
};

// The menu shown already is reported at the next frame too.
::q_menuManager.m_observedTop = "";
print("menus: watching\n");

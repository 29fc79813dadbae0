// "sqrun tour": a short tour of the loaded level by the console's own
// commands, as a newcomer's headless run takes it after a new game: the
// player walks forward for a second, "quicksave" saves where it stands,
// the player walks on, "quickload" loads the save back and the log says
// whether the player stands where the save left it; then the in-game menu
// opens (the menus script photographs it) and closes, "screenshot hud"
// photographs the level with the HUD of play, and the game quits. Game time stands still while the menu pauses the game, so the
// menu's steps are counted in frames of the menus' tick.

if (::q_World.qm_User.GetPlayerId() == null)
{
    print("tour: no player\n");
    ::Console.Execute("quit");
    return;
}

::q_Common.m_tour <- { saved = null, polls = 0, frames = 0 };
// The level started without its key prompt: the menus script is not to take
// the in-game menu's pause for it.
if ("m_menusWatch" in ::q_Common)
    ::q_Common.m_menusWatch.promptFrames = -1;

function TourPosition(what)
{
    local position = { X = 0.0, Y = 0.0, Z = 0.0 };
    local id = ::q_World.qm_User.GetPlayerId();
    if (id != null)
        ::CAgent.GetPositionFast(id, position);
    print(format("tour: %s at %.3f %.3f %.3f\n", what, position.X, position.Y, position.Z));
    return position;
}

// The last step: the level with the HUD of play, a second after the menu
// closed (the HUD shows again once the game runs), then quit half a second
// later.
function TourHud()
{
    ::q_World.AddGlobalEvent(1.0, function() {
        print("tour: the level with its HUD\n");
        ::Console.Execute("screenshot hud");
        ::q_World.AddGlobalEvent(0.5, function() { ::Console.Execute("quit"); });
    });
}

// The in-game menu over the loaded level, closed five frames after it
// opened (the menus script photographs it on its first frame).
function TourMenu()
{
    local tour = ::q_Common.m_tour;
    tour.frames = 0;
    ::q_Common.m_menuTick <- function() : (tour) {
        if (::q_menuManager.Top() != "ingame" || ++tour.frames < 5)
            return;
        ::q_Common.m_menuTick = null;
        print("tour: the in-game menu closes\n");
        ::q_menuManager.Pop();
        ::TourHud();
    };
    print("tour: the in-game menu\n");
    ::q_menuManager.Push("ingame", 0);
}

function TourLoaded()
{
    local saved = ::q_Common.m_tour.saved;
    local now = ::TourPosition("loaded");
    local dx = now.X - saved.X, dy = now.Y - saved.Y, dz = now.Z - saved.Z;
    local near = dx * dx + dy * dy + dz * dz < 0.25;
    print("tour: the player " + (near ? "stands where the save left it" : "is not where the save left it") + "\n");
    ::TourMenu();
}

function TourLoad()
{
    ::TourPosition("walked on");
    // The load empties the world's events: its end is heard through the
    // loading stages, and the tour goes on a second into the loaded level.
    ::q_Common.m_loadObserver = function(stage) {
        if (stage == "LoadingIsCompletedNormalSave")
            ::q_World.AddGlobalEvent(1.0, ::TourLoaded);
    };
    ::Console.Execute("quickload");
}

// Polled every tenth of a second until the quick save has been written.
function TourWaitForSave()
{
    ::q_World.AddGlobalEvent(0.1, function() {
        local tour = ::q_Common.m_tour;
        if (::q_World.m_quickSaves > 0 && !::QSaveGameSystem.IsOperating())
        {
            print("tour: saved\n");
            ::Console.Execute("+move_forward");
            ::q_World.AddGlobalEvent(1.0, function() {
                ::Console.Execute("-move_forward");
                ::q_World.AddGlobalEvent(0.2, ::TourLoad);
            });
        }
        else if (++tour.polls > 300)
        {
            print("tour: no save\n");
            ::Console.Execute("quit");
        }
        else
            ::TourWaitForSave();
    });
}

::Console.Execute("+move_forward");
::q_World.AddGlobalEvent(1.0, function() {
    ::Console.Execute("-move_forward");
    // A frame later the player stands still where the save finds it.
    ::q_World.AddGlobalEvent(0.2, function() {
        ::q_Common.m_tour.saved = ::TourPosition("saving");
        ::Console.Execute("quicksave");
        ::TourWaitForSave();
    });
});

// The game-run fixture's shared state and its longer steps.
#include "tests/engine/shell/VexmoorRunFixture.h"

CVirtualDisplay* VexmoorRun::s_smallScreen = nullptr;
bool VexmoorRun::s_smallScreenStarted = false;
std::string VexmoorRun::s_smallScreenLog;

// From the start to the Mods page, by the mouse: the main menu's Extras,
// then the extras' first row.
bool VexmoorRun::ReachModsPage(pid_t game, std::string& window)
{
    if (!WaitForLog(game, "CSystem::InitFinalize"))
        return false;
    window = GameWindow(game);
    if (window.empty())
        return false;
    Xdo("mousemove 0 0");
    // The main menu's Extras, then the extras' first row, once the
    // observer's start-up command marks the menu as taking input.
    return WaitForLog(game, "playthrough: main") && WaitForLog(game, "menus: then ") &&
           ClickMenuRow(game, window, 8, 6) && WaitForLog(game, "playthrough: extras") &&
           ClickMenuRow(game, window, 6, 1) && WaitForLog(game, "playthrough: mods");
}

// "sqrun screen": puts the sample screen (vx/hud/sample_screen on the 2 m x
// 1 m screen mesh) on the sample level's east wall, facing west, starts it
// with this script's events, and walks the player up to it along y = 0 (a
// step of 0.1 m every 0.05 s, the camera at the eyes looking east) until
// the crosshair rests on the right button within the screen's 2 m reach;
// there it takes a screenshot ("screenshot screen"), walks back past the
// reach and quits. The Vuriviru events the root's AgentEvent receives are
// logged, and qm_User logs the cursor coming and going.

local playerId = ::q_World.qm_User.GetPlayerId();
if (playerId == null)
{
    print("screen: no player\n");
    return;
}

// The script object of the screen's events.
const ScreenScript = 900;

// Its textures loaded first, as a level's loading screen would.
::CVuriviru.CountUsedTextures("vx/hud/sample_screen");
local screen = ::CEntityVuriviru.Create("vx/hud/sample_screen", "data\\meshes\\screen", "screen", false, 0);
// The wall's face is at x 10; the screen's centre at eye height on it, a
// little north, so that the crosshair falls on the right button.
screen.SetPosition(9.98, 0.4, 1.5);
screen.SetOrientation(cos(PI / 4), 0.0, 0.0, sin(PI / 4)); // its -y turned to -x: facing west
screen.SetAlwaysTick(true);
local playing = screen.Start();
::CVuriviru.SetSquirrelId(playing, ScreenScript);
print(format("screen: started %d\n", playing));

::AgentEvent <- function(agent, event, ...) {
    if (agent == ScreenScript && vargc >= 4 && vargv[0] == "VuriviruEvent")
        print(format("screen: event %s %s\n", vargv[3], vargv[1]));
};

// The player at x on y = 0 facing east, the camera at its eyes looking
// east, level: the script places the camera itself, the player's view held.
function PlaceAt(id, x)
{
    ::q_World.qm_User.m_view.Hold(true);
    ::CAgent.SetPositionAndOrientationFast(id, { X = x, Y = 0.0, Z = 0.0 },
        { W = cos(-PI / 4), X = 0.0, Y = 0.0, Z = sin(-PI / 4) });
    local camera = ::CEntity.GetCamera();
    camera.SetPosition(x, 0.0, 1.7);
    camera.SetOrientation(0.5, -0.5, 0.5, 0.5);
}

// Steps from x toward to by 0.1 m every 0.05 s, then calls done.
function Walk(id, x, to, done)
{
    PlaceAt(id, x);
    if (fabs(to - x) < 0.05)
    {
        done();
        return;
    }
    local next = x + (to > x ? 0.1 : -0.1);
    ::q_World.AddGlobalEvent(0.05, function() : (id, next, to, done) { Walk(id, next, to, done); });
}

Walk(playerId, 6.5, 8.5, function() : (playerId, playing) {
    local cursor = ::CVuriviru.GetCursorPosition(playing);
    print(format("screen: at the screen, cursor %.3f %.3f %.3f\n", cursor.X, cursor.Y, cursor.Z));
    ::Console.Execute("screenshot screen");
    ::q_World.AddGlobalEvent(0.5, function() : (playerId) {
        Walk(playerId, 8.5, 6.5, function() {
            print("screen: walked back\n");
            ::q_World.AddGlobalEvent(0.5, function() { ::Console.Execute("quit"); });
        });
    });
});

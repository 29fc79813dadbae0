// "sqrun view [save | restart] [quit]": plays the loaded level's player by
// the console's own
// commands (the ones the keys are bound to) and logs, at each step, where
// the player's feet and the world's camera are and where the camera looks
// ("view: <step> feet x y z camera x y z yaw Y pitch P player Y P time T",
// degrees, yaw turning left from north, pitch up; the camera's read back
// from the camera entity itself, then the player behaviour's own):
// standing, after a second's walk forward, after a short turn left,
// after two seconds of looking up and three of looking down (the pitch at
// its limits); the highest camera and the landing of a jump; crouched and
// stood up again. A screenshot with the HUD is taken standing and after the
// walk ("Screenshot written: "). Logs "view: done" last and, with "quit",
// quits. With "save" it first makes the quick save, loads it back
// ("quickload") and plays the loaded level ("view: loaded"); with
// "restart" it restarts the level as the menus' restart does and plays the
// restarted one ("view: restarted").

local id = ::q_World.qm_User.GetPlayerId();
if (id == null)
{
    print("view: no player\n");
    return;
}
local words = {};
foreach (word in ::q_Common.m_params)
    words[word] <- true;
local quit = "quit" in words;

// Where the camera looks: its -Z axis in the world, from its rotation
// (W, X, Y, Z as SetOrientation takes it: the active rotation's conjugate).
function ViewDirection()
{
    local q = ::CEntity.GetCamera().GetWorldOrientation();
    local w = q.W, x = -q.X, y = -q.Y, z = -q.Z;
    // The rotated (0, 0, -1): minus the rotation matrix's third column.
    return [-2.0 * (x * z + w * y), -2.0 * (y * z - w * x), -(1.0 - 2.0 * (x * x + y * y))];
}

function LogView(id, step)
{
    local feet = { X = 0.0, Y = 0.0, Z = 0.0 };
    ::CAgent.GetPositionFast(id, feet);
    local camera = ::CEntity.GetCamera().GetWorldPosition();
    local d = ViewDirection();
    local yaw = atan2(-d[0], d[1]) * 180.0 / PI;
    local pitch = asin(d[2] < -1.0 ? -1.0 : (d[2] > 1.0 ? 1.0 : d[2])) * 180.0 / PI;
    local behavior = ::CAgent.GetById(id).GetCreatureBehavior();
    print(format("view: %s feet %.3f %.3f %.3f camera %.3f %.3f %.3f yaw %.1f pitch %.1f player %.1f %.1f time %.3f\n",
                 step, feet.X, feet.Y, feet.Z, camera.X, camera.Y, camera.Z, yaw, pitch,
                 behavior.GetYawOrientation() * 180.0 / PI, behavior.GetAimPitch() * 180.0 / PI, ::q_World.m_time));
    return camera;
}

// Steps of [delay after the last, what to do], run in turn.
function RunSteps(steps, at)
{
    if (at >= steps.len())
        return;
    ::q_World.AddGlobalEvent(steps[at][0], function() : (steps, at) {
        steps[at][1]();
        RunSteps(steps, at + 1);
    });
}

// The camera's height every frame until it has risen and come back down
// to where it started (or for seconds at most), then its highest and the
// landing; then done.
function WatchJump(id, seconds, done)
{
    local start = ::CEntity.GetCamera().GetWorldPosition().Z;
    local watch = { highest = start, until = ::q_World.m_time + seconds };
    local frame = null;
    frame = function() : (id, start, watch, done) {
        local z = ::CEntity.GetCamera().GetWorldPosition().Z;
        watch.highest = z > watch.highest ? z : watch.highest;
        local down = watch.highest > start + 0.05 && z < start + 0.01;
        if (!down && ::q_World.m_time < watch.until)
        {
            ::q_World.AddGlobalEvent(0.01, ::q_Common.m_viewJumpFrame);
            return;
        }
        print(format("view: jump highest camera %.3f\n", watch.highest));
        // A frame more on the floor before the landing is read.
        ::q_World.AddGlobalEvent(0.2, function() : (id, done) {
            LogView(id, "landed");
            done();
        });
    };
    ::q_Common.m_viewJumpFrame <- frame;
    ::q_World.AddGlobalEvent(0.01, frame);
}

// After the jump has landed.
local landed = [
    [0.3, function() { ::Console.Execute("+crouch"); }],
    [0.8, function() : (id) { LogView(id, "crouched"); ::Console.Execute("-crouch"); }],
    [0.8, function() : (id, quit) {
        LogView(id, "stood");
        print("view: done\n");
        if (quit)
            ::Console.Execute("quit");
    }]
];
local steps = [
    [0.5, function() : (id) { LogView(id, "standing"); ::Console.Execute("screenshot hud"); }],
    [0.3, function() { ::Console.Execute("+move_forward"); }],
    [1.0, function() { ::Console.Execute("-move_forward"); }],
    // Once the walking bob has settled.
    [0.8, function() : (id) { LogView(id, "walked"); ::Console.Execute("screenshot hud"); }],
    [0.2, function() : (id) { LogView(id, "before turn"); ::Console.Execute("+rotate_left"); }],
    [0.3, function() { ::Console.Execute("-rotate_left"); }],
    [0.2, function() : (id) { LogView(id, "turned"); ::Console.Execute("+look_up"); }],
    [2.0, function() { ::Console.Execute("-look_up"); }],
    [0.2, function() : (id) { LogView(id, "looked up"); ::Console.Execute("+look_down"); }],
    [3.0, function() { ::Console.Execute("-look_down"); }],
    [0.2, function() : (id) { LogView(id, "looked down"); }],
    [1.2, function() : (id, landed) {
        LogView(id, "before jump");
        ::Console.Execute("+jump");
        WatchJump(id, 5.0, function() : (landed) {
            ::Console.Execute("-jump");
            RunSteps(landed, 0);
        });
    }]
];
// A load through the loading screen empties the world's events: the steps
// start half a second after the loaded level has.
function AfterLoad(what, steps)
{
    ::q_Common.m_loadObserver = function(stage) : (what, steps) {
        if (stage != "LoadingIsCompleted" && stage != "LoadingIsCompletedNormalSave")
            return;
        ::q_Common.m_loadObserver = null;
        print("view: " + what + "\n");
        ::q_World.AddGlobalEvent(0.5, function() : (steps) { RunSteps(steps, 0); });
    };
}

// Polled every tenth of a second until the quick save has been written.
function LoadOnceSaved(steps, polls)
{
    ::q_World.AddGlobalEvent(0.1, function() : (steps, polls) {
        if (::q_World.m_quickSaves == 0 || ::QSaveGameSystem.IsOperating())
        {
            if (polls < 300)
                LoadOnceSaved(steps, polls + 1);
            else
                print("view: no save\n");
            return;
        }
        AfterLoad("loaded", steps);
        ::Console.Execute("quickload");
    });
}

if ("save" in words)
{
    ::q_World.AddGlobalEvent(0.5, function() : (steps) {
        ::Console.Execute("quicksave");
        LoadOnceSaved(steps, 0);
    });
}
else if ("restart" in words)
{
    AfterLoad("restarted", steps);
    ::q_menuManager.Push("restart_level", 1);
}
else
    RunSteps(steps, 0);

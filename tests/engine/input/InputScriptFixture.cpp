/*
 * Gives input tests a scripted player and a client in a known state, so that the effect of a key,
 * pad or console command can be read back as text. SetUp loads a small world into the script host,
 * makes it the engine's world, and then prepares the client and a "probe" command. Calls on the
 * player append to a script string that TakeLog returns and empties, and probe commands do the
 * same with a C++ string for TakeProbes. The client, pad, system and menu objects are global, so
 * ResetClient runs before and after each test, and tests may call it between cases.
 */
#include "tests/engine/input/InputScriptFixture.h"

#include "engine/console/Commands.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "tests/support/TestGameMenus.h"
#include "engine/shell/System.h"
#include "engine/input/InputForms.h"
#include "squirrel/host/ScriptInterface.h"

namespace
{
// Actions write their name and arguments with a ";" after each, so a log shows both the calls and
// their order. Questions such as AllowJump are not logged; they answer from globals that a test
// changes through Set. ButtonDown and ButtonUp are logged and also return "take", by which the
// script claims the button for itself.
const char* const Scripts = R"(
    ::log <- "";
    ::allowJump <- true;
    ::allowCrouch <- true;
    ::allowMove <- true;
    ::take <- false;
    ::cameraFree <- false;
    ::canUse <- false;
    ::zooming <- false;
    ::onEnemy <- false;
    ::target <- null;
    function rec(text) { ::log += text + ";"; }
    ::world <- {
        qm_User = {
            function IsPlayerActive() { return true; }
            function ButtonDown(b) { rec("ButtonDown " + b); return ::take; }
            function ButtonUp(b) { rec("ButtonUp " + b); return ::take; }
            function AllowJump() { return ::allowJump; }
            function AllowCrouch() { return ::allowCrouch; }
            function AllowMove() { return ::allowMove; }
            function IsCameraFree() { return ::cameraFree; }
            function CanUse() { return ::canUse; }
            function HasWeaponCircle() { return false; }
            function IsZoomingIn() { return ::zooming; }
            function IsAimingAtEnemy() { return ::onEnemy; }
            function GetAutoAimCurrent() { return ::target; }
            function PCFire(n) { rec("PCFire " + n); }
            function PCFireStop(n) { rec("PCFireStop " + n); }
            function PCSpecialPowerOn() { rec("PCSpecialPowerOn"); }
            function PCSpecialPowerOff() { rec("PCSpecialPowerOff"); }
            function PCReloadWeapon(on) { rec("PCReloadWeapon " + on); }
            function PCZoom(on) { rec("PCZoom " + on); }
            function PCZoomToggle() { rec("PCZoomToggle"); }
            function PCUse(on) { rec("PCUse " + on); }
            function PCFlashlight() { rec("PCFlashlight"); }
            function PCFastAttack() { rec("PCFastAttack"); }
            function PCSelectSpecialPower(n, step = 0) { rec("PCSelectSpecialPower " + n + " " + step); }
            function PCSelectWeapon(n) { rec("PCSelectWeapon " + n); }
            function PCWeaponNext(n) { rec("PCWeaponNext " + n); }
            function PCWeaponLast() { rec("PCWeaponLast"); }
            function PCWeaponCircle(on) { rec("PCWeaponCircle " + on); }
        },
        function GetArea() { return null; }
        function SetPaused(paused) {}
    };
)";

bool ProbeCommand(CCommands::ECommandCall mode, const TDynArray<String>& args, CCommands::CCommandCallReturn&)
{
    // Only the plain execute mode is recorded; other modes succeed without a trace. "probe x" adds
    // "x;", and "probe" without an argument adds just ";".
    if (mode == CCommands::eCommandCallExecute)
        InputScriptTest::s_probes += std::string(args.Count() > 1 ? args[1].c_str() : "") + ";";
    return true;
}
} // namespace

std::string InputScriptTest::s_probes;

// Bindings go first, then the states are written directly instead of through key releases. The
// script log is not emptied here, so a test that resets between cases has to call TakeLog before
// it compares.
void InputScriptTest::ResetClient()
{
    GClient.UnbindAll();
    for (int key = 0; key < CClient::KeyCount; ++key)
    {
        CClient::CKeyState& state = GClient.m_keyStates[key];
        state.m_down = false;
        state.m_pressCount = 0;
        state.m_repeatTime = 0.0f;
        state.m_pressedThisFrame = false;
        state.m_scanCode = 0;
        state.m_pressFired = false;
    }
    GClient.m_heldKeys.Clear();
    for (bool& flag : GClient.m_buttons)
        flag = false;
    GClient.m_mouseDelta = Vec2(0.0f, 0.0f);
    GClient.m_mousePos = Vec2(0.0f, 0.0f);
    GClient.m_lookDelta = Vec3(0.0f, 0.0f, 0.0f);
    GClient.m_move = Vec3(0.0f, 0.0f, 0.0f);
    GClient.m_rightButtonLook = false;
    GClient.m_playerBlocked = false;
    GClient.m_lookSuppressFrames = 0;
    GClient.m_catchKey = nullptr;
    GClient.m_mouseMultiplier = 1.0f;
    GInput.m_mouse.m_cursorLocked = false;
    GInput.m_padActive = false;
    // The explicit pad values are set after Reset, so they hold whatever Reset itself leaves
    // behind.
    GGamepadInput.Reset();
    GGamepadInput.m_state = GGamepadInput.m_prevState = SGamepadState();
    GGamepadInput.m_startedCommands.Clear();
    GGamepadInput.m_zoomTimer = -1.0f;
    GGamepadInput.m_triggerZoom = GGamepadInput.m_stickZoom = false;
    // Stage 5 applies while a test runs; TearDown sets it back to 0.
    GSystem.SetInitStage(5);
    GSystem.m_pauseWord = 0;
    GSystem.m_inputBlocked = false;
    GSystem.m_engineDelta = 0.0f;
    GSystem.m_gameDelta = 0.0f;
    // Moves the read position up to the write position, which drops events still waiting from an
    // earlier case.
    GSystem.m_eventsRead = GSystem.m_eventsWritten;
    GameMenuState().Clear(true);
    GameMenuState().m_loadingState = 0;
    GameMenuState().m_loadRequest = 0;
    GameMenuState().m_videoMode = 0;
    GameMenuState().m_videoSkipLock = -1.0f;
    GameMenuState().m_waitingForAnyKey = false;
    GInputForms.Reset();
    // Comes last, so probes run by one of the resets above are dropped as well.
    s_probes.clear();
}

void InputScriptTest::SetUp()
{
    ScriptHostTest::SetUp();
    // Needs the script host from the line before. If the script does not load, the assertion
    // leaves SetUp, as nothing below would have a player to work with.
    ASSERT_TRUE(RunScript(Scripts)) << LastError();
    // Commands find the player, qm_User, through this object, so it has to be set before a test
    // runs one.
    GSquirrel.m_world = Root("world");
    GClient.Init();
    GCommands.RegisterFunction(String("probe"), ProbeCommand, CCommands::eCommandCallExecute);
    ResetClient();
}

void InputScriptTest::TearDown()
{
    // The reset runs first, while the script world is still there for whatever it may call.
    ResetClient();
    GSystem.SetInitStage(0);
    GCommands.UnRegisterFunction(String("probe"));
    // Lets go of the world object before the base class takes down the script host it belongs to.
    GSquirrel.m_world = CScriptObject();
    ScriptHostTest::TearDown();
}

std::string InputScriptTest::TakeLog()
{
    std::string log = Root("log").GetString();
    // EXPECT is used because a function that returns a value cannot contain a fatal assertion. The
    // log was copied before, so the caller still gets the text.
    EXPECT_TRUE(RunScript("::log = \"\";"));
    return log;
}

std::string InputScriptTest::TakeProbes()
{
    // Copied before the clear, so each probe is handed out once.
    std::string probes = s_probes;
    s_probes.clear();
    return probes;
}

void InputScriptTest::Set(const char* name, bool value)
{
    // The plain "=" works only for a global that already exists, so a misspelled name fails here
    // instead of creating a new variable that no function reads.
    ASSERT_TRUE(RunScript(std::string("::") + name + " = " + (value ? "true" : "false") + ";")) << LastError();
}

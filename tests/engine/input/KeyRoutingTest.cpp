// Routing of key, character and mouse events through the input client, its
// per-frame work (lost releases, repeats, look and move) and the agent it
// controls.
#include "engine/console/ingame/Console.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputConsole.h"
#include "tests/support/TestGameMenus.h"
#include "engine/shell/System.h"
#include "engine/input/InputForms.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"
#include "tests/engine/input/InputScriptFixture.h"

#include <SDL.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
using KeyRouting = InputScriptTest;

// Feeds key and mouse events into the global GClient and checks what comes out at the far end: the
// script player's call log, the probe arguments, the queue of system events or the behaviour of a
// controlled agent. Events arrive through KeyEvent and MouseEvent, while Frame, MouseMove and
// KeyMove do the timed work on the state those left behind. The source passed with a key matters:
// -1 stands for the pad, 0 is used for mouse buttons, and a keyboard key carries its scan code.
// Much of the state is global, so tests that install a local object or change a setting put it
// back before they end.
constexpr float Degree = std::numbers::pi_v<float> / 180.0f;

// One press runs both the "+k" and the plain "k" binding, and the release runs "-k". The log and
// the probes are emptied by each Take call, so each check sees what happened since the one before.
TEST_F(KeyRouting, PressRunsPressAndPlainBindingsReleaseRunsReleaseBinding)
{
    GClient.Bind(String("+k"), String("+attack"), true);
    GClient.Bind(String("-k"), String("-attack"), true);
    GClient.Bind(String("k"), String("probe plain"), true);
    Press("k");
    EXPECT_EQ(TakeLog(), "ButtonDown 12;PCFire 1;");
    EXPECT_EQ(TakeProbes(), "plain;");
    EXPECT_TRUE(GClient.m_buttons[eButtonAttack]);
    EXPECT_TRUE(GClient.m_heldKeys.Contains(Code("k")));

    Press("k"); // a repeated key-down runs nothing
    EXPECT_EQ(TakeLog(), "");
    // The count grows with each key-down, here to 2, yet a single release brings it to 0 rather
    // than down by one.
    EXPECT_EQ(GClient.m_keyStates[Code("k")].m_pressCount, 2);

    Release("k");
    EXPECT_EQ(TakeLog(), "ButtonUp 12;PCFireStop 1;");
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack]);
    EXPECT_FALSE(GClient.m_heldKeys.Contains(Code("k")));
    EXPECT_EQ(GClient.m_keyStates[Code("k")].m_pressCount, 0);
}

TEST_F(KeyRouting, CtrlGraveOpensTheInstalledConsoleAndWithoutOneReachesTheBindings)
{
    GClient.Bind(String("`"), String("probe grave"), true);
    ASSERT_TRUE(GInputConsole.IsInstalled()) << "the console installs itself when it is built";
    Press("ctrl");
    Press("`");
    EXPECT_TRUE(GConsole.m_active);
    EXPECT_EQ(TakeProbes(), "");
    Release("`");
    // The console has to be shut again before the second half, which checks that the same keys
    // leave it shut.
    GConsole.SetActive(false, true);

    // The reference is taken before Reset so that the same console can be installed again at the
    // end; the slot is global and would otherwise stay empty for later tests.
    IInputConsole& console = GInputConsole.Get();
    GInputConsole.Reset();
    // Ctrl is still held from above. With no console to take the chord, the key goes on to the
    // bindings, and the one for the bare key answers because none is bound with ctrl.
    Press("`");
    EXPECT_FALSE(GConsole.m_active);
    EXPECT_EQ(TakeProbes(), "grave;");
    Release("`");
    Release("ctrl");
    GInputConsole.Install(console);
}

// The open console keeps Tab from the game's binding under it (the
// statistics page); while a level loads (the load closed the console) the
// console key does not open it again, and an open console still closes.
TEST_F(KeyRouting, TheOpenConsoleKeepsTabAndALoadingLevelKeepsTheConsoleShut)
{
    GClient.Bind(String("+tab"), String("probe tab"), true);
    GConsole.SetActive(true, true);
    Press("tab");
    Release("tab");
    EXPECT_EQ(TakeProbes(), "") << "taken by the open console";
    GConsole.SetActive(false, true);
    Press("tab");
    Release("tab");
    EXPECT_EQ(TakeProbes(), "tab;") << "the closed console lets it through";

    // With loading state 0 the chord toggles the console both ways. With state 2 it can close it
    // but not open it, so both of those cases end shut.
    const struct
    {
        int loading;
        bool open;     // before the keys
        bool openNext; // after them
    } cases[] = {{0, false, true}, {0, true, false}, {2, false, false}, {2, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "loading " << c.loading << (c.open ? ", open" : ", shut"));
        GameMenuState().m_loadingState = c.loading;
        GConsole.SetActive(c.open, true);
        Press("ctrl");
        Press("`");
        EXPECT_EQ(GConsole.m_active, c.openNext);
        Release("`");
        Release("ctrl");
        GConsole.SetActive(false, true);
    }
    GameMenuState().m_loadingState = 0;
}

// A binding is looked up under the modifiers held, then under set 0 if that set has none. A
// modifier key is looked up without modifiers, so pressing the right shift while the left is held
// runs "shift_right" and not "shift+shift_right".
TEST_F(KeyRouting, ModifierSetFallsBackToSetZeroAndModifierKeysIgnoreThemselves)
{
    GClient.Bind(String("shift_right"), String("probe shift_right0"), true);
    GClient.Bind(String("shift+shift_right"), String("probe shift_right1"), true);
    GClient.Bind(String("k"), String("probe k0"), true);
    GClient.Bind(String("shift+ctrl+f5"), String("probe f5set5"), true);
    GClient.Bind(String("f5"), String("probe f5set0"), true);

    Press("shift_left");
    Press("shift_right");
    EXPECT_EQ(TakeProbes(), "shift_right0;");
    // Shift and ctrl are now both held, which is set 1 + 4 = 5. "k" has no binding there and falls
    // back to its plain one, while "f5" has one and uses it.
    Press("ctrl");
    Press("k");
    EXPECT_EQ(TakeProbes(), "k0;");
    Press("f5");
    EXPECT_EQ(TakeProbes(), "f5set5;");
    Release("shift_left");
    Release("shift_right");
    Release("f5");
    // Ctrl alone is still held, set 4, where "f5" has no binding, so the plain one runs.
    Press("f5");
    EXPECT_EQ(TakeProbes(), "f5set0;");
}

// Forms that take every event once switched on, and record what reached
// them.
class CTakingForms final : public IInputForms
{
public:
    bool KeyUsable(int) override { return m_takes; }
    bool KeyEvent(int key, bool down) override
    {
        // Recorded before the answer is given, so the record also holds events the forms were
        // offered but did not take.
        m_record += "key " + std::to_string(key) + (down ? " down;" : " up;");
        return m_takes;
    }
    bool CharEvent(int) override { return m_takes; }
    bool MouseMove(const Vec2&) override { return m_takes; }

    bool m_takes = false;
    std::string m_record;
};

TEST_F(KeyRouting, ConsumerTakesPressButReleaseBindingStillRuns)
{
    CTakingForms forms;
    GInputForms.Install(forms);
    GClient.Bind(String("+k"), String("probe down"), true);
    GClient.Bind(String("-k"), String("probe up"), true);
    Press("k");
    // Switched on between press and release: the press has already run "+k", so "-k" is due even
    // though the forms now take the release.
    forms.m_takes = true;
    Release("k");
    EXPECT_EQ(TakeProbes(), "down;up;");

    Press("k");
    // The key counts as down even when the forms took its press, so its release is still tracked.
    EXPECT_TRUE(GClient.IsKeyDown(Code("k")));
    Release("k");
    EXPECT_EQ(TakeProbes(), "") << "a press the forms took runs no binding, so no release is due";
    const std::string k = std::to_string(Code("k"));
    // The first press is missing from the record because KeyUsable answered false at that time;
    // the record therefore opens with a release.
    EXPECT_EQ(forms.m_record, "key " + k + " up;key " + k + " down;key " + k + " up;")
        << "a key reaches the forms only while they want it";
    // The forms are a local object, so they must be taken out before the scope ends or the global
    // slot would point at a dead object.
    GInputForms.Uninstall(forms);
}

// Over the free pointer (a menu shown, its window still to be built) a
// mouse button that no window took is not a shot, so its release runs
// nothing either; a keyboard key and a button over the locked cursor still
// reach play. The next click, once a window wants it, is the window's.
TEST_F(KeyRouting, AMouseButtonNoWindowTookReachesPlayOnlyOverTheLockedCursor)
{
    struct SCase
    {
        const char* key;
        bool locked;
        const char* pressed;
        const char* released;
    };
    // The "k" case is sent with source 0 like the mouse buttons, so it is the key and not the
    // source that lets it through over the free pointer.
    const SCase cases[] = {
        {"mouse_left", false, "", ""},
        {"mouse_middle", false, "", ""},
        {"mouse_left", true, "ButtonDown 12;PCFire 1;", "ButtonUp 12;PCFireStop 1;"},
        {"k", false, "ButtonDown 12;PCFire 1;", "ButtonUp 12;PCFireStop 1;"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + (c.locked ? " over the locked cursor" : " over the free pointer"));
        ResetClient();
        GClient.Bind(String("+") + c.key, String("+attack"), true);
        GClient.Bind(String("-") + c.key, String("-attack"), true);
        GInput.m_mouse.m_cursorLocked = c.locked;
        Press(c.key, 0);
        EXPECT_EQ(TakeLog(), c.pressed);
        Release(c.key, 0);
        EXPECT_EQ(TakeLog(), c.released);
        EXPECT_FALSE(GClient.m_buttons[eButtonAttack]);
    }
    // Back to the free pointer, where the first cases showed the click reaching nothing, so the
    // forms' record below comes from the forms wanting it.
    GInput.m_mouse.m_cursorLocked = false;

    CTakingForms forms;
    GInputForms.Install(forms);
    forms.m_takes = true;
    Press("mouse_left", 0);
    Release("mouse_left", 0);
    const std::string left = std::to_string(Code("mouse_left"));
    EXPECT_EQ(forms.m_record, "key " + left + " down;key " + left + " up;");
    EXPECT_EQ(TakeLog(), "");
    GInputForms.Uninstall(forms);
}

// Releases go through whatever stops presses, so no action stays held.
TEST_F(KeyRouting, ReleaseIsAppliedWhileInputIsStopped)
{
    struct SCase
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and change
        // globals.
        void (*stop)();
    };
    const SCase cases[] = {
        {"input blocked", [] { GSystem.m_inputBlocked = true; }},
        {"game paused", [] { GSystem.m_pauseWord = 1; }},
        {"finished-loading screen", [] { GameMenuState().m_loadingState = 7; }},
        {"skippable video",
         []
         {
             GameMenuState().m_videoMode = 1;
             GameMenuState().m_videoSkipLock = 0.0f;
         }},
        {"start prompt", [] { GSystem.SetInitStage(4); }},
        {"look suppressed", [] { GClient.m_lookSuppressFrames = 2; }},
    };
    for (const SCase& c : cases)
    {
        // The press below has to get through for a release to be due, so each case starts from a
        // reset client and not under the stop set by the case before.
        ResetClient();
        GClient.Bind(String("+k"), String("+attack"), true);
        GClient.Bind(String("-k"), String("-attack"), true);
        Press("k");
        // Drops the log of the press, leaving the release alone to be compared.
        TakeLog();
        c.stop();
        Release("k");
        EXPECT_EQ(TakeLog(), "ButtonUp 12;PCFireStop 1;") << c.what;
        EXPECT_FALSE(GClient.m_buttons[eButtonAttack]) << c.what;
        EXPECT_FALSE(GClient.IsKeyDown(Code("k"))) << c.what;
        EXPECT_TRUE(GClient.m_heldKeys.Empty()) << c.what;
    }
}

TEST_F(KeyRouting, StoppedInputRunsNoPress)
{
    GClient.Bind(String("+k"), String("probe down"), true);
    GSystem.m_inputBlocked = true;
    Press("k");
    GSystem.m_inputBlocked = false;
    // Stage 4 is the start prompt: the press is noted in m_startKeyPressed instead of being
    // played. The flag is cleared first so that the check proves this press set it.
    GSystem.SetInitStage(4);
    GSystem.m_startKeyPressed = false;
    Press("j");
    EXPECT_TRUE(GSystem.m_startKeyPressed);
    EXPECT_EQ(TakeProbes(), "");
    GSystem.m_startKeyPressed = false;
}

// Claims each key it is offered and keeps them in order, so a key missing from m_keys was never
// offered.
class CCatcher : public ICatchKey
{
public:
    bool OnCatchKeyPressed(int key, int) override
    {
        m_keys.push_back(key);
        return true;
    }
    std::vector<int> m_keys;
};

TEST_F(KeyRouting, KeyCatcherTakesKeyboardKeysButOnlyEscapeFromThePad)
{
    CCatcher catcher;
    GClient.m_catchKey = &catcher;
    GClient.Bind(String("+k"), String("probe down"), true);
    Press("k", -1);
    Press("escape", -1);
    Press("k");
    // The catcher is a local object, so the client must let go of it before the test returns.
    GClient.m_catchKey = nullptr;
    // The pad's "k" is absent, the pad's escape (27) comes first and the keyboard's "k" second.
    // The bindings saw none of the three: the pad's "k" is dropped while a catcher is set, not
    // passed on to play.
    EXPECT_EQ(catcher.m_keys, (std::vector<int>{27, Code("k")}));
    EXPECT_EQ(TakeProbes(), "");
}

TEST_F(KeyRouting, RightButtonOverFreeCursorBecomesMouseLook)
{
    GClient.Bind(String("+mouse_right"), String("probe right"), true);
    Press("mouse_right", 0);
    EXPECT_EQ(TakeProbes(), "") << "no binding while the cursor is free";
    // The button press alone does not lock the cursor; the first motion after it does. That motion
    // still carries a free-cursor position, which must not count as a turn, and the exact 5
    // expected below shows that 300 was not added.
    GClient.MouseEvent(Vec2(300.0f, 200.0f));
    EXPECT_TRUE(GInput.m_mouse.m_cursorLocked);
    EXPECT_TRUE(GClient.m_rightButtonLook);
    GClient.MouseEvent(Vec2(5.0f, -2.0f));
    EXPECT_FLOAT_EQ(GClient.m_mouseDelta.x, 5.0f);
    // While the cursor is locked there is no pointer position, and -1 marks that.
    EXPECT_FLOAT_EQ(GClient.m_mousePos.x, -1.0f);
    Release("mouse_right", 0);
    // The lock likewise ends with the first motion after the release, so the position is read back
    // from the motion after that one.
    GClient.MouseEvent(Vec2(1.0f, 1.0f));
    EXPECT_FALSE(GInput.m_mouse.m_cursorLocked);
    EXPECT_FALSE(GClient.m_rightButtonLook);
    GClient.MouseEvent(Vec2(40.0f, 30.0f));
    EXPECT_FLOAT_EQ(GClient.GetCursorPosition().x, 40.0f);
}

TEST_F(KeyRouting, HeldPlainBindingRepeatsEveryHalfSecond)
{
    GClient.Bind(String("k"), String("probe plain"), true);
    Press("k", -1); // a pad key: SDL's keyboard state does not release it
    TakeProbes();
    // The frame of the press: its delta ran before the press.
    GSystem.m_engineDelta = 0.3f;
    GClient.Frame();
    EXPECT_EQ(TakeProbes(), "");
    GClient.Frame();
    EXPECT_EQ(TakeProbes(), "");
    GClient.Frame();
    EXPECT_EQ(TakeProbes(), "plain;");
}

TEST_F(KeyRouting, ArrowHeldInMenuQueuesKeyDownsEveryTwentiethAfterHalfSecond)
{
    GameMenuState().Push(String("main"), 0);
    Press("arrow_down", -1);
    // A delta of exactly 0.5 fills the whole first wait in one frame, so the second Frame call
    // must queue the repeat.
    GSystem.m_engineDelta = 0.5f;
    GClient.Frame();
    EXPECT_EQ(GSystem.GetEvent().type, ESET_NONE) << "the frame of the press";
    GClient.Frame();
    CSystemEvent event = GSystem.GetEvent();
    EXPECT_EQ(event.type, ESET_KEY);
    EXPECT_EQ(event.value, Code("arrow_down"));
    EXPECT_EQ(event.pressed, 1);
    // Hands the repeat back as a key-down, as the event loop would, before the next interval is
    // tried.
    GClient.KeyEvent(event.value, true, event.scancode);
    // One twentieth of a second is 0.05, so this one frame is due exactly one more key-down; the
    // last check shows the queue holds no second one.
    GSystem.m_engineDelta = 0.05f;
    GClient.Frame();
    EXPECT_EQ(GSystem.GetEvent().value, Code("arrow_down"));
    EXPECT_EQ(GSystem.GetEvent().type, ESET_NONE);
}

// A frame that took longer than the first repeat's wait (a screenshot, a
// slow machine) ran before the keys of the next one: a tap whose release
// comes a frame later is one step in a menu and one run of its plain
// binding. Pad keys stand for keys still held in SDL's keyboard state.
TEST_F(KeyRouting, ATapAfterALongFrameDoesNotRepeat)
{
    GameMenuState().Push(String("main"), 0);
    GClient.Bind(String("k"), String("probe plain"), true);
    for (const char* key : {"arrow_down", "k"})
    {
        SCOPED_TRACE(key);
        TakeProbes();
        GSystem.m_engineDelta = 0.8f;
        Press(key, -1);
        GClient.Frame();
        EXPECT_EQ(GSystem.GetEvent().type, ESET_NONE) << "no repeated press";
        Release(key, -1);
        // Comparing with a std::string compares the text and not the pointers. The arrow has no
        // binding and gives no probe, while "k" gives the single run made by its press.
        EXPECT_EQ(TakeProbes(), key == std::string("k") ? "plain;" : "");
    }
}

TEST_F(KeyRouting, KeyReleasedWithoutFocusIsReleasedNextFrame)
{
    GClient.Bind(String("+a"), String("+attack"), true);
    GClient.Bind(String("-a"), String("-attack"), true);
    // The real scan code is passed so that Frame can look the key up in SDL's keyboard state,
    // where nothing is held because the presses never went through SDL.
    Press("a", SDL_SCANCODE_A);
    Press("mouse_left", 0);
    TakeLog();
    GClient.Frame(); // SDL reports neither held
    // Frame clears the held state at once, before the queued releases are handed on below; the
    // "-a" binding is checked after that.
    EXPECT_FALSE(GClient.IsKeyDown(Code("a")));
    EXPECT_FALSE(GClient.IsKeyDown(Code("mouse_left")));
    EXPECT_TRUE(GClient.m_heldKeys.Empty());
    // The queued releases, handed on as the shell's event loop does.
    for (CSystemEvent event = GSystem.GetEvent(); event.type == ESET_KEY; event = GSystem.GetEvent())
        GClient.KeyEvent(event.value, event.pressed != 0, event.scancode);
    // The left button's release is queued as well but has no binding, so the log holds the one for
    // "a" alone.
    EXPECT_EQ(TakeLog(), "ButtonUp 12;PCFireStop 1;");
}

TEST_F(KeyRouting, MouseLookFollowsSensitivity)
{
    struct SCase
    {
        const char* sensitivity;
        float degreesPerCount;
    };
    // At setting 1 a count turns 0.1 degrees, so 100 counts at setting 2 turn 20. Setting 0 does
    // not stop the look: it still turns a tenth as far as setting 1.
    for (const SCase& c : {SCase{"1", 0.1f}, SCase{"2", 0.2f}, SCase{"0", 0.01f}})
    {
        GCommands.Execute(String("s_mouse_sensitivity ") + c.sensitivity, CCommands::eCommandCallExecute);
        GClient.m_mouseDelta = Vec2(100.0f, -50.0f);
        GClient.MouseMove();
        // Right and up: the delta is the opposite turn, taken away by the player.
        EXPECT_NEAR(GClient.m_lookDelta.y, 100.0f * c.degreesPerCount * Degree, 1e-6f) << c.sensitivity;
        EXPECT_NEAR(GClient.m_lookDelta.x, -50.0f * c.degreesPerCount * Degree, 1e-6f) << c.sensitivity;
        // The motion is used up by the call, so the next one does not turn by it again.
        EXPECT_FLOAT_EQ(GClient.m_mouseDelta.x, 0.0f);
    }
    // The sensitivity is a global console setting and would carry over into later tests.
    GCommands.Execute(String("s_mouse_sensitivity 1"), CCommands::eCommandCallExecute);
}

TEST_F(KeyRouting, LookIsDroppedWhileSuppressedAndKeptWhilePaused)
{
    GClient.m_lookSuppressFrames = 1;
    GClient.m_mouseDelta = Vec2(100.0f, 0.0f);
    GClient.MouseMove();
    EXPECT_FLOAT_EQ(GClient.m_lookDelta.y, 0.0f);
    // Suppressed motion is thrown away, not saved up, so the view does not jump once looking is
    // allowed again.
    EXPECT_FLOAT_EQ(GClient.m_mouseDelta.x, 0.0f);

    GClient.m_lookSuppressFrames = 0;
    // A known earlier look, so that the check below can tell keeping it from clearing it or from
    // turning by the new motion.
    GClient.m_lookDelta = Vec3(0.0f, 0.5f, 0.0f);
    GSystem.m_pauseWord = 1;
    GClient.m_mouseDelta = Vec2(100.0f, 0.0f);
    GClient.MouseMove();
    EXPECT_FLOAT_EQ(GClient.m_lookDelta.y, 0.5f) << "paused and the camera not free: the last look stays";
    Set("cameraFree", true);
    GClient.m_mouseDelta = Vec2(100.0f, 0.0f);
    GClient.MouseMove();
    EXPECT_GT(GClient.m_lookDelta.y, 0.0f);
}

// The keys turn 90 degrees a second of game time: a long frame, whose game
// time is cut short, turns no further than the game moves, and a frame of
// no game time does not turn.
TEST_F(KeyRouting, KeyRotationTurnsNinetyDegreesASecondOfGameTime)
{
    GClient.ChangeButtonState(eButtonRotateLeft, true);
    GClient.ChangeButtonState(eButtonLookDown, true);
    // At 90 degrees a second, 0.5 s gives 45 degrees. The long frame has 2 s of engine time but
    // 0.0667 s of game time, so it gives 6.003 degrees and not 180. The last case has engine time
    // but no game time and gives 0.
    const struct
    {
        float engineDelta, gameDelta, degrees;
    } cases[] = {{0.5f, 0.5f, 45.0f}, {2.0f, 0.0667f, 6.003f}, {0.1f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        GSystem.m_engineDelta = c.engineDelta;
        GSystem.m_gameDelta = c.gameDelta;
        GClient.MouseMove();
        // Turning left is negative about y and looking down is positive about x, matching the
        // signs of mouse motion to the left and down.
        EXPECT_NEAR(GClient.m_lookDelta.y, -c.degrees * Degree, 1e-5f) << c.engineDelta;
        EXPECT_NEAR(GClient.m_lookDelta.x, c.degrees * Degree, 1e-5f) << c.engineDelta;
    }
}

TEST_F(KeyRouting, MoveRequestIsCutToLengthOne)
{
    GClient.ChangeButtonState(eButtonMoveForward, true);
    GClient.ChangeButtonState(eButtonMoveRight, true);
    GClient.KeyMove();
    // Right is +x and forward is -z, so both held ask for (1, -1), of length 1.414. Cut to length
    // one, each part becomes 0.707, and a diagonal is no faster than a straight move.
    EXPECT_NEAR(GClient.m_move.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(GClient.m_move.z, -std::sqrt(0.5f), 1e-6f);
    Set("allowMove", false);
    GClient.KeyMove();
    // A refused move is set to zero; the request from the call before must not linger.
    EXPECT_FLOAT_EQ(GClient.m_move.x, 0.0f);
}

// An entity that keeps what SetVisible told it.
class CVisibleEntity : public CEntity
{
public:
    CVisibleEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool m_visible = true;
};

// Counts the calls the client makes to an agent's behaviour and keeps the last pin state, in place
// of real movement.
class CRecordingBehavior : public CMovementBehavior
{
public:
    bool PlayerControl(CClient*) override
    {
        ++m_controls;
        return true;
    }
    void ResetControls() override { ++m_resets; }
    void Pin(bool pin, unsigned short) override { m_pinned = pin; }
    int m_controls = 0;
    int m_resets = 0;
    bool m_pinned = false;
};

TEST_F(KeyRouting, ControlledAgentGetsInputEveryFrameAndIsResetWhenLeft)
{
    CTestWorld world;
    CRecordingBehavior firstBehavior, secondBehavior;
    CVisibleEntity firstEntity;
    // Starts hidden so that being shown again when control passes on can be seen.
    firstEntity.m_visible = false;
    CMoveAgent first, second;
    first.m_id = 7;
    first.m_behavior = &firstBehavior;
    first.m_entity = &firstEntity;
    second.m_id = 8;
    second.m_behavior = &secondBehavior;
    world->AttachAgent(&first);
    world->AttachAgent(&second);

    GClient.ControlCharacter(&first);
    EXPECT_EQ(GClient.GetCharacter(), &first);
    GClient.Frame();
    // Taking control calls the behaviour once straight away and Frame calls it once more. The
    // second agent, checked before another frame, has the single call.
    EXPECT_EQ(firstBehavior.m_controls, 2);
    GClient.BlockPlayer(true);
    EXPECT_TRUE(firstBehavior.m_pinned);
    GClient.BlockPlayer(false);

    GClient.ControlCharacter(&second);
    // The single reset is due to being left; taking control and the frame added none.
    EXPECT_EQ(firstBehavior.m_resets, 1);
    EXPECT_TRUE(firstEntity.m_visible);
    EXPECT_EQ(secondBehavior.m_controls, 1);
    GClient.ControlCharacter(nullptr);
    EXPECT_EQ(GClient.GetCharacter(), nullptr);
    EXPECT_EQ(GClient.m_agentId, -1);
    // The agents are declared after the world and so are destroyed before it; they must be
    // detached first or the world would be left with dead pointers.
    world->DetachAgent(&first);
    world->DetachAgent(&second);
    first.m_entity = nullptr; // the entity is the test's
    GClient.m_agentId = 0;
}
} // namespace

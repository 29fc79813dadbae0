// The controller slots and the gamepad input driven through SDL's virtual
// joysticks: dead zones, plugging, menu keys, gameplay commands and releases
// on a disconnect.
#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "tests/support/TestGameMenus.h"
#include "engine/shell/System.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"
#include "tests/engine/input/InputScriptFixture.h"

#include <SDL.h>

#include <cmath>
#include <numbers>

namespace
{
// Tests change a virtual device and then call Read or Frame. A changed axis or button reaches the
// input code only when SDL is pumped, which both do first.
class Gamepad : public InputScriptTest
{
protected:
    void SetUp() override
    {
        // The base resets the shared client and pad state and sets up the script player that the
        // pad commands call, so it comes before the pad is started.
        InputScriptTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        GGamepadInput.Init();
        // Both snapshots start equal, so nothing held in an earlier test counts as a change in the
        // first frame.
        GGamepadInput.m_state = GGamepadInput.m_prevState = SGamepadState();
    }
    void TearDown() override
    {
        for (int index : m_pads)
            SDL_JoystickDetachVirtual(index);
        m_pads.clear();
        // Delivers the removal events while SDL's controller subsystem is still up. The controller
        // layer then shuts down before the subsystem quits, because its handles belong to that
        // subsystem.
        Pump();
        SDLControllerShutdown();
        GGamepadInput.m_connected = false;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // The layout settings are global and ResetClient does not touch them.
        for (const char* line : {"s_pad_swap_triggers_buttons 0", "s_pad_layout_sticks 0"})
            GCommands.Execute(String(line), CCommands::eCommandCallExecute);
        InputScriptTest::TearDown();
    }

    // Attaches a virtual controller with its triggers released; its slot.
    int Attach()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        m_pads.push_back(index);
        // The device gets its slot through the "added" event, so g_sdlControllers is filled only
        // after this pump.
        Pump();
        const int slot = index;
        EXPECT_NE(g_sdlControllers[slot], nullptr);
        // A virtual axis starts at 0, the middle of its range, which a trigger reports as half
        // pulled. Without these two lines each test would begin with both triggers held.
        Axis(slot, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        Axis(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        return slot;
    }
    static SDL_Joystick* Joystick(int slot) { return SDL_GameControllerGetJoystick(g_sdlControllers[slot]); }
    static void Axis(int slot, SDL_GameControllerAxis axis, int value)
    {
        // SDL stores the value and applies it at its next update, so it is visible after the next
        // Pump.
        SDL_JoystickSetVirtualAxis(Joystick(slot), axis, static_cast<Sint16>(value));
    }
    // Trigger value 0..1 as the virtual device's full axis range.
    static void Trigger(int slot, SDL_GameControllerAxis axis, float value)
    {
        // Maps 0 to -32768 (released), 0.5 to about 0 and 1 to 32767.
        Axis(slot, axis, static_cast<int>(-32768.0f + value * 65535.0f));
    }
    static void Button(int slot, SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(Joystick(slot), button, down ? 1 : 0);
    }
    // Hands SDL's controller events to the controller layer.
    static void Pump()
    {
        SDL_PumpEvents();
        SDL_Event event;
        // Drains the whole queue, so events of other kinds are passed on too and none waits for
        // the next call.
        while (SDL_PollEvent(&event))
            SDLOnControllerEvent(event);
    }
    // Samples the pads into a local state without running Update, so no command starts and the
    // stored states are not replaced.
    static SGamepadState Read()
    {
        Pump();
        SGamepadState state;
        GGamepadInput.ReadState(&state, false);
        return state;
    }
    static void Frame(float delta = 0.05f)
    {
        Pump();
        // Both clocks get the same step, so look speed, the zoom delay and vibration can be worked
        // out from the one delta a test passes.
        GSystem.m_engineDelta = delta;
        GSystem.m_gameDelta = delta;
        GGamepadInput.Update(false);
    }

    // Device indices still attached. A test that detaches a pad itself must also remove it here,
    // or TearDown would detach it again.
    std::vector<int> m_pads;
};

TEST_F(Gamepad, SticksHaveARadialDeadZoneAndAreCutToLengthOne)
{
    const int slot = Attach();
    struct SCase
    {
        int x, y;
        float length;
    };
    // Past the dead zone of 7849 the length is stretched to start at 0 and end at 1. For 20000
    // that is (0.6104 - 0.2395) / (1 - 0.2395), about 0.488.
    const SCase cases[] = {
        {7848, 0, 0.0f},      // inside the dead zone
        {32767, 0, 1.0f},     // full deflection
        {32767, 32767, 1.0f}, // a diagonal past 1 is cut
        {20000, 0, (20000.0f / 32767.0f - 7849.0f / 32767.0f) / (1.0f - 7849.0f / 32767.0f)},
    };
    for (const SCase& c : cases)
    {
        // Both axes are written for each row, because the virtual device keeps the values of the
        // row before.
        Axis(slot, SDL_CONTROLLER_AXIS_LEFTX, c.x);
        Axis(slot, SDL_CONTROLLER_AXIS_LEFTY, c.y);
        const SGamepadState state = Read();
        EXPECT_TRUE(state.connected);
        // The dead zone works on the length of the stick vector, so the length is compared and not
        // the single axes.
        EXPECT_NEAR(std::sqrt(state.leftX * state.leftX + state.leftY * state.leftY), c.length, 1e-4f) << c.x;
        if (c.y > 0)
        {
            EXPECT_LT(state.leftY, 0.0f) << "SDL's y grows downward; the state's grows upward";
        }
    }
}

TEST_F(Gamepad, TriggerInsideDeadZoneReadsZeroAndSetsNoBit)
{
    const int slot = Attach();
    // SDL reports this position as about 7000 of 32767, which is small but not zero; the reading
    // must still be exactly 0.
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 7000.0f / 32767.0f);
    SGamepadState state = Read();
    EXPECT_EQ(state.rightTrigger, 0.0f);
    EXPECT_EQ(state.buttons & eGamepadRightTrigger, 0u);
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    state = Read();
    EXPECT_FLOAT_EQ(state.rightTrigger, 1.0f);
    // The trigger's button bit comes from the analogue value, as the device has no separate button
    // for it.
    EXPECT_NE(state.buttons & eGamepadRightTrigger, 0u);
}

TEST_F(Gamepad, TwoControllersAddUpBeforeTheClamp)
{
    const int first = Attach();
    const int second = Attach();
    // Each pad gives 16384 / 32767, just over 0.5, so the sum passes 1 and is cut to 1. Taking a
    // dead zone off each pad before adding would leave less than 1.
    Axis(first, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    Axis(second, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    EXPECT_FLOAT_EQ(Read().rightX, 1.0f);
}

TEST_F(Gamepad, ButtonsChangeThroughEventsAndAnUnpluggedPadReadsReleased)
{
    const int slot = Attach();
    Button(slot, SDL_CONTROLLER_BUTTON_A, true);
    Button(slot, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // An exact comparison: it also shows that the released triggers and the other buttons set no
    // bit.
    EXPECT_EQ(Read().buttons, static_cast<uint32_t>(eGamepadA | eGamepadDpadLeft));
    SDL_JoystickDetachVirtual(m_pads.back());
    m_pads.pop_back();
    const SGamepadState state = Read();
    EXPECT_FALSE(state.connected);
    EXPECT_EQ(state.buttons, 0u);
    // The slot is emptied completely, handle and instance ID, so it no longer refers to the
    // removed device.
    EXPECT_EQ(g_sdlControllers[slot], nullptr);
    EXPECT_EQ(g_sdlJoystickIDs[slot], -1);
}

TEST_F(Gamepad, DeviceIndexFourOrMoreGetsNoSlot)
{
    // Called directly with an index past the last slot; no device is attached. The loop below
    // checks that the call did not fall back to another slot.
    OnControllerPlugIn(4);
    EXPECT_FALSE(EnumController(4));
    for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
        EXPECT_EQ(g_sdlControllers[slot], nullptr);
}

TEST_F(Gamepad, DpadInMenuHoldsOneArrowAtATimeAndClosingTheMenuReleasesIt)
{
    const int slot = Attach();
    // With a menu open the D-pad works as arrow keys for the client instead of running gameplay
    // commands.
    GameMenuState().Push(String("main"), 0);
    Frame();
    Button(slot, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Frame();
    EXPECT_TRUE(GClient.IsKeyDown(Code("arrow_down")));
    // Scan code -1 marks a key pressed by the pad, where a reset key has 0.
    EXPECT_EQ(GClient.m_keyStates[Code("arrow_down")].m_scanCode, -1);
    EXPECT_TRUE(GClient.m_heldKeys.Empty()) << "pad keys are not keyboard keys";
    // Down is still held, so up is ignored until down is let go.
    Button(slot, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Frame();
    EXPECT_FALSE(GClient.IsKeyDown(Code("arrow_up")));
    // The D-pad button stays pressed, so no button release arrives. The arrow has to be let go
    // because the menu is gone, or it would remain held in game.
    GameMenuState().Clear(true);
    Frame();
    EXPECT_FALSE(GClient.IsKeyDown(Code("arrow_down")));
}

TEST_F(Gamepad, FireTriggerFiresAndHalfPressZoomsAfterTheDelay)
{
    const int slot = Attach();
    // The first frame takes in the freshly attached pad, and its log is thrown away so that the
    // checks see only the trigger.
    Frame();
    TakeLog();
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    Frame();
    EXPECT_EQ(TakeLog(), "ButtonDown 12;PCFire 1;");
    // Falling back to half stops the fire in the same frame. The zoom does not start yet: the log
    // of this frame holds only the release.
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f);
    Frame();
    EXPECT_EQ(TakeLog(), "ButtonUp 12;PCFireStop 1;");
    // The delay runs out within these two frames of 0.1 s, and the zoom is logged once although
    // the trigger stays half pressed.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(TakeLog(), "PCZoom true;");
    EXPECT_TRUE(GGamepadInput.m_triggerZoom);
    // The zoom lasts as long as the half press, so letting go ends it without a further delay.
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    Frame();
    EXPECT_EQ(TakeLog(), "PCZoom false;");
}

TEST_F(Gamepad, SwappedLayoutSprintsOnTheTriggerAndFiresOnTheShoulder)
{
    GCommands.Execute(String("s_pad_swap_triggers_buttons 1"), CCommands::eCommandCallExecute);
    const int slot = Attach();
    Frame();
    TakeLog();
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    Frame();
    // The trigger now presses button 16, and the missing PCFire shows that it no longer fires.
    EXPECT_EQ(TakeLog(), "ButtonDown 16;");
    // The trigger is still held, and the log for this frame holds only the new press.
    Button(slot, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Frame();
    EXPECT_EQ(TakeLog(), "ButtonDown 12;PCFire 1;");
}

// Every command the pad started is released when it goes away, also a fire
// trigger held below full deflection.
TEST_F(Gamepad, DisconnectReleasesEveryCommandThePadStarted)
{
    const int slot = Attach();
    Frame();
    // Not fully pulled, but enough to start the fire. On the disconnect this command has to be
    // released as well.
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
    Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    Button(slot, SDL_CONTROLLER_BUTTON_A, true);
    Button(slot, SDL_CONTROLLER_BUTTON_X, true);
    Frame();
    EXPECT_TRUE(GClient.m_buttons[eButtonAttack]);
    EXPECT_TRUE(GClient.m_buttons[eButtonAttack2]);
    EXPECT_TRUE(GClient.m_buttons[eButtonJump]);
    // Drops the press entries, so the searches below can only find releases.
    TakeLog();

    SDL_JoystickDetachVirtual(m_pads.back());
    m_pads.pop_back();
    // One frame is enough: Pump delivers the removal, then Update finds no pad and lets the
    // commands go.
    Frame();
    const std::string log = TakeLog();
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack]);
    EXPECT_FALSE(GClient.m_buttons[eButtonAttack2]);
    EXPECT_FALSE(GClient.m_buttons[eButtonJump]);
    // Each call is searched for by itself, so the test does not fix the order of the releases.
    EXPECT_NE(log.find("PCFireStop 1;"), std::string::npos) << log;
    EXPECT_NE(log.find("PCFireStop 2;"), std::string::npos) << log;
    EXPECT_NE(log.find("PCReloadWeapon false;"), std::string::npos) << log;
    EXPECT_NE(log.find("PCWeaponCircle false;"), std::string::npos) << log;
    // This list records what has to be released. An entry left in it could release a command a
    // second time later.
    EXPECT_TRUE(GGamepadInput.m_startedCommands.Empty());
}

// A menu, a load, a video or blocked input takes the pad's input: what it
// started in game is released at once, and only once.
TEST_F(Gamepad, LeavingGameModeReleasesWhatThePadStarted)
{
    struct SCase
    {
        const char* what;
        void (*leave)();
    };
    // Each entry takes the game out of play mode through a different piece of global state, which
    // the end of the loop puts back.
    const SCase cases[] = {
        {"menu", [] { GameMenuState().Push(String("ingame"), 0); }},
        {"blocked", [] { GSystem.m_inputBlocked = true; }},
        {"loading", [] { GameMenuState().m_loadingState = 2; }},
        {"video",
         []
         {
             GameMenuState().m_videoMode = 1;
             GameMenuState().m_videoSkipLock = 0.0f;
         }},
    };
    const int slot = Attach();
    for (const SCase& c : cases)
    {
        // Clears what the row before left in the client and the menus. The virtual pad stays
        // attached, so its slot remains valid.
        ResetClient();
        Frame();
        Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
        Button(slot, SDL_CONTROLLER_BUTTON_A, true);
        Frame();
        TakeLog();
        c.leave();
        Frame();
        const std::string log = TakeLog();
        // The two entries must follow each other directly: first the button goes up, then the fire
        // stops.
        EXPECT_NE(log.find("ButtonUp 12;PCFireStop 1;"), std::string::npos) << c.what << ": " << log;
        EXPECT_NE(log.find("ButtonUp 10;"), std::string::npos) << c.what << ": " << log;
        EXPECT_FALSE(GClient.m_buttons[eButtonAttack]) << c.what;
        EXPECT_FALSE(GClient.m_buttons[eButtonJump]) << c.what;
        GameMenuState().Clear(true);
        GSystem.m_inputBlocked = false;
        GameMenuState().m_loadingState = 0;
        GameMenuState().m_videoMode = 0;
        // Back in game with the trigger and A still held. The log is read only after the next
        // frame as well, so the check below also shows that held buttons do not start their
        // commands again.
        Frame();
        Trigger(slot, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
        Button(slot, SDL_CONTROLLER_BUTTON_A, false);
        Frame();
        EXPECT_EQ(TakeLog(), "") << c.what << ": no second release";
    }
}

TEST_F(Gamepad, LookFollowsTheCurveAndTheMoveStickFeedsTheClient)
{
    const int slot = Attach();
    Frame();
    Axis(slot, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // SDL reports pushing up as negative. The stick's forward push becomes -1 on z, the forward
    // direction.
    Axis(slot, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Frame(0.1f);
    // sensitivity 1, speed 6, 0.1 s, the curve's value at 1 is 0.75
    EXPECT_NEAR(GGamepadInput.m_padLook.x, -1.0f * 6.0f * 0.1f * 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(GGamepadInput.m_padLook.y, 0.0f);
    EXPECT_FLOAT_EQ(GGamepadInput.m_padMove.z, -1.0f);
    // The stick also counts as the forward button, without a key or binding behind it.
    EXPECT_TRUE(GClient.ButtonState(eButtonMoveForward));
    // KeyMove carries the pad's move over into the client's own move vector.
    GClient.KeyMove();
    EXPECT_FLOAT_EQ(GClient.m_move.z, -1.0f);
}

// Aim assistance with the camera at the origin looking along -z and a target
// 45 degrees to the right (yaw -pi/4): stick full right gives a curve yaw of
// -(1 x 6 x 0.05 x 0.75) = -0.225 in a frame of 0.05 s; s = 0.05 x 12 = 0.6.
TEST_F(Gamepad, AimAssistPullsTowardsTheTarget)
{
    struct SCase
    {
        const char* what;
        int stickX;
        const char* state;
        float yaw;
    };
    constexpr float quarterPi = std::numbers::pi_v<float> / 4.0f;
    // With an idle stick, zooming turns the whole angle of -0.785 in one frame. The other rows
    // scale the stick's own turn of 0.225: half is 0.1125, and 1.33 times is about 0.299.
    const SCase cases[] = {
        {"zooming, stick idle", 0, "::zooming = true; ::onEnemy = false;", -quarterPi},
        {"on the enemy: halved", 32767, "::zooming = false; ::onEnemy = true;", -0.1125f},
        {"turning towards: at most 1.33 times", 32767, "::zooming = false; ::onEnemy = false;", -1.33f * 0.225f},
        {"turning away: halved", -32768, "::zooming = false; ::onEnemy = false;", 0.1125f},
    };
    CTestWorld world;
    world->Init(); // the camera the look reads
    ASSERT_TRUE(RunScript("::target = { Position = { X = 1.0, Y = 0.0, Z = -1.0 }, Distance = 10.0 };"));
    const int slot = Attach();
    for (const SCase& c : cases)
    {
        ResetClient();
        // Puts the last aim 200 seconds back, so that the row before has no influence on this one.
        GSystem.m_gameTime = 100.0f;
        GGamepadInput.m_lastAimTime = -100.0f;
        ASSERT_TRUE(RunScript(c.state));
        // Takes in the new script state while the stick still has the position of the row before.
        // The look value covers one frame only, so this frame does not add to the one measured.
        Frame();
        Axis(slot, SDL_CONTROLLER_AXIS_RIGHTX, c.stickX);
        Frame(0.05f);
        EXPECT_NEAR(GGamepadInput.m_padLook.x, c.yaw, 1e-3f) << c.what;
        EXPECT_NEAR(GGamepadInput.m_padLook.y, 0.0f, 1e-6f) << c.what;
    }
    // ResetClient leaves the game time alone, so it is put back here for later tests.
    GSystem.m_gameTime = 0.0f;
}

TEST_F(Gamepad, VibrationFadesWhileThePadIsInUseAndStopsOtherwise)
{
    const int slot = Attach();
    Frame();
    Button(slot, SDL_CONTROLLER_BUTTON_B, true); // a change makes the pad the device in use
    Frame();
    // Stops the test here if the pad is not in use, since the fading below depends on it.
    ASSERT_TRUE(GInput.m_padActive);
    // The level starts at 1 and falls evenly over the duration of 1 s, so 0.25 s leaves 0.75.
    GGamepadInput.SetVibrationFactor(eVibrationScript, Vec2(1.0f, 0.5f), 1.0f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(GGamepadInput.m_vibration[eVibrationScript].m_level, 0.75f);
    GGamepadInput.SetVibrationFactor(eVibrationCameraShake, Vec2(1.0f, 1.0f), 0.0f);
    Frame(0.25f);
    EXPECT_LE(GGamepadInput.m_vibration[eVibrationCameraShake].m_level, 0.0f) << "no duration: over at once";
    GInput.SetPadActive(false);
    Frame(0.25f);
    // Fading alone would have left 0.25 after three frames of 0.25 s. The 0 shows that the
    // vibration is cut off once the pad is not in use.
    EXPECT_FLOAT_EQ(GGamepadInput.m_vibration[eVibrationScript].m_level, 0.0f);
}
} // namespace

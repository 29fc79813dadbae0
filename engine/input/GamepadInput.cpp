// The gamepad's reading, connection and menu mode; game mode and aim
// assistance are in GamepadGame.cpp.
#include "engine/input/GamepadInput.h"

#include "core/log/Log.h"
#include "engine/console/Globals.h"
#include "engine/input/Input.h"
#include "engine/input/InputNames.h"
#include "engine/input/InputVars.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/UserScript.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"

#include <cmath>
#include <cstring>

// Turns pad readings into menu keys and console commands. Update moves the last reading into
// m_prevState and takes a new one; presses and releases are found by comparing the two. It then
// serves the start prompt, a finished load or a video, or hands the frame to MenuMode or GameMode.
// Menu keys still down are kept in m_menuKeys and started "+" commands in m_startedCommands, so
// that ReleaseMenuKeys and ReleaseGameplay can end what the pad began when the mode changes or the
// pad goes away.
CGamepadInput GGamepadInput;

namespace
{
constexpr float StickNavThreshold = 0.8f;

constexpr uint32_t DpadMask = eGamepadDpadUp | eGamepadDpadDown | eGamepadDpadLeft | eGamepadDpadRight;

bool MenuOnTop(const String& id) { return GameMenuState().Top() == id; }

// Taps key when the stick is past the threshold and the last tap is older
// than interval; back inside the threshold, the timer is reset.
void StickNavigation(float value, float& lastTime, float now, float interval, int negativeKey, int positiveKey)
{
    if (std::fabs(value) <= StickNavThreshold)
    {
        // With a zero time the next push passes the interval test immediately instead of waiting
        // out the rest of the old interval.
        lastTime = 0.0f;
        return;
    }
    if (now - lastTime < interval)
        return;
    lastTime = now;
    CGamepadInput::ClientKeyEvent(value > 0.0f ? positiveKey : negativeKey);
}
} // namespace

void CGamepadInput::Init()
{
    // The base class starts SDL's controller support first, because the virtual controller calls
    // below go through SDL's joystick list.
    CGamepadSDL2::Init();
    Update(true);
    VPadLookCurve.Observe(OnPadLookCurveChanged);
    // Observing only reports later changes, so the current value is parsed once by hand; the
    // virtual controller setting below gets the same treatment.
    OnPadLookCurveChanged(VPadLookCurve.GetName(), &VPadLookCurve);
    VDebugVirtualGamepad.Observe([](String, CVar* variable) { SDLSetVirtualController(variable->GetInt() != 0); });
    SDLSetVirtualController(VDebugVirtualGamepad.GetInt() != 0);
}

void CGamepadInput::OnPadLookCurveChanged(String, CVar* variable)
{
    GGamepadInput.m_lookCurve.SetFromString(variable->GetValue());
}

// One set bit of the mask is enough. A value of which other than 0 reads the previous frame.
bool CGamepadInput::IsKeyDown(uint32_t mask, int which) const
{
    return ((which == 0 ? m_state : m_prevState).buttons & mask) != 0;
}

// True only in the frame the button goes down. With several bits in the mask, it needs all of them
// up in the last reading.
bool CGamepadInput::Pressed(uint32_t mask) const { return (m_state.buttons & mask) && !(m_prevState.buttons & mask); }

bool CGamepadInput::Released(uint32_t mask) const { return !(m_state.buttons & mask) && (m_prevState.buttons & mask); }

void CGamepadInput::ClientKeyEvent(int key)
{
    // A key that CharEvent takes is finished there; sending the press and release too would handle
    // one tap twice.
    if (GClient.CharEvent(key))
        return;
    GClient.KeyEvent(key, true, -1);
    GClient.KeyEvent(key, false, -1);
}

void CGamepadInput::ExecuteCommand(const String& line, CCommands::ECommandCall mode)
{
    // While a menu waits for any key, the command only ends the wait. It is neither run nor
    // remembered, so no release is owed for it.
    if (GameMenuState().m_waitingForAnyKey)
    {
        GameMenuState().m_waitingForAnyKey = false;
        return;
    }
    // Remembered before it runs. Since this is a set, a command started twice is still released
    // once by ReleaseGameplay.
    if (line.c_str()[0] == '+')
        m_startedCommands.Insert(line);
    GCommands.Execute(line, mode);
}

void CGamepadInput::Release(const String& line, CCommands::ECommandCall mode)
{
    // The stored name differs from the release only in its first character: "-use" erases "+use".
    // Unlike ReleaseStarted, the line runs even when nothing was stored.
    if (line.c_str()[0] == '-')
        m_startedCommands.Erase(String("+") + (line.c_str() + 1));
    GCommands.Execute(line, mode);
}

bool CGamepadInput::ReleaseStarted(const String& line, CCommands::ECommandCall mode)
{
    // The first character of line is skipped unread, so line must not be empty. Erasing before
    // running means a second call for the same command does nothing.
    if (!m_startedCommands.Erase(String("+") + (line.c_str() + 1)))
        return false;
    GCommands.Execute(line, mode);
    return true;
}

void CGamepadInput::ReleaseGameplay()
{
    // ReleaseStarted erases from m_startedCommands, so the names are copied first; erasing during
    // the walk would disturb the iterator.
    TDynArray<String> started;
    for (TSet<String>::const_iterator it(m_startedCommands); !it.IsEnd(); ++it)
        started.PushBack(*it);
    for (const String& command : started)
    {
        // The weapon circle has its own release command and call mode; other commands just swap
        // the leading "+" for "-".
        const bool circle = command == GCommandWeaponCircleOn;
        ReleaseStarted(circle ? GCommandWeaponCircleOff : String("-") + (command.c_str() + 1),
                       circle ? CCommands::eCommandCallRelease : CCommands::eCommandCallExecute);
    }
    m_triggerZoom = m_stickZoom = false;
    m_zoomTimer = -1.0f;
}

void CGamepadInput::ReleaseMenuKeys(bool onlyOtherMode, bool menu)
{
    for (TMap<uint32_t, CState>::iterator it(m_menuKeys); !it.IsEnd(); ++it)
    {
        CState& entry = it->second;
        // With onlyOtherMode set, keys pressed in the mode given by menu stay down, and those
        // begun in the other mode are released.
        if (!entry.m_held || (onlyOtherMode && entry.m_menu == menu))
            continue;
        entry.m_held = false;
        GClient.KeyEvent(entry.m_key, false, -1);
    }
}

bool CGamepadInput::ReadsInput() const
{
    // A video takes the input only while its skip lock is zero or more; with a negative lock the
    // pad still reaches the menus or the game.
    return GSystem.GetInitStage() >= 5 && GameMenuState().GetLoadingState() == 0 && !GSystem.m_inputBlocked &&
           !(GameMenuState().m_videoMode != 0 && GameMenuState().m_videoSkipLock >= 0.0f);
}

void CGamepadInput::Update(bool flag)
{
    // This must come before ReadState, which overwrites m_state; otherwise no press, release or
    // disconnect could be seen.
    m_prevState = m_state;
    ReadState(&m_state, flag);
    if (m_state.connected != m_prevState.connected)
    {
        if (m_state.connected)
            GLogSystem.PrintF(nullptr, LOG_INFO, "Gamepad connected\n");
        else
        {
            GLogSystem.PrintF(nullptr, LOG_INFO, "Gamepad disconnected\n");
            Disconnected();
            // Both readings are emptied so that the next connection starts without old buttons,
            // which would otherwise show up as releases.
            m_state = m_prevState = SGamepadState();
            // Losing the pad during play opens the menu, but not during start-up, a save or a
            // load, nor over another menu; the upgrades menu is the exception.
            if (GSystem.GetInitStage() >= 5 && !GSaveSystem.IsSaving() && GameMenuState().GetLoadingState() == 0 &&
                (GameMenuState().Size() == 0 || MenuOnTop(GMenuGameIdUpgrades)))
                GCommands.Execute(GCommandMenu, CCommands::eCommandCallExecute);
        }
    }
    GameMenuState().m_gamepadConnected = m_connected;
    if (!m_connected)
        return;

    const bool anyBefore = m_prevState.buttons != 0;
    m_anyButtonDown = m_state.buttons != 0;
    if (!ReadsInput())
    {
        // Nothing the pad started stays held while its input goes elsewhere.
        ReleaseMenuKeys(false, false);
        ReleaseGameplay();
    }
    if (GSystem.GetInitStage() == 4)
    {
        if (m_anyButtonDown)
            GSystem.m_startKeyPressed = true;
        return;
    }
    const int loadingState = GameMenuState().GetLoadingState();
    if (loadingState == 7 && GameMenuState().m_loadRequest != 4)
    {
        // Any button held is enough here, even one pressed before the load finished; no fresh
        // press is needed.
        if (m_anyButtonDown)
            GameMenuState().LoadingFinalize();
        return;
    }
    if (loadingState == 0 && GameMenuState().m_videoMode != 0 && GameMenuState().m_videoSkipLock >= 0.0f)
    {
        // All buttons act as one skip key. Press A, add B, let go of A: the key stays down, and
        // the release is sent only once B is up too.
        if (!anyBefore && m_anyButtonDown)
            GameMenuState().VideoSkipKey(true);
        else if (anyBefore && !m_anyButtonDown)
            GameMenuState().VideoSkipKey(false);
        return;
    }
    if (GSystem.GetInitStage() < 5 || loadingState != 0 || GSystem.m_inputBlocked)
        return;

    const bool menu = GameMenuState().Size() > 0;
    // A key pressed in a menu that has since closed gets its key-up here, before the new mode
    // handles any button; the same holds the other way round.
    ReleaseMenuKeys(true, menu);
    // Comparing whole readings means a pad left at rest does not keep taking over as the active
    // device; the dead zones turn small stick drift into plain zeros.
    if (std::memcmp(&m_state, &m_prevState, sizeof(m_state)) != 0)
    {
        GInput.SetPadActive(true);
        GSystem.m_userActionTime = GSystem.GetEngineTime();
        GSystem.m_inputSeen = true;
    }
    if (menu)
        MenuMode();
    else
        GameMode();
}

void CGamepadInput::MenuNavigation(float now)
{
    StickNavigation(m_state.leftX, m_navTimeX, now, 0.25f, InputKeys::ArrowLeft, InputKeys::ArrowRight);
    StickNavigation(m_state.leftY, m_navTimeY, now, 0.25f, InputKeys::ArrowDown, InputKeys::ArrowUp);
    if (!MenuOnTop(GMenuGameIdUpgrades))
    {
        StickNavigation(m_state.rightY, m_navTimePage, now, 0.1f, InputKeys::PageDown, InputKeys::PageUp);
        if (Pressed(eGamepadLeftShoulder))
            ClientKeyEvent(186);
        if (Pressed(eGamepadRightShoulder))
            ClientKeyEvent(187);
        return;
    }
    // The flags hold last frame's trigger positions, so each pull gives one tap however long it
    // lasts. The thresholds apply after the dead zone: 0.2 is about 0.39 of the trigger's full
    // travel.
    const bool left = m_state.leftTrigger > 0.2f;
    const bool right = m_state.rightTrigger > 0.0f;
    if (left && !m_upgradesTriggers[0])
        ClientKeyEvent(InputKeys::Home);
    if (right && !m_upgradesTriggers[1])
        ClientKeyEvent(InputKeys::End);
    m_upgradesTriggers[0] = left;
    m_upgradesTriggers[1] = right;
    CheckMenuKey(eGamepadLeftShoulder, InputKeys::PageDown, false, true);
    CheckMenuKey(eGamepadRightShoulder, InputKeys::PageUp, false, true);
}

void CGamepadInput::MenuMode()
{
    // Game commands end before any menu key is sent, so a fire or move command held while the menu
    // opened does not run on behind it.
    ReleaseGameplay();
    MenuNavigation(GSystem.GetEngineTime());
    static constexpr struct
    {
        uint32_t button;
        int key;
    } Taps[] = {{eGamepadA, 182}, {eGamepadB, 183},           {eGamepadY, 184},
                {eGamepadX, 185}, {eGamepadLeftTrigger, 188}, {eGamepadRightTrigger, 189}};
    // These buttons send press and release together, while the d-pad below goes through
    // CheckMenuKey and keeps its key down for as long as the button is held.
    for (const auto& tap : Taps)
        if (Pressed(tap.button))
            ClientKeyEvent(tap.key);
    CheckMenuKey(eGamepadDpadUp, InputKeys::ArrowUp, false, true);
    CheckMenuKey(eGamepadDpadDown, InputKeys::ArrowDown, false, true);
    CheckMenuKey(eGamepadDpadLeft, InputKeys::ArrowLeft, false, true);
    CheckMenuKey(eGamepadDpadRight, InputKeys::ArrowRight, false, true);
    if (Pressed(eGamepadBack))
        ClientKeyEvent(InputKeys::Escape);
    if (Pressed(eGamepadStart))
        ClientKeyEvent(InputKeys::Escape);
    // Rumble effects are started with infinite length, so they must be set to zero. The base
    // version is called directly, past the vibration setting.
    if (m_connected)
        CGamepadSDL2::SetVibration(Vec2(0.0f, 0.0f));
}

void CGamepadInput::CheckMenuKey(EGamepadButton button, int key, bool single, bool menu)
{
    if (single)
    {
        if (Pressed(button))
            ClientKeyEvent(key);
        return;
    }
    // The d-pad entries are created before the reference below is taken, so the lookups in the
    // loop insert nothing while entry is in use.
    for (uint32_t dpad : {eGamepadDpadUp, eGamepadDpadDown, eGamepadDpadLeft, eGamepadDpadRight})
        if (!m_menuKeys.Find(dpad))
            m_menuKeys.Insert(dpad, CState());
    CState& entry = m_menuKeys[button];
    if (Pressed(button) && !entry.m_held)
    {
        bool dpadHeld = false;
        for (uint32_t dpad : {eGamepadDpadUp, eGamepadDpadDown, eGamepadDpadLeft, eGamepadDpadRight})
            dpadHeld = dpadHeld || m_menuKeys[dpad].m_held;
        // Only one d-pad direction can be down at a time. With Up held, pressing Right sends
        // nothing, and Right stays silent after Up is released until it is pressed again.
        if ((button & DpadMask) == 0 || !dpadHeld)
        {
            entry = CState{key, menu, true};
            GClient.KeyEvent(key, true, -1);
        }
    }
    else if (Released(button) && entry.m_held)
    {
        entry.m_held = false;
        // The stored key is released, not the key argument, so the key-up matches the key-down
        // even if the caller now passes a different key for this button.
        GClient.KeyEvent(entry.m_key, false, -1);
    }
}

void CGamepadInput::Reset()
{
    // This forgets held keys without sending their key-up, so ReleaseMenuKeys has to run first, as
    // it does in Disconnected.
    m_menuKeys.Clear();
    m_navTimeX = m_navTimeY = m_navTimePage = 0.0f;
    m_upgradesTriggers[0] = m_upgradesTriggers[1] = false;
    m_anyButtonDown = false;
    m_useChosen = false;
    m_circleStick = Vec2(0.0f, 0.0f);
    m_padMove = Vec3(0.0f, 0.0f, 0.0f);
    m_padLook = Vec2(0.0f, 0.0f);
    m_fireValue = 0.0f;
    m_secondTriggerDown = 0.0f;
}

void CGamepadInput::Disconnected()
{
    ReleaseMenuKeys(false, false);
    // Every command the pad started is released, whatever the trigger's last
    // value was.
    ReleaseGameplay();
    // Sent even when the pad had not started the circle itself.
    GCommands.Execute(GCommandWeaponCircleOff, CCommands::eCommandCallRelease);
    Reset();
}

void CGamepadInput::SetVibrationFactor(EVibrationFactor factor, const Vec2& strengths, float duration)
{
    SVibration& slot = m_vibration[factor];
    slot.m_strengths = strengths;
    // The rate is the inverse of the duration: 0.5 gives 2. Zero or negative durations become
    // 0.00001, which avoids dividing by zero and gives a rate of about 100000.
    slot.m_rate = 1.0f / (duration <= 0.0f ? 0.00001f : duration);
    slot.m_level = 1.0f;
}

void CGamepadInput::SetVibration(const Vec2& strengths)
{
    if (!m_connected)
        return;
    // When vibration is off or another device is active, zeros are sent instead of nothing, so a
    // rumble already running stops.
    const bool on = VPadVibration.GetInt() != 0 && GInput.m_padActive;
    CGamepadSDL2::SetVibration(on ? strengths : Vec2(0.0f, 0.0f));
}

bool CGamepadInput::AllowAutoAim()
{
    if (!m_connected || !GInput.m_padActive || VPadAutoAim.GetFloat() <= 0.0f)
        return false;
    return UserScript::CallBool("AllowAutoAim", m_fireValue > 0.0f, m_secondTriggerDown != 0.0f);
}

void CGamepadInput::CalculateLookDeltaByCurve(float& v, float a, float b, float c, CCurve2D* curve)
{
    const float sign = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    v = a * b * c * sign * curve->GetValue(std::fabs(v), Vec2(1.0f, 1.0f)).y;
}

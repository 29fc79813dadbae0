// The input client's routing of key, character and mouse events (start
// prompt, loading screen, video skip, key catcher, console, UI forms, 2D
// animations, then the key bindings) and its per-frame work: lost releases,
// held-key repeats, look and move, and the controlled agent.
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputConsole.h"
#include "engine/input/InputForms.h"
#include "engine/input/InputVuriviru.h"
#include "engine/input/KeyCodes.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/ShellKeys.h"
#include "engine/shell/System.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/World.h"

#include <SDL.h>

namespace
{
constexpr int FinishedLoadingState = 7;
// Both delays are compared with summed GetEngineDelta values; which one applies depends on the
// key's m_pressCount.
constexpr float FirstRepeatDelay = 0.5f;
constexpr float NextRepeatDelay = 0.05f;

// These keys are kept out of m_heldKeys, though KeyEvent still updates their m_down.
bool IsNeverHeld(int key)
{
    return key == ShellKeys::MouseDoubleClick || key == ShellKeys::WheelDown || key == ShellKeys::WheelUp;
}

bool IsMouseButton(int key)
{
    return key == ShellKeys::MouseLeft || key == ShellKeys::MouseRight || key == ShellKeys::MouseMiddle ||
           key == ShellKeys::Mouse4 || key == InputKeys::Mouse5;
}

// The console's key: Ctrl and the grave accent.
bool IsConsoleKey(int key) { return key == InputKeys::Grave; }

// The range test relies on the four arrow codes being consecutive, from ArrowUp to ArrowRight.
bool IsMenuRepeatKey(int key)
{
    return (key >= InputKeys::ArrowUp && key <= InputKeys::ArrowRight) || key == InputKeys::Del;
}
} // namespace

// Builds the index into a key's slot arrays from the modifiers held now. A modifier key does not
// count for itself: pressing Ctrl while Shift is down gives eModifierShift alone, and pressing
// Shift alone gives set 0.
int CClient::ModifierSet(int key) const
{
    int set = 0;
    if (key != InputKeys::ShiftLeft && key != InputKeys::ShiftRight &&
        (IsKeyDown(InputKeys::ShiftLeft) || IsKeyDown(InputKeys::ShiftRight)))
        set |= eModifierShift;
    if (key != InputKeys::Ctrl && IsKeyDown(InputKeys::Ctrl))
        set |= eModifierCtrl;
    if (key != InputKeys::Alt && IsKeyDown(InputKeys::Alt))
        set |= eModifierAlt;
    return set;
}

bool CClient::ExecuteSlot(const String (&slots)[ModifierSetCount], int modifiers)
{
    // A set without its own command falls back to the bare one, so w still works while Shift is
    // held unless shift+w is bound.
    const String& command = slots[modifiers].IsEmpty() ? slots[0] : slots[modifiers];
    if (command.IsEmpty())
        return false;
    GCommands.Execute(command, CCommands::eCommandCallExecute);
    return true;
}

// The repeat state is reset on every release, but the release command runs only if a press command
// ran before. The modifiers are those held at release: w pressed bare and let go under Shift uses
// shift+w's release command if there is one, else the bare one.
void CClient::ReleaseKeyBinding(CKeyState& state, int key, int modifiers)
{
    state.m_pressCount = 0;
    state.m_repeatTime = 0.0f;
    state.m_pressedThisFrame = false;
    if (!state.m_pressFired)
        return;
    const String(&slots)[ModifierSetCount] = m_binds[key].m_release;
    if (!slots[modifiers].IsEmpty() || !slots[0].IsEmpty())
    {
        // Cleared before the command runs, so a release arriving from within that command does not
        // run it again.
        state.m_pressFired = false;
        ExecuteSlot(slots, modifiers);
    }
}

// The checks form a chain in order of priority. True means that the key catcher, the any-key wait
// or a UI layer took the event; a key binding that ran still returns false. The source is stored
// as the scan code, and -1 marks an event that neither turns the pad inactive nor enters
// m_heldKeys.
bool CClient::KeyEvent(int key, bool pressed, int source)
{
    if (key < 0 || key >= KeyCount)
        return false;
    CKeyState& state = m_keyStates[key];

    // A release is always applied, whatever stops the event below, so that
    // no action stays held after the prompt, a load, a video or a block.
    const auto applyRelease = [&]
    {
        // A press stopped by an early exit changes nothing, so the key does not count as down
        // afterwards.
        if (pressed)
            return;
        state.m_down = false;
        if (source != -1)
            m_heldKeys.Erase(key);
        ReleaseKeyBinding(state, key, ModifierSet(key));
    };

    if (GSystem.GetInitStage() == 4)
    {
        GSystem.m_startKeyPressed = true;
        applyRelease();
        return false;
    }
    const int loadingState = GameMenuState().GetLoadingState();
    if (loadingState == FinishedLoadingState && GameMenuState().m_loadRequest != 4)
    {
        // The loading screen ends on the release and not on the press, so the key is already up
        // when loading is finalised.
        applyRelease();
        if (!pressed)
            GameMenuState().LoadingFinalize();
        return false;
    }
    if (loadingState == 0 && GameMenuState().m_videoMode != 0 && GameMenuState().m_videoSkipLock >= 0.0f)
    {
        applyRelease();
        GameMenuState().VideoSkipKey(pressed);
        return false;
    }
    if (GSystem.m_inputBlocked)
    {
        applyRelease();
        return false;
    }
    // The catcher sees presses only. With source -1 everything but Escape is dropped while it
    // waits; a press it declines goes on down the chain.
    if (pressed && m_catchKey)
    {
        if (source == -1 && key != InputKeys::Escape)
            return false;
        if (m_catchKey->OnCatchKeyPressed(key, source))
            return true;
    }
    if (source != -1)
        GInput.SetPadActive(false);

    // A level that loads closes the console; the console key pressed on the
    // heels of the command that started the load does not open it again.
    const bool consoleWants =
        GetInputConsole().KeyUsable(key) && (loadingState == 0 || GetInputConsole().IsOpen() || !IsConsoleKey(key));
    const bool animationWants = GetInputVuriviru().KeyUsable(key);
    // Asked before m_down changes, so the press of the right button itself can still reach the
    // forms, while other keys cannot as long as it is held.
    const bool formsWant = GetInputForms().KeyUsable(key) && !IsKeyDown(ShellKeys::MouseRight);
    const int modifiers = ModifierSet(key);

    // Has to be read before m_down is overwritten: it tells a fresh press from the repeated
    // presses of a key already down.
    const bool wasUp = !state.m_down;
    state.m_down = pressed;
    state.m_scanCode = source;
    if (source != -1 && !IsNeverHeld(key))
    {
        if (pressed)
            m_heldKeys.Insert(key);
        else
            m_heldKeys.Erase(key);
    }
    if (GameMenuState().m_waitingForAnyKey)
    {
        // Either a press or a release ends the wait and is used up by it. A press taken here does
        // not raise m_pressCount.
        GameMenuState().m_waitingForAnyKey = false;
        return true;
    }
    if (pressed)
    {
        // Repeated presses count too, and a count above 1 selects the short delay in
        // RepeatHeldKeys.
        ++state.m_pressCount;
        state.m_pressedThisFrame = state.m_pressedThisFrame || wasUp;
    }
    else
        ReleaseKeyBinding(state, key, modifiers);

    // The first layer to take the event hides it from the rest. A release has already run its
    // release command above, so a layer taking it cannot leave an action held.
    if (consoleWants && GetInputConsole().KeyEvent(key, pressed))
        return true;
    if (formsWant && !GSaveSystem.IsSaving() && GetInputForms().KeyEvent(key, pressed))
        return true;
    if (animationWants && GetInputVuriviru().KeyEvent(key, pressed))
        return true;
    // Only the change from up to down fires bindings; releases and repeated presses stop here.
    if (!(wasUp && pressed))
        return false;
    // A mouse button over the free pointer (a menu, the console, a tool's
    // window) is the windows' alone: one that none of them took does not
    // reach play.
    if (IsMouseButton(key) && !GInput.m_mouse.m_cursorLocked)
        return false;
    // Press and plain commands both run if bound. m_pressFired records that a release command is
    // owed, which ReleaseKeyBinding checks.
    if (ExecuteSlot(m_binds[key].m_press, modifiers))
        state.m_pressFired = true;
    ExecuteSlot(m_binds[key].m_plain, modifiers);
    return false;
}

bool CClient::CharEvent(int character)
{
    if (IsKeyDown(ShellKeys::MouseRight) || GSystem.m_inputBlocked)
        return false;
    return GetInputConsole().CharEvent(character) || GetInputForms().CharEvent(character);
}

// The motion is a relative movement while the cursor is locked and a pointer position while it is
// free, so the two cases store it in different members.
bool CClient::MouseEvent(const Vec2& motion)
{
    if (GSystem.m_inputBlocked)
        return false;
    GInput.SetPadActive(false);
    if (GInput.m_mouse.m_cursorLocked)
    {
        // Only a lock taken by the right-button look is undone here; with m_rightButtonLook false
        // the lock belongs to something else and stays.
        if (m_rightButtonLook && !IsKeyDown(ShellKeys::MouseRight))
        {
            m_rightButtonLook = false;
            GInput.SetCursorLocked(false, false);
            return false;
        }
        // Several events may arrive in a frame, so movement is summed. The position is set to (-1,
        // -1), as a locked cursor has none.
        m_mouseDelta += motion;
        m_mousePos = Vec2(-1.0f, -1.0f);
        return false;
    }
    if (IsKeyDown(ShellKeys::MouseRight))
    {
        // The first motion with the button down only takes the lock. Its value is a position and
        // must not be added to m_mouseDelta.
        if (!m_rightButtonLook)
        {
            m_rightButtonLook = true;
            GInput.SetCursorLocked(true, false);
        }
        return false;
    }
    m_rightButtonLook = false;
    m_mousePos = motion;
    return GetInputConsole().MouseMove(motion) || GetInputForms().MouseMove(motion) ||
           GetInputVuriviru().MouseMove(motion);
}

// Compares the keys believed down with SDL's current state and queues a release for those that are
// up. m_pressFired is left alone, so the release command can still run when a release reaches
// KeyEvent.
void CClient::ReleaseLostKeys()
{
    int count = 0;
    const uint8_t* keyboard = SDL_GetKeyboardState(&count);
    const uint32_t mouseButtons = SDL_GetMouseState(nullptr, nullptr);
    static constexpr struct
    {
        int key;
        int button;
    } MouseKeys[] = {{ShellKeys::MouseLeft, 1},
                     {ShellKeys::MouseRight, 3},
                     {ShellKeys::MouseMiddle, 2},
                     {ShellKeys::Mouse4, 4},
                     {InputKeys::Mouse5, 5}};

    for (int key = 0; key < KeyCount; ++key)
    {
        CKeyState& state = m_keyStates[key];
        const int scancode = state.m_scanCode;
        // Scan codes of 0 and below are not keyboard keys: 0 is left to the mouse loop below, and
        // -1 has no SDL key to compare with.
        if (!state.m_down || scancode <= 0 || (scancode < count && keyboard[scancode]))
            continue;
        GSystem.QueueEvent(ESET_KEY, key, 0, scancode);
        if (scancode < CSystem::KeyDownCount)
            GSystem.m_keyDown[scancode] = 0;
        // Cleared at once, so the next frame does not queue the same release again.
        state.m_down = false;
        m_heldKeys.Erase(key);
        state.m_pressCount = 0;
    }
    for (const auto& mouse : MouseKeys)
    {
        CKeyState& state = m_keyStates[mouse.key];
        // Mouse buttons carry scan code 0 and are checked against SDL's button mask instead.
        if (!state.m_down || state.m_scanCode != 0 || (mouseButtons & SDL_BUTTON(mouse.button)))
            continue;
        GSystem.QueueEvent(ESET_KEY, mouse.key, 0, 0);
        state.m_down = false;
        m_heldKeys.Erase(mouse.key);
        state.m_pressCount = 0;
    }
}

// With m_pressCount at 1 a key waits 0.5 for its repeat, above that 0.05. At a delta of 0.02 the
// short wait sums to 0.02, 0.04, 0.06 and fires on the third frame.
void CClient::RepeatHeldKeys(bool consoleOpen)
{
    const float delta = GSystem.GetEngineDelta();
    for (int key = 0; key < KeyCount; ++key)
    {
        CKeyState& state = m_keyStates[key];
        if (state.m_pressCount <= 0)
            continue;
        // A tap after a long frame (a screenshot, a slow machine) must not
        // repeat at once: the wait starts with the frame of the press.
        if (state.m_pressedThisFrame)
        {
            state.m_pressedThisFrame = false;
            continue;
        }
        state.m_repeatTime += delta;
        if (state.m_repeatTime < (state.m_pressCount == 1 ? FirstRepeatDelay : NextRepeatDelay))
            continue;
        // The time beyond the delay is dropped, so a key repeats at most once a frame however long
        // the frame was.
        state.m_repeatTime = 0.0f;
        // Only plain commands repeat, and only that of the exact modifier set, without
        // ExecuteSlot's fallback to the bare key.
        const String& plain = m_binds[key].m_plain[ModifierSet(key)];
        if (!consoleOpen && !plain.IsEmpty())
            GCommands.Execute(plain, CCommands::eCommandCallExecute);
        // The repeat is queued as another press with the key's own scan code. The key is still
        // down, so KeyEvent's test for a fresh press keeps it from firing bindings.
        if (GameMenuState().Size() > 0 && IsMenuRepeatKey(key))
            GSystem.QueueEvent(ESET_KEY, key, 1, state.m_scanCode);
    }
}

// Lost keys are released before repeats are worked out, so a key whose release never arrived does
// not repeat once more.
void CClient::Frame()
{
    GGamepadInput.Update(false);
    ReleaseLostKeys();
    // Read once, before the repeats: a repeated command may open or close the console, and this
    // frame keeps the earlier answer.
    const bool consoleOpen = GetInputConsole().IsOpen();
    RepeatHeldKeys(consoleOpen);
    // An open console stops look, movement and agent control, but not the gamepad update or the
    // release of lost keys.
    if (consoleOpen)
        return;
    // Look and movement come before PlayerControl, which is handed this client and so runs after
    // both are up to date.
    MouseMove();
    KeyMove();
    if (CMoveAgent* agent = GetCharacter())
        if (CMovementBehavior* behavior = agent->GetBehavior())
            behavior->PlayerControl(this);
}

// The game-controller layer: four slots over SDL's game controllers and
// haptic devices. Buttons change only through SDL's events, applied once per
// frame in arrival order; axes are polled every frame.
#include "engine/input/GamepadSDL2.h"

#include "core/base/DynArray.h"
#include "core/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a table of open controllers and turns it into one SGamepadState per frame. Plug and unplug
// events act on the slots at once, while button events wait in a queue until SDLControllerUpdate
// applies them and polls the axes. ReadState starts that update, merges all slots into a single
// pad, applies the dead zones and sets the button bits. Rumble goes the other way, from
// SetVibration to one lasting haptic effect per slot. SDLControllerInit must come first, since
// updates drop queued events until it has run.
SDL_GameController* g_sdlControllers[SDLControllerSlotCount] = {};
int g_sdlJoystickIDs[SDLControllerSlotCount] = {-1, -1, -1, -1};
SDL_Haptic* g_sdlHaptics[SDLControllerSlotCount] = {};
// -1 means no effect has been uploaded to the device yet.
int g_sdlHapticEffectIDs[SDLControllerSlotCount] = {-1, -1, -1, -1};
SSDLControllerState g_sdlControllersState[SDLControllerSlotCount] = {};
int g_sdlHapticSupport = 0;
bool g_sdlControllerEnabled = false;

namespace
{
TDynArray<SDL_ControllerButtonEvent> g_sdlControllerEvents;

// About 0.24 of full travel, for the stick as for the trigger below.
constexpr float StickDeadZone = 7849.0f / 32767.0f;
constexpr float TriggerDeadZone = 7740.0f / 32767.0f;

struct SButtonPair
{
    int sdlButton;
    uint32_t mask;
};

const SButtonPair GButtonMap[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, eGamepadDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, eGamepadDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, eGamepadDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, eGamepadDpadRight},
    {SDL_CONTROLLER_BUTTON_START, eGamepadStart},
    {SDL_CONTROLLER_BUTTON_BACK, eGamepadBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, eGamepadLeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, eGamepadRightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, eGamepadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, eGamepadRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, eGamepadA},
    {SDL_CONTROLLER_BUTTON_B, eGamepadB},
    {SDL_CONTROLLER_BUTTON_X, eGamepadX},
    {SDL_CONTROLLER_BUTTON_Y, eGamepadY},
};

// A handle can outlive its device, so a slot counts only while SDL also reports the controller as
// attached.
bool SlotAttached(int slot) { return g_sdlControllers[slot] && SDL_GameControllerGetAttached(g_sdlControllers[slot]); }

// Button and removal events carry SDL's instance id, not the device index that serves as slot
// number, so the slot has to be looked up.
int SlotOfInstance(int instanceId)
{
    for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
        if (g_sdlControllers[slot] && g_sdlJoystickIDs[slot] == instanceId)
            return slot;
    return -1;
}

void CloseHaptic(int slot)
{
    if (g_sdlHaptics[slot])
        SDL_HapticClose(g_sdlHaptics[slot]);
    g_sdlHaptics[slot] = nullptr;
    // Effects go away with their haptic device. An old id left here would make the next rumble
    // update an effect that no longer exists instead of creating one.
    g_sdlHapticEffectIDs[slot] = -1;
}

void CloseSlot(int slot)
{
    // The haptic device was opened from this controller's joystick, so it is closed before the
    // controller.
    CloseHaptic(slot);
    SDL_GameControllerClose(g_sdlControllers[slot]);
    g_sdlControllers[slot] = nullptr;
    g_sdlJoystickIDs[slot] = -1;
}

void OpenHaptic(int slot, SDL_GameController* controller)
{
    // A null controller takes the same path as a device without haptics, which lets EnumController
    // call this even after a failed open.
    SDL_Haptic* haptic = controller ? SDL_HapticOpenFromJoystick(SDL_GameControllerGetJoystick(controller)) : nullptr;
    if (!haptic)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Haptic for joystick not detected.");
        SDL_ClearError();
        return;
    }
    g_sdlHapticSupport = static_cast<int>(SDL_HapticQuery(haptic));
    // Either effect type will do, as SDLHapticSetRumble can use both. A handle with neither is
    // closed below, so a stored handle is one that can rumble.
    if (g_sdlHapticSupport & (SDL_HAPTIC_SINE | SDL_HAPTIC_LEFTRIGHT))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Input detects expected haptic support.");
        g_sdlHaptics[slot] = haptic;
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Input detects haptic, but not enough support to use.");
    SDL_HapticClose(haptic);
}

// -1..1 from the summed axis: positive values over 32767, negative over 32768.
float ScaleAxis(int16_t value) { return value >= 0 ? value / 32767.0f : value * (1.0f / 32768.0f); }

// Works on the stick's distance from the centre, so its direction is kept. The range beyond the
// dead zone is stretched to start at 0: (0.5, 0) becomes about (0.34, 0). A length above 1 is cut
// to 1, so (1, 1) becomes about (0.71, 0.71).
void ApplyStickDeadZone(float& x, float& y)
{
    const float m = std::sqrt(x * x + y * y);
    // This also catches a length of zero, which the divisions below could not take.
    if (m <= StickDeadZone)
    {
        x = y = 0.0f;
        return;
    }
    const float s = m > 1.0f ? 1.0f : (m - StickDeadZone) / (1.0f - StickDeadZone);
    x = x / m * s;
    y = y / m * s;
}

// The same stretch for one axis, with the sign kept: 0.5 gives about 0.35, and a value inside the
// dead zone gives 0.
float ApplyTriggerDeadZone(float t)
{
    const float q = (std::fabs(t) - TriggerDeadZone) / (1.0f - TriggerDeadZone);
    if (q <= 0.0f)
        return 0.0f;
    return std::min(1.0f, q) * (t < 0.0f ? -1.0f : 1.0f);
}
} // namespace

void SDLReportError(const char* file, unsigned line, const char* context, const char* message)
{
    GLogSystem.PrintF(nullptr, LOG_ERROR, "%s:%d - %s: \"%s\"", file, static_cast<int>(line), context, message);
}

// The device index doubles as the slot number. Only the upper bound is checked here;
// OnControllerPlugIn rejects negative values before calling.
bool EnumController(int deviceIndex)
{
    if (deviceIndex >= SDLControllerSlotCount)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Input has too many connected joysticks.");
        return false;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller)
    {
        g_sdlControllers[deviceIndex] = controller;
        g_sdlJoystickIDs[deviceIndex] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Input created joystick device");
    }
    else
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Input failed to create joystick device");
    OpenHaptic(deviceIndex, controller);
    return controller != nullptr;
}

void OnControllerPlugIn(int deviceIndex)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Device Plugged In [%d]", deviceIndex);
    if (deviceIndex < 0 || deviceIndex >= SDLControllerSlotCount)
        return;
    // A repeated event for a slot that is still attached opens nothing, so the existing handle is
    // not overwritten and lost.
    if (!SlotAttached(deviceIndex))
    {
        // A slot whose controller went away without a removal is reused.
        if (g_sdlControllers[deviceIndex])
            CloseSlot(deviceIndex);
        EnumController(deviceIndex);
    }
    if (!g_sdlControllers[deviceIndex])
        return;
    char* mapping = SDL_GameControllerMapping(g_sdlControllers[deviceIndex]);
    if (!mapping)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Game Controller Setup: no mapping?!");
        return;
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Game Controller Setup: mapping[%s]", mapping);
    // SDL allocates the mapping string and leaves it to the caller to free.
    SDL_free(mapping);
}

void OnControllerUnPlug(int instanceId)
{
    GLogSystem.PrintF(nullptr, LOG_INFO, "Device Unplugged [%d]", instanceId);
    const int slot = SlotOfInstance(instanceId);
    if (slot < 0)
        return;
    CloseSlot(slot);
    // Buttons change only through events and detached slots are not polled, so without this a
    // button held at the moment of removal would stay down in the merged reading.
    std::memset(&g_sdlControllersState[slot], 0, sizeof(g_sdlControllersState[slot]));
}

void OnControllerButtonEvent(const SDL_ControllerButtonEvent& event)
{
    // A press can still be queued when its controller is removed, because removals act at once. It
    // then finds no slot and is dropped.
    const int slot = SlotOfInstance(event.which);
    if (slot >= 0 && event.button < sizeof(g_sdlControllersState[slot].buttons))
        g_sdlControllersState[slot].buttons[event.button] = event.state ? 1 : 0;
}

void SDLOnControllerEvent(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_JOYDEVICEADDED: OnControllerPlugIn(event.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED: OnControllerUnPlug(event.jdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        // Only stored here; the button table changes in SDLControllerUpdate, so it stays the same
        // between two updates.
        case SDL_CONTROLLERBUTTONUP: g_sdlControllerEvents.PushBack(event.cbutton); break;
        default: break;
    }
}

void SDLControllerUpdate()
{
    if (!g_sdlControllerEnabled)
    {
        // Emptied while disabled too, so the queue does not grow and old presses are not replayed
        // once support is switched on.
        g_sdlControllerEvents.Clear();
        return;
    }
    const TDynArray<SDL_ControllerButtonEvent> events = g_sdlControllerEvents;
    g_sdlControllerEvents.Clear();
    for (const SDL_ControllerButtonEvent& event : events)
        OnControllerButtonEvent(event);

    for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
    {
        if (!SlotAttached(slot))
            continue;
        SDL_GameController* controller = g_sdlControllers[slot];
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        const int axisCount = SDL_JoystickNumAxes(joystick);
        const int buttonCount = SDL_JoystickNumButtons(joystick);
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        {
            const auto sdlAxis = static_cast<SDL_GameControllerAxis>(axis);
            const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller, sdlAxis);
            // The mapping may name an axis or button that this joystick does not have. Such an
            // axis reads as 0, as does one bound to a hat or to nothing.
            const bool bound = (bind.bindType == SDL_CONTROLLER_BINDTYPE_AXIS && bind.value.axis < axisCount) ||
                               (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON && bind.value.button < buttonCount);
            g_sdlControllersState[slot].axes[axis] = bound ? SDL_GameControllerGetAxis(controller, sdlAxis) : 0;
        }
    }
}

// An index of -1 asks whether any slot is attached; other values outside the table give false.
bool SDLControllerIsConnected(int index)
{
    if (index == -1)
    {
        for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
            if (SlotAttached(slot))
                return true;
        return false;
    }
    return index >= 0 && index < SDLControllerSlotCount && SlotAttached(index);
}

uint8_t SDLControllerGetButton(SDL_GameControllerButton button, int index)
{
    if (button < 0 || button >= 16)
        return 0;
    if (index == -1)
    {
        uint8_t any = 0;
        // With -1 the slots are combined, so a button counts as down while it is held on at least
        // one controller.
        for (const SSDLControllerState& state : g_sdlControllersState)
            any |= state.buttons[button];
        return any;
    }
    return index >= 0 && index < SDLControllerSlotCount ? g_sdlControllersState[index].buttons[button] : 0;
}

int16_t SDLControllerGetAxis(SDL_GameControllerAxis axis, int index)
{
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX)
        return 0;
    if (index == -1)
    {
        int sum = 0;
        for (const SSDLControllerState& state : g_sdlControllersState)
            sum += state.axes[axis];
        // Two pads can add up to more than 16 bits: 30000 + 10000 is held at 32767, whereas a bare
        // cast would wrap to -25536. Opposite deflections cancel out.
        return static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
    return index >= 0 && index < SDLControllerSlotCount ? g_sdlControllersState[index].axes[axis] : 0;
}

void SDLControllerInit()
{
    // SDL counts subsystem starts, so one that is already running is not started again.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (!SDL_WasInit(SDL_INIT_HAPTIC))
        SDL_InitSubSystem(SDL_INIT_HAPTIC);
    std::memset(g_sdlControllersState, 0, sizeof(g_sdlControllersState));
    g_sdlControllerEnabled = true;
}

void SDLSetVirtualController(bool attached)
{
    int device = -1;
    for (int index = 0; index < SDL_NumJoysticks() && device < 0; ++index)
        if (SDL_JoystickIsVirtual(index))
            device = index;
    // Nothing to do when the wanted state already holds, so repeated calls do not attach a second
    // virtual device.
    if (attached == (device >= 0))
        return;
    if (!attached)
    {
        SDL_JoystickDetachVirtual(device);
        return;
    }
    if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX,
                                  0) < 0)
        SDLReportError(__FILE__, __LINE__, "SDL_JoystickAttachVirtual", SDL_GetError());
}

void SDLControllerShutdown()
{
    for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
    {
        if (!g_sdlControllers[slot])
            continue;
        GLogSystem.PrintF(nullptr, LOG_INFO, "Input unacquiring and releasing joystick\n");
        // CloseSlot also closes the slot's haptic device and resets its ids, so a later
        // SDLControllerInit begins with empty slots.
        CloseSlot(slot);
    }
    std::memset(g_sdlControllersState, 0, sizeof(g_sdlControllersState));
    g_sdlControllerEnabled = false;
}

void CreateOrUpdateHapticEffect(int slot, SDL_HapticEffect& effect)
{
    SDL_Haptic* haptic = g_sdlHaptics[slot];
    if (!haptic)
        return;
    // The first rumble uploads the effect and starts it; later ones only change the strengths of
    // the effect already running. A failed upload leaves the id negative, so the next call tries
    // again.
    if (g_sdlHapticEffectIDs[slot] < 0)
    {
        g_sdlHapticEffectIDs[slot] = SDL_HapticNewEffect(haptic, &effect);
        if (g_sdlHapticEffectIDs[slot] >= 0)
            SDL_HapticRunEffect(haptic, g_sdlHapticEffectIDs[slot], 1);
        return;
    }
    SDL_HapticUpdateEffect(haptic, g_sdlHapticEffectIDs[slot], &effect);
}

void SDLHapticSetRumble(uint16_t large, uint16_t small, int index)
{
    SDL_HapticEffect effect;
    std::memset(&effect, 0, sizeof(effect));
    if (g_sdlHapticSupport & SDL_HAPTIC_LEFTRIGHT)
    {
        effect.type = SDL_HAPTIC_LEFTRIGHT;
        // The effect has no end of its own: it goes on until a later call sets the strengths to
        // zero.
        effect.leftright.length = SDL_HAPTIC_INFINITY;
        effect.leftright.large_magnitude = large;
        effect.leftright.small_magnitude = small;
    }
    else if (g_sdlHapticSupport & SDL_HAPTIC_SINE)
    {
        effect.type = SDL_HAPTIC_SINE;
        effect.periodic.length = SDL_HAPTIC_INFINITY;
        effect.periodic.period = 100;
        // A sine effect has a single strength, so the two motors are combined. Dividing by 4 keeps
        // the result in signed 16 bits: 65535 + 65535 gives 32767.
        effect.periodic.magnitude = static_cast<int16_t>((static_cast<int>(large) + small) / 4);
    }
    if (index == -1)
    {
        for (int slot = 0; slot < SDLControllerSlotCount; ++slot)
            CreateOrUpdateHapticEffect(slot, effect);
    }
    else if (index >= 0 && index < SDLControllerSlotCount)
        CreateOrUpdateHapticEffect(index, effect);
}

void CGamepadSDL2::Init() { SDLControllerInit(); }

void CGamepadSDL2::ReadState(SGamepadState* state, bool)
{
    // Applies the queued events and polls the axes first, so the values read below belong to this
    // frame.
    SDLControllerUpdate();
    *state = SGamepadState();
    m_connected = SDLControllerIsConnected(-1);
    if (!m_connected)
        return;
    float axes[SDL_CONTROLLER_AXIS_MAX];
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        axes[axis] = ScaleAxis(SDLControllerGetAxis(static_cast<SDL_GameControllerAxis>(axis), -1));
    // SDL orders the axes as left x, left y, right x, right y, left trigger, right trigger. Each
    // stick's pair goes in together because the dead zone is round.
    ApplyStickDeadZone(axes[0], axes[1]);
    ApplyStickDeadZone(axes[2], axes[3]);
    state->connected = true;
    state->leftX = axes[0];
    // SDL counts down as positive. The sign is turned so that up is positive, which menu
    // navigation relies on when it picks ArrowUp.
    state->leftY = -axes[1];
    state->rightX = axes[2];
    state->rightY = -axes[3];
    state->leftTrigger = ApplyTriggerDeadZone(axes[4]);
    state->rightTrigger = ApplyTriggerDeadZone(axes[5]);
    // A trigger past its dead zone also sets a button bit, so code that looks for presses and
    // releases can treat it like any other button.
    if (state->leftTrigger > 0.0001f)
        state->buttons |= eGamepadLeftTrigger;
    if (state->rightTrigger > 0.0001f)
        state->buttons |= eGamepadRightTrigger;
    for (const SButtonPair& pair : GButtonMap)
        if (SDLControllerGetButton(static_cast<SDL_GameControllerButton>(pair.sdlButton), -1))
            state->buttons |= pair.mask;
}

void CGamepadSDL2::SetVibration(const Vec2& strengths)
{
    if (!m_connected)
        return;
    // A strength of 1 gives 32767, half the motor range, and 2 gives 65534. Larger values stop at
    // 65535 and negative ones become 0 instead of wrapping round.
    const auto toMotor = [](float s) { return static_cast<uint16_t>(std::clamp(s * 32767.0f, 0.0f, 65535.0f)); };
    SDLHapticSetRumble(toMotor(strengths.x), toMotor(strengths.y), 0);
}

#pragma once
// The game-controller layer over SDL2: four controller slots opened when SDL
// reports a joystick device added and closed when it is removed, button
// events handed over by the SDL event handler and applied once per frame,
// axes polled every frame, and rumble on the slots' haptic devices.
// CGamepadSDL2 folds the four slots into one SGamepadState per frame (sticks
// with a radial dead zone, triggers with their own) and sends vibration to
// slot 0.
//
// Failure: nothing reports errors to the caller; a fifth device, a controller
// that does not open, a missing mapping and missing haptics are logged and the
// game goes on without them.
//
// Threads: main thread only.

#include "core/math/Vector.h"

#include <SDL.h>

#include <cstdint>

// The pad's button mask.
enum EGamepadButton : uint32_t
{
    eGamepadStart = 0x1,
    eGamepadBack = 0x2,
    eGamepadA = 0x4,
    eGamepadB = 0x8,
    eGamepadX = 0x10,
    eGamepadY = 0x20,
    eGamepadDpadUp = 0x40,
    eGamepadDpadDown = 0x80,
    eGamepadDpadLeft = 0x100,
    eGamepadDpadRight = 0x200,
    eGamepadLeftStick = 0x400,
    eGamepadRightStick = 0x800,
    eGamepadLeftShoulder = 0x1000,
    eGamepadRightShoulder = 0x2000,
    eGamepadLeftTrigger = 0x4000,
    eGamepadRightTrigger = 0x8000,
};

// One reading of the pad: sticks -1..1 with y positive up, triggers 0..1.
struct SGamepadState
{
    uint32_t buttons = 0;
    float leftX = 0.0f;
    float leftY = 0.0f;
    float rightX = 0.0f;
    float rightY = 0.0f;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
    bool connected = false;
};

constexpr int SDLControllerSlotCount = 4;

struct SSDLControllerState
{
    uint8_t buttons[16];
    int16_t axes[6];
};

extern SDL_GameController* g_sdlControllers[SDLControllerSlotCount];
extern int g_sdlJoystickIDs[SDLControllerSlotCount];
extern SDL_Haptic* g_sdlHaptics[SDLControllerSlotCount];
extern int g_sdlHapticEffectIDs[SDLControllerSlotCount];
extern SSDLControllerState g_sdlControllersState[SDLControllerSlotCount];
extern int g_sdlHapticSupport;
extern bool g_sdlControllerEnabled;

void SDLOnControllerEvent(const SDL_Event& event);
void SDLControllerUpdate();
// Index -1: any slot; 0..3: that slot; otherwise false.
bool SDLControllerIsConnected(int index);
void OnControllerPlugIn(int deviceIndex);
bool EnumController(int deviceIndex);
void OnControllerUnPlug(int instanceId);
void OnControllerButtonEvent(const SDL_ControllerButtonEvent& event);
uint8_t SDLControllerGetButton(SDL_GameControllerButton button, int index);
int16_t SDLControllerGetAxis(SDL_GameControllerAxis axis, int index);
void SDLControllerInit();
void SDLControllerShutdown();
// Attaches or detaches one of SDL's virtual game controllers, so that a run
// without a pad (a headless one) can show what a player with a pad sees. SDL
// announces it through the usual device events.
void SDLSetVirtualController(bool attached);
void CreateOrUpdateHapticEffect(int slot, SDL_HapticEffect& effect);
void SDLHapticSetRumble(uint16_t large, uint16_t small, int index);
void SDLReportError(const char* file, unsigned line, const char* context, const char* message);

class CGamepadSDL2
{
public:
    void Init();
    // One reading of all slots; the flag has no effect.
    void ReadState(SGamepadState* state, bool);
    // Strengths of the large and small motor, 0..1; only while connected.
    void SetVibration(const Vec2& strengths);

    bool m_connected = false;
};

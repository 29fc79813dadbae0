#pragma once
// GGamepadInput turns the game controller into what the keyboard and mouse
// produce: synthesised key events for menus (source -1), the gameplay console
// commands in game, an analog move vector and look change that the input
// client adds to its own, aim assistance, vibration, and the gamepad side of
// the client's abstract buttons. Updated once per frame from CClient::Frame.
//
// Every gameplay command the pad starts is remembered until its release runs;
// all of them are released when the pad leaves game mode (a menu, the start
// prompt, a load, a video, blocked input) or disconnects, so none stays held.
//
// Failure: nothing reports errors; with no controller Update only publishes
// the connected flag.
//
// Threads: main thread only.

#include "core/base/Map.h"
#include "core/base/Set.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/console/Commands.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadSDL2.h"
#include "engine/reflection/Curves.h"

class CVar;

enum EVibrationFactor
{
    eVibrationCameraShake = 0,
    eVibrationScript = 1,
    eVibrationFactorCount = 2
};

// The markup of pad icon n for the text renderer.
UniString CreatePadKey(int n);

class CGamepadInput : public CGamepadSDL2
{
public:
    struct CState
    {
        int m_key = 0;
        bool m_menu = false;
        bool m_held = false;
    };
    struct SVibration
    {
        Vec2 m_strengths{0.0f, 0.0f};
        float m_rate = 0.0f;
        float m_level = 0.0f;
    };

    void Init();
    void Update(bool flag);
    void Shutdown() {}
    static void OnPadLookCurveChanged(String name, CVar* variable);
    bool ButtonState(EButtons button) const;
    // which: 0 this reading, 1 the last one.
    bool IsKeyDown(uint32_t mask, int which) const;
    void SetVibrationFactor(EVibrationFactor factor, const Vec2& strengths, float duration);
    void SetVibration(const Vec2& strengths);
    void Reset();
    // Releases every key and command the pad holds.
    void Disconnected();
    bool AllowAutoAim();
    static void CalculateLookDeltaByCurve(float& v, float a, float b, float c, CCurve2D* curve);
    void ExecuteCommand(const String& line, CCommands::ECommandCall mode);
    // A tap: the character, else a press and a release of the key.
    static void ClientKeyEvent(int key);
    static void MenuKey(int key) { ClientKeyEvent(key); }
    void CheckMenuKey(EGamepadButton button, int key, bool single, bool menu);
    void GetKeysNames(TMap<UniString, UniString>& map) const;

    SGamepadState m_state;
    SGamepadState m_prevState;
    float m_navTimeX = 0.0f;
    float m_navTimeY = 0.0f;
    float m_navTimePage = 0.0f;
    bool m_upgradesTriggers[2] = {};
    bool m_anyButtonDown = false;
    bool m_useChosen = false;
    Vec2 m_circleStick{0.0f, 0.0f};
    SVibration m_vibration[eVibrationFactorCount];
    CCurve2D m_lookCurve;
    TMap<uint32_t, CState> m_menuKeys;
    Vec3 m_padMove{0.0f, 0.0f, 0.0f};
    Vec2 m_padLook{0.0f, 0.0f}; // yaw, pitch
    float m_fireValue = 0.0f;
    float m_secondTriggerDown = 0.0f;
    float m_zoomTimer = -1.0f;
    bool m_triggerZoom = false;
    bool m_stickZoom = false;
    float m_lastAimTime = 0.0f;
    // "+" commands the pad started whose release has not run yet.
    TSet<String> m_startedCommands;

private:
    struct SRoles;
    bool Pressed(uint32_t mask) const;
    bool Released(uint32_t mask) const;
    void Release(const String& line, CCommands::ECommandCall mode);
    // The release of a command the pad started; nothing (false) when it has none.
    bool ReleaseStarted(const String& line, CCommands::ECommandCall mode);
    // Releases every gameplay command the pad started and ends its zoom.
    void ReleaseGameplay();
    // Start-up is done and no load, video or block takes the pad's input.
    bool ReadsInput() const;
    void ReleaseMenuKeys(bool onlyOtherMode, bool menu);
    void MenuMode();
    void GameMode();
    void MenuNavigation(float now);
    void GameLook(const SRoles& roles, float dt);
    void GameMove(const Vec2& stick);
    void GameTriggers(const SRoles& roles, float fire, float second);
    void GameButtons(const SRoles& roles, bool circleShown);
    void AimAssist(float dt);
    void UpdateVibration();
};

extern CGamepadInput GGamepadInput;

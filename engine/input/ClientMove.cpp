// The input client's look and movement requests, its abstract buttons and
// the movement agent it controls.
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/UserScript.h"
#include "engine/menus/state/GameMenuManagerState.h"
#include "engine/shell/System.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/world/World.h"
#include "engine/input/InputVars.h"

#include <numbers>

namespace
{
constexpr float DegreesToRadians = std::numbers::pi_v<float> / 180.0f;
constexpr float KeyTurnRate = 90.0f * DegreesToRadians; // per second

// Pause bits other than the one of value 2 stop gameplay input.
bool GameplayPaused() { return (GSystem.GetPauseWord() & ~2u) != 0; }

// What the player's behaviour reads of a client; installed with this file.
class CPlayerClientInputOfClient final : public IPlayerClientInput
{
public:
    CPlayerClientInputOfClient() { GPlayerClientInput.Install(*this); }
    ~CPlayerClientInputOfClient() { GPlayerClientInput.Uninstall(*this); }
    bool JumpHeld(const CClient& client) const override { return client.ButtonState(eButtonJump); }
    bool CrouchHeld(const CClient& client) const override { return client.ButtonState(eButtonCrouch); }
    Vec3 LookDelta(const CClient& client) const override { return client.m_lookDelta; }
    Vec3 Move(const CClient& client) const override { return client.m_move; }
};
CPlayerClientInputOfClient GPlayerClientInputOfClient;
} // namespace

bool CClient::ButtonState(EButtons button) const { return m_buttons[button] || GGamepadInput.ButtonState(button); }

bool CClient::ComboButton(EButtons button, bool down)
{
    return UserScript::CallBool(down ? "ButtonDown" : "ButtonUp", static_cast<int>(button));
}

void CClient::ResetMouse()
{
    m_mouseDelta = Vec2(0.0f, 0.0f);
    m_lookDelta = Vec3(0.0f, 0.0f, 0.0f);
}

void CClient::ResetState()
{
    for (bool& flag : m_buttons)
        flag = false;
    m_move = Vec3(0.0f, 0.0f, 0.0f);
    if (CMoveAgent* agent = GetCharacter())
        if (CMovementBehavior* behavior = agent->GetBehavior())
            behavior->ResetControls();
}

void CClient::BlockPlayer(bool block)
{
    if (CMoveAgent* agent = GetCharacter())
        if (CMovementBehavior* behavior = agent->GetBehavior())
            behavior->Pin(block, 1);
    m_playerBlocked = block;
}

CMoveAgent* CClient::GetCharacter() const
{
    if (m_agentId == -1)
        return nullptr;
    return GWorld->GetAgent(m_agentId);
}

void CClient::ControlCharacter(CMoveAgent* agent)
{
    if (CMoveAgent* previous = GetCharacter())
    {
        if (CMovementBehavior* behavior = previous->GetBehavior())
            behavior->ResetControls();
        if (CEntity* entity = previous->GetEntity())
            entity->SetVisible(true);
    }
    if (!agent)
    {
        m_agentId = -1;
        return;
    }
    m_move = Vec3(0.0f, 0.0f, 0.0f);
    m_agentId = agent->m_id;
    if (CMovementBehavior* behavior = agent->GetBehavior())
        behavior->PlayerControl(this);
}

void CClient::MouseMove()
{
    if (m_lookSuppressFrames > 0)
    {
        ResetMouse();
        return;
    }
    const float sensitivity = VMouseSensitivity.GetFloat();
    const float k = (sensitivity == 0.0f ? 0.01f : 0.1f * sensitivity) * DegreesToRadians * m_mouseMultiplier;
    // The keys turn on the game's clock, as the player's behaviour moves: a
    // slow frame's game time is cut short, and so is its turn.
    const float r = KeyTurnRate * GSystem.GetGameDelta();
    const auto held = [this](EButtons button) { return ButtonState(button) ? 1.0f : 0.0f; };

    const float yaw =
        -k * m_mouseDelta.x - r * held(eButtonRotateRight) + r * held(eButtonRotateLeft) + GGamepadInput.m_padLook.x;
    const float pitch =
        r * held(eButtonLookUp) - k * m_mouseDelta.y - r * held(eButtonLookDown) + GGamepadInput.m_padLook.y;
    // Summed, a turn to the left and a look up are positive; the player's
    // behaviour takes the delta away from its yaw (left positive) and pitch
    // (up positive), so the delta is the opposite turn.
    if (!GameplayPaused() || UserScript::CallBool("IsCameraFree"))
        m_lookDelta = Vec3(-pitch, -yaw, 0.0f);
    m_mouseDelta = Vec2(0.0f, 0.0f);
}

void CClient::KeyMove()
{
    m_move = Vec3(0.0f, 0.0f, 0.0f);
    if (GameMenuState().GetLoadingState() != 0 || !UserScript::CallBool("AllowMove"))
        return;
    if (GGamepadInput.m_padMove.LengthSq() > 0.0f)
        m_move += GGamepadInput.m_padMove;
    else
    {
        const auto held = [this](EButtons button) { return ButtonState(button) ? 1.0f : 0.0f; };
        m_move = Vec3(held(eButtonMoveRight) - held(eButtonMoveLeft), held(eButtonMoveUp) - held(eButtonMoveDown),
                      held(eButtonMoveBack) - held(eButtonMoveForward));
    }
    const float length = m_move.Length();
    if (length > 1.0f)
        m_move = m_move / length;
}

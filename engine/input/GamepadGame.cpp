// The gamepad in game: roles of the physical inputs, look with its response
// curve and aim assistance, the move stick, triggers, buttons and vibration.
#include "engine/console/Globals.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputVars.h"
#include "engine/input/UserScript.h"
#include "engine/shell/System.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Which physical input plays which role, from the layout settings.
struct CGamepadInput::SRoles
{
    // When set, the shoulders fire, and the triggers take over sprint and the weapon circle.
    bool swap = false;
    float fire = 0.0f;   // fire trigger value
    float second = 0.0f; // second trigger value
    uint32_t actionShoulder = eGamepadRightShoulder;
    uint32_t circleShoulder = eGamepadLeftShoulder;
    uint32_t crouchClick = eGamepadLeftStick;
    uint32_t zoomClick = eGamepadRightStick;
    Vec2 look{0.0f, 0.0f};
    Vec2 move{0.0f, 0.0f};

    // Resolves the layout from the current settings on construction, so a changed setting applies
    // the next time roles are built.
    explicit SRoles(const SGamepadState& state)
    {
        swap = VPadSwapTriggersAndButtons.GetInt() != 0;
        const bool buttons = VPadLayoutButtons.GetInt() != 0;
        const bool triggers = VPadLayoutTriggers.GetInt() != 0;
        const bool sticks = VPadLayoutSticks.GetInt() != 0;
        // The layout settings follow the action, not the hardware: with swap on, the buttons
        // setting picks the fire trigger's side. With swap and buttons both set, a left trigger at
        // 0.8 gives fire = 0.8.
        const bool fireLeft = swap ? buttons : triggers;
        fire = fireLeft ? state.leftTrigger : state.rightTrigger;
        second = fireLeft ? state.rightTrigger : state.leftTrigger;
        // The mirror case of the line above: with swap on, the triggers setting decides which
        // shoulder does what.
        if (swap ? triggers : buttons)
            std::swap(actionShoulder, circleShoulder);
        look = Vec2(state.rightX, state.rightY);
        move = Vec2(state.leftX, state.leftY);
        if (sticks)
        {
            std::swap(look, move);
            // The clicks move with the sticks, so crouch stays on the move stick and zoom on the
            // look stick.
            std::swap(crouchClick, zoomClick);
        }
    }
};

namespace
{
// Zero stays zero, so a target exactly centred on an axis gets no correction there.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// Tells the script about one stick direction crossing the combo threshold.
void ComboEdge(float previous, float value, float t, EButtons positive, EButtons negative)
{
    // Reports crossings, not levels. With t = 0.5, going from 0.3 to 0.6 sends one press and
    // staying at 0.6 sends nothing. A flick from 0.6 to -0.6 releases the positive button here and
    // presses the negative one below.
    if (value >= t && previous < t)
        GClient.ComboButton(positive, true);
    else if (value < t && previous >= t)
        GClient.ComboButton(positive, false);
    if (value <= -t && previous > -t)
        GClient.ComboButton(negative, true);
    else if (value > -t && previous <= -t)
        GClient.ComboButton(negative, false);
}
} // namespace

// Mixes the current pad state with values that GameMove and GameTriggers stored, so directions and
// trigger actions reflect the last processed game frame.
bool CGamepadInput::ButtonState(EButtons button) const
{
    const SRoles roles(m_state);
    const float t = VPadComboThreshold.GetFloat();
    const bool fired = m_fireValue >= VPadFireThreshold.GetFloat();
    switch (button)
    {
        case eButtonMoveLeft: return m_padMove.x <= -t;
        case eButtonMoveRight: return m_padMove.x >= t;
        // m_padMove.z holds the stick's y negated, so negating it again makes forward positive.
        case eButtonMoveForward: return -m_padMove.z >= t;
        case eButtonMoveBack: return -m_padMove.z <= -t;
        case eButtonAttack: return roles.swap ? (m_state.buttons & roles.actionShoulder) != 0 : fired;
        case eButtonAttack2:
            return roles.swap ? (m_state.buttons & roles.circleShoulder) != 0 : m_secondTriggerDown != 0;
        case eButtonSprint: return roles.swap ? fired : (m_state.buttons & roles.actionShoulder) != 0;
        // For the remaining buttons CClient::ButtonState depends on its own flags, which the
        // commands set.
        default: return false;
    }
}

void CGamepadInput::GameLook(const SRoles& roles, float dt)
{
    CEntityCamera* camera = GWorld->GetCamera();
    // A multiplier below 1 slows the look in proportion, 0.5 halving the sensitivity; above 1, or
    // without a camera, it has no effect.
    const float f = std::min(1.0f, camera ? camera->m_fovMultiplier : 1.0f);
    // Left is positive here, the sign MouseMove expects when it adds m_padLook to the mouse and
    // key turn.
    float yaw = -roles.look.x;
    float pitch = roles.look.y * (VPadLookInvert.GetInt() ? -1.0f : 1.0f);
    CalculateLookDeltaByCurve(yaw, VPadLookSensitivityX.GetFloat() * f, VPadLookSpeedX.GetFloat(), dt, &m_lookCurve);
    CalculateLookDeltaByCurve(pitch, VPadLookSensitivityY.GetFloat() * f, VPadLookSpeedY.GetFloat(), dt, &m_lookCurve);
    m_padLook = Vec2(yaw, pitch);
}

void CGamepadInput::GameMove(const Vec2& stick)
{
    const float t = VPadComboThreshold.GetFloat();
    // Rebuilds last frame's stick from the stored move. The edges must be worked out before
    // m_padMove is overwritten below, or no crossing would be seen.
    const Vec2 previous(m_padMove.x, -m_padMove.z);
    ComboEdge(previous.x, stick.x, t, eButtonMoveRight, eButtonMoveLeft);
    ComboEdge(previous.y, stick.y, t, eButtonMoveForward, eButtonMoveBack);
    m_padMove = Vec3(stick.x, 0.0f, -stick.y);
    // Makes a look stick already off centre count as a change when the weapon circle next opens,
    // so its direction is sent at once.
    m_circleStick = Vec2(0.0f, 0.0f);
}

// Turns the trigger values into commands by comparing them with last frame's. A partly pulled fire
// trigger zooms after a delay, and a full pull fires. m_zoomTimer is -1 when idle, positive while
// counting down, and between -1 and 0 once the delay has run out.
void CGamepadInput::GameTriggers(const SRoles& roles, float fire, float second)
{
    const float threshold = VPadFireThreshold.GetFloat();
    const String& fireOn = roles.swap ? GCommandSprintOn : GCommandAttack1On;
    const String& fireOff = roles.swap ? GCommandSprintOff : GCommandAttack1Off;
    if (fire >= threshold)
    {
        if (m_fireValue < threshold)
            ExecuteCommand(fireOn, CCommands::eCommandCallExecute);
        // A full pull cancels a zoom that is still counting down. A timer that has already run out
        // is left alone, so an active zoom survives the shot.
        if (m_zoomTimer > 0.0f)
            m_zoomTimer = -1.0f;
    }
    else
    {
        if (m_fireValue >= threshold)
            ReleaseStarted(fireOff, CCommands::eCommandCallExecute);
        if (fire > 0.0f)
        {
            // Starts the delay once; later frames find the timer positive and count down instead.
            // With a delay of 0.2 and frames of 0.016, the zoom starts on the thirteenth step.
            if (m_zoomTimer == -1.0f)
                m_zoomTimer = VPadZoomDelay.GetFloat();
            else if (m_zoomTimer > 0.0f)
            {
                m_zoomTimer -= GSystem.GetGameDelta();
                if (m_zoomTimer < 0.0f)
                {
                    // The stick may already hold the zoom. The command is not repeated then, but
                    // the trigger is still recorded as a holder.
                    if (!m_triggerZoom && !m_stickZoom)
                        ExecuteCommand(GCommandZoomOn, CCommands::eCommandCallExecute);
                    m_triggerZoom = true;
                }
            }
        }
        else
        {
            // Ends the zoom only if the trigger's delay ran out and the stick is not holding it
            // too.
            if (m_zoomTimer > -1.0f && m_zoomTimer <= 0.0f && m_triggerZoom && !m_stickZoom)
                ReleaseStarted(GCommandZoomOff, CCommands::eCommandCallExecute);
            m_triggerZoom = false;
            m_zoomTimer = -1.0f;
        }
    }
    // Stored last, since the threshold tests above need the previous value.
    m_fireValue = fire;

    // No threshold here: the slightest pull counts as pressed.
    const bool secondDown = second > 0.0f;
    if (secondDown && m_secondTriggerDown == 0.0f)
        ExecuteCommand(roles.swap ? GCommandWeaponCircleOn : GCommandAttack2On, CCommands::eCommandCallExecute);
    else if (!secondDown && m_secondTriggerDown != 0.0f)
    {
        // The weapon circle closes through a release call, the mode its command is specially
        // registered for.
        if (roles.swap)
            ReleaseStarted(GCommandWeaponCircleOff, CCommands::eCommandCallRelease);
        else
            ReleaseStarted(GCommandAttack2Off, CCommands::eCommandCallExecute);
    }
    m_secondTriggerDown = secondDown ? 1.0f : 0.0f;
}

void CGamepadInput::GameButtons(const SRoles& roles, bool circleShown)
{
    constexpr auto execute = CCommands::eCommandCallExecute;
    constexpr auto release = CCommands::eCommandCallRelease;
    if (Pressed(roles.actionShoulder))
    {
        if (roles.swap)
            ExecuteCommand(GCommandAttack1On, execute);
        else
        {
            // Sprinting ends the zoom first.
            Release(GCommandZoomOff, execute);
            ExecuteCommand(GCommandSprintOn, execute);
        }
    }
    else if (Released(roles.actionShoulder))
        ReleaseStarted(roles.swap ? GCommandAttack1Off : GCommandSprintOff, execute);

    if (Pressed(roles.circleShoulder))
        ExecuteCommand(roles.swap ? GCommandAttack2On : GCommandWeaponCircleOn, execute);
    else if (Released(roles.circleShoulder))
    {
        if (roles.swap)
            ReleaseStarted(GCommandAttack2Off, execute);
        else
            ReleaseStarted(GCommandWeaponCircleOff, release);
    }
    // Closes a circle the script still shows although its input is up, whichever control opens it
    // in this layout. This repeats each frame until the script stops reporting it.
    const bool circleInput = roles.swap ? roles.second > 0.0f : (m_state.buttons & roles.circleShoulder) != 0;
    if (circleShown && !circleInput)
        Release(GCommandWeaponCircleOff, release);

    if (Pressed(eGamepadA))
        ExecuteCommand(GCommandJumpOn, execute);
    else if (Released(eGamepadA))
        ReleaseStarted(GCommandJumpOff, execute);

    const bool canUse = UserScript::CallBool("CanUse");
    if (Pressed(eGamepadX))
    {
        // Remembers the choice made at the press. CanUse may change while the button is down, and
        // the release must end the action that was started.
        m_useChosen = canUse;
        ExecuteCommand(canUse ? GCommandUseOn : GCommandWeaponReloadOn, execute);
    }
    else if (Released(eGamepadX))
        ReleaseStarted(m_useChosen ? GCommandUseOff : GCommandWeaponReloadOff, execute);

    if (Pressed(eGamepadY))
        ExecuteCommand(GCommandWeaponLast, execute);
    if (Pressed(eGamepadB))
        ExecuteCommand(GCommandFastAttack, execute);
    if (Pressed(roles.crouchClick))
        ExecuteCommand(GCommandCrouchOn, execute);
    else if (Released(roles.crouchClick))
        ReleaseStarted(GCommandCrouchOff, execute);

    // With swap on, the click holds the zoom for as long as it is down; otherwise it toggles the
    // zoom.
    if (roles.swap)
    {
        if (Pressed(roles.zoomClick))
        {
            if (!m_stickZoom && !m_triggerZoom)
                ExecuteCommand(GCommandZoomOn, execute);
            // Discards the trigger's countdown; a partly pulled fire trigger begins a new one on
            // the next frame.
            m_zoomTimer = -1.0f;
            m_stickZoom = true;
        }
        else if (Released(roles.zoomClick))
        {
            // The zoom stays on while the trigger still holds it.
            if (m_stickZoom && !m_triggerZoom)
                ReleaseStarted(GCommandZoomOff, execute);
            m_zoomTimer = -1.0f;
            m_stickZoom = false;
        }
    }
    else if (Pressed(roles.zoomClick) && !m_triggerZoom)
    {
        m_zoomTimer = -1.0f;
        ExecuteCommand(GCommandZoomToggle, execute);
    }
}

// One game frame of the pad. Look, aim assistance and move run only without the weapon circle;
// triggers, buttons and vibration run in both cases.
void CGamepadInput::GameMode()
{
    m_upgradesTriggers[0] = m_upgradesTriggers[1] = false;
    const SRoles roles(m_state);
    const float dt = GSystem.GetEngineDelta();
    constexpr auto execute = CCommands::eCommandCallExecute;

    // Asked once, so the whole frame follows one answer even if a trigger or button below opens or
    // closes the circle.
    const bool circleShown = UserScript::CallBool("HasWeaponCircle");
    if (circleShown)
    {
        // The zeroed move is also what GameMove takes as the previous stick, so a stick still held
        // when the circle closes counts as a new press.
        m_padMove = Vec3(0.0f, 0.0f, 0.0f);
        m_padLook = Vec2(0.0f, 0.0f);
        // The script hears about the stick only when it moved, so a resting stick does not
        // override a direction chosen on the d-pad.
        if (roles.look.x != m_circleStick.x || roles.look.y != m_circleStick.y)
        {
            m_circleStick = roles.look;
            UserScript::Call("SetWeaponCircle", roles.look.x, roles.look.y);
        }
    }
    else
    {
        // GameLook writes m_padLook afresh and AimAssist then adjusts it, so the two cannot trade
        // places.
        GameLook(roles, dt);
        AimAssist(dt);
        GameMove(roles.move);
    }
    GameTriggers(roles, roles.fire, roles.second);
    GameButtons(roles, circleShown);

    if (circleShown)
    {
        if (Pressed(eGamepadLeftStick | eGamepadRightStick))
            UserScript::Call("SetWeaponCircleItem", 0);
        const uint32_t dpadNow =
            m_state.buttons & (eGamepadDpadUp | eGamepadDpadDown | eGamepadDpadLeft | eGamepadDpadRight);
        const uint32_t dpadBefore =
            m_prevState.buttons & (eGamepadDpadUp | eGamepadDpadDown | eGamepadDpadLeft | eGamepadDpadRight);
        // Fires when the d-pad goes from idle to pressed or back, not when the thumb slides to
        // another direction. Letting go sends 0, 0.
        if ((dpadNow != 0) != (dpadBefore != 0))
        {
            // Right wins over left, and up over down; up and right together give 1, 1.
            const int x = (dpadNow & eGamepadDpadRight) ? 1 : ((dpadNow & eGamepadDpadLeft) ? -1 : 0);
            const int y = (dpadNow & eGamepadDpadUp) ? 1 : ((dpadNow & eGamepadDpadDown) ? -1 : 0);
            UserScript::Call("SetWeaponCircle", static_cast<float>(x), static_cast<float>(y));
        }
    }
    else
    {
        if (Pressed(eGamepadStart))
        {
            // The zoom and its holders are cleared before the menu opens, so none of that state
            // carries over into it.
            Release(GCommandZoomOff, execute);
            m_zoomTimer = -1.0f;
            m_triggerZoom = m_stickZoom = false;
            ExecuteCommand(GCommandMenu, execute);
        }
        if (Pressed(eGamepadDpadRight))
            ExecuteCommand(GCommandFlashlightToggle, execute);
        if (Pressed(eGamepadDpadLeft))
            ExecuteCommand(GCommandSelectWeapon + " 1", execute);
        if (Pressed(eGamepadDpadUp))
            ExecuteCommand(GCommandIngameStatus, execute);
        if (Pressed(eGamepadDpadDown) || Pressed(eGamepadBack))
            ExecuteCommand(GCommandMenuUpgrades, execute);
    }
    UpdateVibration();
}

// Sums the active slots into one strength per motor and fades them on the game's clock.
void CGamepadInput::UpdateVibration()
{
    Vec2 sum(0.0f, 0.0f);
    for (SVibration& slot : m_vibration)
    {
        if (!GInput.m_padActive)
        {
            // Clearing the slots leaves the sum at zero, so a connected pad that is no longer
            // active has its motors stopped below.
            slot = SVibration();
            continue;
        }
        if (slot.m_level <= 0.0f)
            continue;
        const float t = slot.m_level;
        // A smooth curve from 0 to 1: level 0.5 gives 0.5, and 0.25 gives about 0.16, so the fade
        // ends softly. It rises only up to level 1; at 1.5 it is back at 0.
        sum += slot.m_strengths * (3.0f * t * t - 2.0f * t * t * t);
        // The rate is in levels per second: from level 1, a rate of 2 lasts half a second.
        slot.m_level -= GSystem.GetGameDelta() * slot.m_rate;
    }
    if (m_connected)
        SetVibration(sum);
}

// Bends the look that GameLook has just stored. Zooming pulls towards the target, looking towards
// it adds a limited pull, having just left an enemy keeps a fading pull, and otherwise the look is
// slowed.
void CGamepadInput::AimAssist(float dt)
{
    const float now = GSystem.GetGameTime();
    const float s = dt * VPadAutoAimSpeed.GetFloat();
    const float sensX = VPadLookSensitivityX.GetFloat();
    const float sensY = VPadLookSensitivityY.GetFloat();
    const float stickiness = VPadAutoAimStickness.GetFloat();

    const bool zooming = UserScript::CallBool("IsZoomingIn");
    const bool onEnemy = UserScript::CallBool("IsAimingAtEnemy");
    if (onEnemy)
        m_lastAimTime = now;
    // Lasts for the stickiness time after the aim left an enemy: with 0.5, leaving at 10.0 keeps
    // it until 10.5.
    const bool sticky = !onEnemy && now < m_lastAimTime + stickiness;
    if (!zooming && !sticky)
    {
        if (onEnemy)
            m_padLook *= 0.5f;
        // Without zoom, an aim on the enemy is just slowed. Off the enemy, a resting stick gets no
        // help, so the view does not drift by itself.
        if (onEnemy || m_padLook.LengthSq() == 0.0f)
            return;
    }
    const CScriptObject target = UserScript::Call("GetAutoAimCurrent");
    CEntityCamera* camera = GWorld->GetCamera();
    if (target.IsNull() || !camera)
    {
        if (onEnemy)
            m_padLook *= 0.5f;
        return;
    }
    // The target in view space, where straight ahead is negative z. Dropping y gives the yaw part
    // and dropping x the pitch part.
    const Vec3 p = camera->m_view.TransformPoint(target.GetSubElement("Position").GetVector());
    Vec3 vertical(0.0f, p.y, p.z);
    Vec3 horizontal(p.x, 0.0f, p.z);
    // Guards against dividing by zero when the target lies on the axis that was dropped.
    if (vertical.Length() > 0.0000001f)
        vertical = vertical / vertical.Length();
    if (horizontal.Length() > 0.0000001f)
        horizontal = horizontal / horizontal.Length();
    constexpr float pi = std::numbers::pi_v<float>;
    // Angle left to turn, in the look's signs. A target at x = 1, z = -1 normalises to z = -0.707,
    // whose arc cosine is 135 degrees; that leaves 45, made negative because right is negative.
    // The clamp keeps rounding from pushing acos out of its range.
    float ax = (pi - std::acos(std::clamp(horizontal.z, -1.0f, 1.0f))) * -Sign(p.x);
    float ay = (pi - std::acos(std::clamp(vertical.z, -1.0f, 1.0f))) * Sign(p.y);

    if (zooming)
    {
        // Added even when the stick rests. The cap at 1 limits the pull to the remaining angle, so
        // it cannot overshoot the target.
        m_padLook += Vec2(ax * std::min(1.0f, 8.0f * s * sensX), ay * std::min(1.0f, 8.0f * s * sensY));
        return;
    }
    // A positive dot product means the player is already turning towards the target.
    if (ax * m_padLook.x + ay * m_padLook.y > 0.0f)
    {
        const float before = m_padLook.Length();
        ax *= std::min(1.0f, s * sensX);
        ay *= std::min(1.0f, s * sensY);
        if (onEnemy)
            m_padLook *= 0.5f;
        m_padLook += Vec2(ax, ay);
        // The pull may speed the look up by a third at most: from 0.03, a sum of 0.05 is cut to
        // about 0.04 with its direction kept.
        const float limit = 1.33f * before;
        const float length = m_padLook.Length();
        if (length > limit && length > 0.0f)
            m_padLook *= limit / length;
        return;
    }
    if (sticky)
    {
        const float distance = target.GetSubElement("Distance").GetFloat();
        // The pull weakens with distance and grows with the angle still to turn. At a distance of
        // 10 with a limit of 40, the first factor is 0.75.
        const float k = std::min(1.0f, (1.0f - distance / VPadAutoAimDistance.GetFloat()) *
                                           (Vec2(ax, ay).Length() / VPadAutoAimRadius.GetFloat()) * s * sensX) *
                        s;
        // Gives the player's own look back over the sticky time: half of it right after leaving
        // the enemy, all of it at the end.
        const float q = 0.5f * (now - m_lastAimTime) / stickiness + 0.5f;
        m_padLook = m_padLook * q + Vec2(ax * std::min(1.0f, k * sensX), ay * std::min(1.0f, k * sensY));
        return;
    }
    // Reached off the enemy, with the stick moving but not towards the target.
    m_padLook *= 0.5f;
}

// The gameplay commands: held actions ("+attack" / "-attack") become the
// client's abstract buttons and calls on the player's script object. A press
// is dropped while the game is paused, mouse look is suppressed or the player
// is blocked; a release always goes through, so nothing stays held.
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/InputVars.h"
#include "engine/input/UserScript.h"
#include "engine/shell/System.h"
#include "engine/world/World.h"

#include <cstdlib>

namespace
{
// What a command does after its button step (when it has one).
enum class EScript
{
    None,
    Fire,
    FireStop,
    PowerOn,
    PowerOff
};

// One row ties a command name to the abstract button it moves and to the script call that follows.
// RunButtonCommand executes a matching row; RegisterGameplayCommands walks the same table, so
// adding a row both registers and implements a command.
struct SButtonCommand
{
    // Holds the address of the global string, not its text. The table can therefore be built
    // before the globals of another source file are constructed; the text is read at registration
    // and on a call.
    const String* name;
    EButtons button;
    bool down;
    EScript script;
    // Passed to the script for Fire and FireStop alone; the other kinds ignore it.
    int scriptArg;
};

// Jump, crouch and sprint have just their release rows here. Their presses need extra checks or
// side effects, so RunSpecialCommand handles them.
const SButtonCommand ButtonCommands[] = {
    {&GCommandMoveForwardOn, eButtonMoveForward, true, EScript::None, 0},
    {&GCommandMoveForwardOff, eButtonMoveForward, false, EScript::None, 0},
    {&GCommandMoveBackOn, eButtonMoveBack, true, EScript::None, 0},
    {&GCommandMoveBackOff, eButtonMoveBack, false, EScript::None, 0},
    {&GCommandMoveLeftOn, eButtonMoveLeft, true, EScript::None, 0},
    {&GCommandMoveLeftOff, eButtonMoveLeft, false, EScript::None, 0},
    {&GCommandMoveRightOn, eButtonMoveRight, true, EScript::None, 0},
    {&GCommandMoveRightOff, eButtonMoveRight, false, EScript::None, 0},
    {&GCommandMoveUpOn, eButtonMoveUp, true, EScript::None, 0},
    {&GCommandMoveUpOff, eButtonMoveUp, false, EScript::None, 0},
    {&GCommandMoveDownOn, eButtonMoveDown, true, EScript::None, 0},
    {&GCommandMoveDownOff, eButtonMoveDown, false, EScript::None, 0},
    {&GCommandRotateLeftOn, eButtonRotateLeft, true, EScript::None, 0},
    {&GCommandRotateLeftOff, eButtonRotateLeft, false, EScript::None, 0},
    {&GCommandRotateRightOn, eButtonRotateRight, true, EScript::None, 0},
    {&GCommandRotateRightOff, eButtonRotateRight, false, EScript::None, 0},
    {&GCommandLookUpOn, eButtonLookUp, true, EScript::None, 0},
    {&GCommandLookUpOff, eButtonLookUp, false, EScript::None, 0},
    {&GCommandLookDownOn, eButtonLookDown, true, EScript::None, 0},
    {&GCommandLookDownOff, eButtonLookDown, false, EScript::None, 0},
    {&GCommandJumpOff, eButtonJump, false, EScript::None, 0},
    {&GCommandCrouchOff, eButtonCrouch, false, EScript::None, 0},
    {&GCommandSprintOff, eButtonSprint, false, EScript::None, 0},
    {&GCommandAttack1On, eButtonAttack, true, EScript::Fire, 1},
    {&GCommandAttack1Off, eButtonAttack, false, EScript::FireStop, 1},
    {&GCommandAttack2On, eButtonAttack2, true, EScript::Fire, 2},
    {&GCommandAttack2Off, eButtonAttack2, false, EScript::FireStop, 2},
    {&GCommandAttack3On, eButtonAttack3, true, EScript::PowerOn, 0},
    {&GCommandAttack3Off, eButtonAttack3, false, EScript::PowerOff, 0},
};

// Commands that only call the script: method and its arguments.
struct SScriptCommand
{
    const String* name;
    const char* method;
    int argCount; // 0, 1 (arg0) or 2 (arg0, arg1)
    // With boolArg set, 1 is sent as true and 0 as false; otherwise the integer goes out as it
    // stands.
    int arg0;
    int arg1;
    // Read just when argCount is 1, because CallScript tests for 0 and 2 first.
    bool boolArg; // arg0 is passed as a bool
};

// Opposite commands can share a method and differ in the argument: next and previous weapon both
// call PCWeaponNext, with 1 and -1.
const SScriptCommand ScriptCommands[] = {
    {&GCommandWeaponReloadOn, "PCReloadWeapon", 1, 1, 0, true},
    {&GCommandWeaponReloadOff, "PCReloadWeapon", 1, 0, 0, true},
    {&GCommandZoomOn, "PCZoom", 1, 1, 0, true},
    {&GCommandZoomOff, "PCZoom", 1, 0, 0, true},
    {&GCommandZoomToggle, "PCZoomToggle", 0, 0, 0, false},
    {&GCommandUseOn, "PCUse", 1, 1, 0, true},
    {&GCommandUseOff, "PCUse", 1, 0, 0, true},
    {&GCommandFlashlightToggle, "PCFlashlight", 0, 0, 0, false},
    {&GCommandFastAttack, "PCFastAttack", 0, 0, 0, false},
    {&GCommandSpecialAttackNext, "PCSelectSpecialPower", 2, 0, 1, false},
    {&GCommandSpecialAttackPrev, "PCSelectSpecialPower", 2, 0, -1, false},
    {&GCommandWeaponNext, "PCWeaponNext", 1, 1, 0, false},
    {&GCommandWeaponPrev, "PCWeaponNext", 1, -1, 0, false},
    {&GCommandWeaponLast, "PCWeaponLast", 0, 0, 0, false},
    {&GCommandWeaponCircleOn, "PCWeaponCircle", 1, 1, 0, true},
    {&GCommandWeaponCircleOff, "PCWeaponCircle", 1, 0, 0, true},
};

// Picks the overload from argCount and boolArg. The explicit comparison with 0 matters: it makes
// the argument a bool, where passing arg0 directly would hand the script an integer.
void CallScript(const SScriptCommand& command)
{
    if (command.argCount == 0)
        UserScript::Call(command.method);
    else if (command.argCount == 2)
        UserScript::Call(command.method, command.arg0, command.arg1);
    else if (command.boolArg)
        UserScript::Call(command.method, command.arg0 != 0);
    else
        UserScript::Call(command.method, command.arg0);
}

// Button b down or up; true when it went through (the script did not take it).
bool ButtonStep(EButtons button, bool down)
{
    // The script sees the button first. If it answers true, the abstract state stays as it was and
    // the caller skips its follow-up.
    if (GClient.ComboButton(button, down))
        return false;
    GClient.ChangeButtonState(button, down);
    return true;
}

// Asks the script twice, in this order: whether it takes the press itself, then whether the move
// is allowed now. A press it takes never reaches the second question, and a refusal leaves the
// button state untouched.
void PressJumpOrCrouch(EButtons button, const char* allowMethod)
{
    if (!GClient.ComboButton(button, true) && UserScript::CallBool(allowMethod))
        GClient.ChangeButtonState(button, true);
}

bool RunButtonCommand(const SButtonCommand& command)
{
    // A button step the script took still counts as a handled command, hence true; the fire or
    // power call below is skipped.
    if (!ButtonStep(command.button, command.down))
        return true;
    // Runs after the state change, so the script method is called with the abstract button already
    // updated.
    switch (command.script)
    {
        case EScript::Fire: UserScript::Call("PCFire", command.scriptArg); break;
        case EScript::FireStop: UserScript::Call("PCFireStop", command.scriptArg); break;
        case EScript::PowerOn: UserScript::Call("PCSpecialPowerOn"); break;
        case EScript::PowerOff: UserScript::Call("PCSpecialPowerOff"); break;
        case EScript::None: break;
    }
    return true;
}

// "select_weapon n" and "special_attack_select n"; n as a decimal integer.
bool SelectCommand(const TDynArray<String>& args, const char* method, const char* usage,
                   CCommands::CCommandCallReturn& result)
{
    // args[0] is the command name itself, so fewer than two entries means that the number was left
    // out.
    if (args.Count() < 2)
    {
        result.m_text = String("Usage: ") + args[0] + usage;
        return false;
    }
    // strtol stops at the first character that is not a digit: "3x" selects 3, and text without a
    // leading number selects 0.
    UserScript::Call(method, static_cast<int>(std::strtol(args[1].c_str(), nullptr, 10)));
    return true;
}

// Last stage of the dispatch, for names found in neither table. Its result is false just for a
// select command without its number; a jump or crouch that the script refuses still returns true.
bool RunSpecialCommand(const TDynArray<String>& args, CCommands::CCommandCallReturn& result)
{
    const String& name = args[0];
    if (name == GCommandJumpOn)
        PressJumpOrCrouch(eButtonJump, "AllowJump");
    else if (name == GCommandCrouchOn)
        PressJumpOrCrouch(eButtonCrouch, "AllowCrouch");
    else if (name == GCommandCrouchToggle)
    {
        // A crouch already held is let go without asking AllowCrouch; standing up needs no
        // permission, crouching does. Two toggles in a row thus press and then release the button.
        if (GClient.m_buttons[eButtonCrouch] || GGamepadInput.ButtonState(eButtonCrouch))
            ButtonStep(eButtonCrouch, false);
        else
            PressJumpOrCrouch(eButtonCrouch, "AllowCrouch");
    }
    else if (name == GCommandSprintOn)
    {
        // Starting to sprint drops a held jump, but not when the script took the sprint press.
        if (ButtonStep(eButtonSprint, true))
            GClient.ChangeButtonState(eButtonJump, false);
    }
    else if (name == GCommandSelectSpecialAttack)
        return SelectCommand(args, "PCSelectSpecialPower", " <mode>", result);
    else if (name == GCommandSelectWeapon)
        return SelectCommand(args, "PCSelectWeapon", " <weapon>", result);
    return true;
}

// Toggles, selections and one-shot commands have no leading minus, so they count as presses and
// are dropped along with them.
bool IsRelease(const String& name) { return name.c_str()[0] == '-'; }
} // namespace

// Shared handler for the commands registered below. The order is help, release call, mode check,
// blocking check, then the button table, the script table and the special commands. True means
// handled, which includes a press that was deliberately dropped.
bool CClient::GameplayCommandsFunction(CCommands::ECommandCall mode, const TDynArray<String>& args,
                                       CCommands::CCommandCallReturn& result)
{
    // Guards the reads of args[0] here and in the helpers.
    if (args.Empty())
        return false;
    const String& name = args[0];
    if (mode == CCommands::eCommandCallHelp)
        return true;
    // A release call bypasses the blocking check and the tables. The weapon circle's off command
    // is the one name accepted in this mode, matching the extra mask bit it gets at registration.
    if (mode == CCommands::eCommandCallRelease)
    {
        // A release is never dropped, not even for a blocked player.
        if (name != GCommandWeaponCircleOff)
            return false;
        UserScript::Call("PCWeaponCircle", false);
        return true;
    }
    if (mode != CCommands::eCommandCallExecute)
        return false;

    // The pause bit of value 2 does not block input: a word of 2 masks to 0, while 3 leaves 1 and
    // blocks.
    const bool held =
        (GSystem.GetPauseWord() & ~2u) != 0 || GClient.m_lookSuppressFrames != 0 || GClient.m_playerBlocked;
    // Reports success, so the caller does not take the dropped press for a failed command.
    if (held && !IsRelease(name))
        return true;
    for (const SButtonCommand& command : ButtonCommands)
        if (name == *command.name)
            return RunButtonCommand(command);
    for (const SScriptCommand& command : ScriptCommands)
        if (name == *command.name)
        {
            CallScript(command);
            return true;
        }
    return RunSpecialCommand(args, result);
}

// Forwards the fly mode variable to the script as a bool, reading the variable instead of the
// unused text argument. A change made while no world exists is not forwarded.
void OnVFlyModeChange(String, CVar* variable)
{
    if (GWorld)
        UserScript::Call("FlyMode", variable->GetInt() != 0);
}

void CClient::RegisterGameplayCommands()
{
    constexpr int mask = CCommands::eCommandCallExecute | CCommands::eCommandCallHelp;
    for (const SButtonCommand& command : ButtonCommands)
        GCommands.RegisterFunction(*command.name, GameplayCommandsFunction, mask);
    // Comparing addresses is enough to find the weapon circle row, since the table stores the
    // address of that same global. Without the added bit, the release branch of the handler would
    // not be covered by the mask.
    for (const SScriptCommand& command : ScriptCommands)
        GCommands.RegisterFunction(*command.name, GameplayCommandsFunction,
                                   command.name == &GCommandWeaponCircleOff ? mask | CCommands::eCommandCallRelease
                                                                            : mask);
    // These names stand in neither table, so this list has to match the branches of
    // RunSpecialCommand.
    for (const String* name : {&GCommandJumpOn, &GCommandCrouchOn, &GCommandCrouchToggle, &GCommandSprintOn,
                               &GCommandSelectSpecialAttack, &GCommandSelectWeapon})
        GCommands.RegisterFunction(*name, GameplayCommandsFunction, mask);
    VFlyMode.Observe(OnVFlyModeChange);
}

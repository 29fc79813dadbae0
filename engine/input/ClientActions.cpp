// The controls-menu action table: the player actions of the key-bindings
// page with their default keys, reconciled with the bindings.
#include "engine/input/Client.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/Globals.h"

#include <utility>

namespace
{
// One row; a heading has no press command. weaponMode 1 to 9 makes the
// press command "select_weapon" followed by the digit.
struct SAction
{
    // Localisation key, not display text: RefreshBindings looks it up in GLocStringTable each time
    // it builds the rows.
    const char* label;
    // Held by address, so the command's text is read when RefreshBindings runs and not while this
    // table is initialised.
    const String* press;
    // Null for an action with nothing to undo on key-up; its row then gets an empty second command
    // and no release slot is bound.
    const String* release;
    // Indexes m_keyStates without a range check, so it has to lie between 0 and KeyCount - 1. A
    // heading's 0 is never looked up, because its press pointer is null.
    int defaultKey; // engine key code
    int weaponMode;
};

// Row order is the order of m_actions, with each heading ahead of its group. It also decides who
// gets a default key: were two rows to share one, the earlier would bind it and the later would
// find it taken.
const SAction Actions[] = {
    {"UI_option_controls_combat", nullptr, nullptr, 0, 0},
    {"UI_option_controls_key_attack1", &GCommandAttack1On, &GCommandAttack1Off, 164, 0},
    {"UI_option_controls_key_attack2", &GCommandAttack2On, &GCommandAttack2Off, 166, 0},
    {"UI_option_controls_key_fast_attack", &GCommandFastAttack, nullptr, 'q', 0},
    {"UI_option_controls_key_reload", &GCommandWeaponReloadOn, &GCommandWeaponReloadOff, 'r', 0},
    {"UI_option_controls_key_mode_1", &GCommandSelectWeapon, nullptr, '1', 1},
    {"UI_option_controls_key_mode_2", &GCommandSelectWeapon, nullptr, '2', 2},
    {"UI_option_controls_key_mode_3", &GCommandSelectWeapon, nullptr, '3', 3},
    {"UI_option_controls_key_mode_4", &GCommandSelectWeapon, nullptr, '4', 4},
    {"UI_option_controls_key_mode_5", &GCommandSelectWeapon, nullptr, '5', 5},
    {"UI_option_controls_key_mode_6", &GCommandSelectWeapon, nullptr, '6', 6},
    {"UI_option_controls_key_mode_7", &GCommandSelectWeapon, nullptr, '7', 7},
    {"UI_option_controls_key_mode_8", &GCommandSelectWeapon, nullptr, '8', 8},
    {"UI_option_controls_key_mode_9", &GCommandSelectWeapon, nullptr, '9', 9},
    {"UI_option_controls_key_weapon_last", &GCommandWeaponLast, nullptr, 't', 0},
    {"UI_option_controls_key_weapon_next", &GCommandWeaponNext, nullptr, 171, 0},
    {"UI_option_controls_key_weapon_prev", &GCommandWeaponPrev, nullptr, 170, 0},
    {"UI_option_controls_key_weapon_zoom", &GCommandZoomOn, &GCommandZoomOff, 'x', 0},
    {"UI_option_controls_movement", nullptr, nullptr, 0, 0},
    {"UI_option_controls_key_move_forward", &GCommandMoveForwardOn, &GCommandMoveForwardOff, 'w', 0},
    {"UI_option_controls_key_move_back", &GCommandMoveBackOn, &GCommandMoveBackOff, 's', 0},
    {"UI_option_controls_key_move_left", &GCommandMoveLeftOn, &GCommandMoveLeftOff, 'a', 0},
    {"UI_option_controls_key_move_right", &GCommandMoveRightOn, &GCommandMoveRightOff, 'd', 0},
    {"UI_option_controls_key_rot_left", &GCommandRotateLeftOn, &GCommandRotateLeftOff, 134, 0},
    {"UI_option_controls_key_rot_right", &GCommandRotateRightOn, &GCommandRotateRightOff, 135, 0},
    {"UI_option_controls_key_jump", &GCommandJumpOn, &GCommandJumpOff, 32, 0},
    {"UI_option_controls_key_sprint", &GCommandSprintOn, &GCommandSprintOff, 138, 0},
    {"UI_option_controls_key_look_up", &GCommandLookUpOn, &GCommandLookUpOff, 132, 0},
    {"UI_option_controls_key_look_down", &GCommandLookDownOn, &GCommandLookDownOff, 133, 0},
    {"UI_option_controls_key_crouch", &GCommandCrouchOn, &GCommandCrouchOff, 'c', 0},
    {"UI_option_controls_misc", nullptr, nullptr, 0, 0},
    {"UI_option_controls_key_use", &GCommandUseOn, &GCommandUseOff, 'e', 0},
    {"UI_option_controls_key_flashlight", &GCommandFlashlightToggle, nullptr, 'f', 0},
    {"UI_option_controls_key_upgrades", &GCommandMenuUpgrades, nullptr, 'u', 0},
    {"UI_option_controls_key_status", &GCommandIngameStatus, nullptr, 9, 0},
    {"UI_option_controls_key_achiev", &GCommandMenuAchievements, nullptr, 'i', 0},
    {"UI_option_controls_key_quicksave", &GCommandQuickSave, nullptr, 153, 0},
    {"UI_option_controls_key_load_last", &GCommandLoad, nullptr, 157, 0},
};
} // namespace

// Uses the prefix that GetAllBindings puts in its binding keys, not the display prefix, so the
// result names a key and modifier set the way bindings do.
String CClient::BindingKeyOf(const CKeyBind& bind) const
{
    return BindModifiersPrefix(bind.m_modifiers) + m_keyStates[bind.m_key].m_name;
}

// Works in two passes: the first builds the rows from the table alone, the second fills in the
// keys bound now and binds defaults for actions that have none. References into m_actions do not
// survive the call.
void CClient::RefreshBindings()
{
    m_actions.Clear();
    for (const SAction& action : Actions)
    {
        // An empty press command is what marks a heading for the second pass.
        String press = action.press ? *action.press : StringEmpty;
        // Mode 3 gives '0' + 3 = '3' and so "select_weapon 3". The digit is a single character,
        // which is why modes stop at 9.
        if (action.weaponMode)
            press = press + StringSpace + String(static_cast<char>('0' + action.weaponMode));
        // The row keeps the key's name and not its code; the second pass turns it back with
        // FindKeyCode.
        const String defaultKey = action.press ? m_keyStates[action.defaultKey].m_name : StringEmpty;
        m_actions.PushBack(CKeyInfo(GLocStringTable.GetString(String(action.label)), defaultKey, StringEmpty, press,
                                    action.release ? *action.release : StringEmpty));
    }

    for (CKeyInfo& row : m_actions)
    {
        if (row.m_commands[0].IsEmpty())
            continue;
        TDynArray<CKeyBind> found;
        // Finds every key and modifier set holding the command in any kind of slot, ordered by key
        // code and then by set.
        FindBind(row.m_commands[0], found);
        const int code = FindKeyCode(row.m_defaultKeys[0]);
        // A default is given only if the command is bound nowhere and the key is free in all its
        // modifier sets. With just shift+r bound to something else, 'r' counts as taken and reload
        // stays without a key.
        if (found.Empty() && code >= 0 && m_binds[code].IsEmpty())
        {
            Bind(StringPlus + row.m_defaultKeys[0], row.m_commands[0], true);
            if (!row.m_commands[1].IsEmpty())
                Bind(StringMinus + row.m_defaultKeys[0], row.m_commands[1], true);
            // The search ran before the default was bound, so the new binding is added by hand;
            // otherwise the row would show no key.
            found.PushBack({code, m_keyStates[code].m_name, true, 0});
        }
        // Key-code order ignores the primary flag, so a secondary key may come first; the swap
        // moves the next one into the first column.
        if (found.Count() >= 2 && !found[0].m_primary)
            std::swap(found[0], found[1]);
        // A row shows two keys at most. Further bindings of the command stay in force but are not
        // listed.
        for (uint32_t i = 0; i < 2; ++i)
        {
            row.m_keys[i] = i < found.Count() ? BindingKeyOf(found[i]) : StringEmpty;
            row.m_boundKeys[i] = row.m_keys[i];
        }
    }
    // Defaults bound above changed press slots, and the press-command lookup follows only once it
    // is refreshed. One call after the loop covers them all.
    RefreshCommandToKey();
}

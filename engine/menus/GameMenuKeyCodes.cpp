// Key placeholders in texts: "$KEY_JUMP$" and its siblings become the name
// of the key bound to the action, between the button tags, or the pad's
// button while the pad is in use; "$KEYS_MOVE$" the movement keys' text. No
// placeholder contains another and no replacement holds one, so the order of
// the replacements does not change the result.
#include "core/localisation/LocStringTable.h"
#include "engine/input/Client.h"
#include "engine/input/GamepadInput.h"
#include "engine/input/Input.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalNames.h"

namespace
{
bool Contains(const UniString& text, const UniString& part)
{
    return text.GetBuffer().Find(part.c_str(), part.Length(), 0) >= 0;
}

// The name shown for the first binding of the command, the primary one
// first; empty when nothing is bound.
UniString BoundKeyName(const UniString& command)
{
    TDynArray<CKeyBind> binds;
    GClient.FindBind(command.ToString(), binds);
    if (binds.Count() == 0)
        return UniString();
    if (binds.Count() >= 2 && !binds[0].m_primary)
        std::swap(binds[0], binds[1]);
    const String& key = binds[0].m_name;
    const String localised = String("UI_keyname_") + key;
    if (GLocStringTable.HasString(localised))
        return UniString(GLocStringTable.GetString(localised).GetBuffer().ToUpper());
    return UniString(UniString::FromString(key).GetBuffer().ToUpper());
}

UniString ButtonText(const UniString& name)
{
    if (name.IsEmpty())
    {
        const UniString unassigned = GLocStringTable.GetString(String("UI_keyname_unassigned"));
        return GVuriviruTextTagButtonOpen + UniStringNBSP + unassigned + UniStringNBSP + GVuriviruTextTagButtonClose;
    }
    UniString text = GVuriviruTextTagButtonOpen + UniStringNBSP + name + UniStringNBSP + GVuriviruTextTagButtonClose;
    text.Replace(UniStringSpace, UniStringNBSP, 0);
    return text;
}
} // namespace

void CGameMenuManager::FillKeyCodes()
{
    const std::pair<const UniString*, const char*> codes[] = {
        {&GMenuGameKeyCodeJump, "+jump"},
        {&GMenuGameKeyCodeReload, "+weapon_reload"},
        {&GMenuGameKeyCodeCrouch, "+crouch"},
        {&GMenuGameKeyCodeMoveForward, "+move_forward"},
        {&GMenuGameKeyCodeMoveBackward, "+move_back"},
        {&GMenuGameKeyCodeMoveLeft, "+move_left"},
        {&GMenuGameKeyCodeMoveRight, "+move_right"},
        {&GMenuGameKeyCodeAttackPrimary, "+attack"},
        {&GMenuGameKeyCodeAttackSecondary, "+attack2"},
        {&GMenuGameKeyCodeSprint, "+sprint"},
        {&GMenuGameKeyCodeIngameStatus, "ingame_status"},
        {&GMenuGameKeyCodeUse, "+use"},
        {&GMenuGameKeyCodeUpgrades, "menu_upgrades"},
        {&GMenuGameKeyCodeZoom, "+zoom"},
        {&GMenuGameKeyCodeFastAttack, "fast_attack"},
        {&GMenuGameKeyCodeFlashlight, "flashlight_toggle"},
        {&GMenuGameKeyCodeWeapon1, "select_weapon 1"},
        {&GMenuGameKeyCodeWeapon2, "select_weapon 2"},
        {&GMenuGameKeyCodeWeapon3, "select_weapon 3"},
        {&GMenuGameKeyCodeWeapon4, "select_weapon 4"},
        {&GMenuGameKeyCodeWeapon5, "select_weapon 5"},
        {&GMenuGameKeyCodeWeapon6, "select_weapon 6"},
        {&GMenuGameKeyCodeWeapon7, "select_weapon 7"},
        {&GMenuGameKeyCodeWeapon8, "select_weapon 8"},
        {&GMenuGameKeyCodeWeapon9, "select_weapon 9"},
    };
    for (const auto& [placeholder, command] : codes)
        m_keyCodes[*placeholder] = UniString::FromString(command);
}

UniString CGameMenuManager::MessageCheckKeyCodes(UniString text) const
{
    if (text.GetBuffer().Find(L'$', 0) < 0)
        return text;
    if (GInput.m_padActive)
    {
        TMap<UniString, UniString> names;
        GGamepadInput.GetKeysNames(names);
        for (const auto& [placeholder, name] : names)
            text.Replace(placeholder, name, 0);
        return text;
    }
    text.Replace(GMenuGameKeysMove, GLocStringTable.GetString(String("UI_keys_move")), 0);
    for (const auto& [placeholder, command] : m_keyCodes)
    {
        if (!Contains(text, placeholder))
            continue;
        if (command.IsEmpty())
        {
            text.Replace(placeholder, UniStringEmpty, 0);
            continue;
        }
        text.Replace(placeholder, ButtonText(BoundKeyName(command)), 0);
    }
    return text;
}

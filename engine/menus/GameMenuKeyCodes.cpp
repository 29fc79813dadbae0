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

#include <string>
#include <string_view>
#include <utility>

namespace
{
std::wstring_view View(const UniString& text) { return {text.c_str(), static_cast<size_t>(text.Length())}; }

bool Contains(const UniString& text, const UniString& part)
{
    return View(text).find(View(part)) != std::wstring_view::npos;
}

// The letters a to z made capitals, as the text buffers' ToUpper does; with
// blanks, each blank becomes the no-break blank.
void AppendUpper(std::wstring& out, std::wstring_view text, bool noBreak)
{
    const wchar_t nbsp = UniStringNBSP.c_str()[0];
    for (wchar_t c : text)
        out += c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : noBreak && c == L' ' ? nbsp : c;
}

// The button text of the command's first binding, the primary one first:
// the key's localised name or its own, in capitals; the unassigned text
// when nothing is bound. Built in one buffer: a text is interned once.
UniString ButtonText(const UniString& command)
{
    TDynArray<CKeyBind> binds;
    GClient.FindBind(command.ToString(), binds);
    const std::wstring_view nbsp = View(UniStringNBSP);
    std::wstring text(View(GVuriviruTextTagButtonOpen));
    text += nbsp;
    if (binds.Count() == 0)
        text += View(GLocStringTable.GetString(String("UI_keyname_unassigned")));
    else
    {
        if (binds.Count() >= 2 && !binds[0].m_primary)
            std::swap(binds[0], binds[1]);
        const String& key = binds[0].m_name;
        const String localised = String("UI_keyname_") + key;
        if (GLocStringTable.HasString(localised))
            AppendUpper(text, View(GLocStringTable.GetString(localised)), true);
        else
            AppendUpper(text, View(UniString::FromString(key)), true);
    }
    text += nbsp;
    text += View(GVuriviruTextTagButtonClose);
    return UniString(text.c_str());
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
    // A text without placeholders costs one character search.
    if (View(text).find(L'$') == std::wstring_view::npos)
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
        text.Replace(placeholder, ButtonText(command), 0);
    }
    return text;
}

// The pad button icons that messages show in place of key placeholders while
// the pad is the device in use; they follow the pad layout settings.
#include "engine/input/GamepadInput.h"
#include "engine/input/InputNames.h"
#include "engine/input/InputVars.h"

#include <string>

// Builds the text tags for pad icons and maps the placeholders in messages to them. GetKeysNames
// reads the three layout settings on each call, so the map holds the layout as it was at that call
// and must be filled again after a change.
UniString CreatePadKey(int n)
{
    const std::wstring open = GVuriviruTextTagButtonOpen.c_str();
    // The opening tag's own closing mark is cut off so the number can go inside the tag: with
    // "[x]" as the opening tag and "]" as the mark, icon 13 gives "[x13]".
    std::wstring text = open.substr(0, open.size() - GVuriviruTextTagOpenClosing.Length());
    text += std::to_wstring(n);
    text += GVuriviruTextTagOpenClosing.c_str();
    // These non-breaking spaces sit between the opening and closing tags; a setting of zero or
    // less adds none.
    for (int i = 0; i < VUIPadIconSpaces.GetInt(); ++i)
        text += UniStringNBSP.c_str();
    text += GVuriviruTextTagButtonClose.c_str();
    return UniString(text.c_str());
}

void CGamepadInput::GetKeysNames(TMap<UniString, UniString>& map) const
{
    const auto set = [&map](const UniString& key, const UniString& value) { map.Insert(key, value); };
    // The other stick layout swaps more than movement: crouch and zoom trade icons 1 and 6 as
    // well.
    const bool sticks = VPadLayoutSticks.GetInt() != 0;
    set(GMenuGameKeysMove, CreatePadKey(sticks ? 26 : 25));
    set(GMenuGameKeyCodeMoveForward, CreatePadKey(sticks ? 7 : 2));
    set(GMenuGameKeyCodeMoveBackward, CreatePadKey(sticks ? 8 : 3));
    set(GMenuGameKeyCodeMoveLeft, CreatePadKey(sticks ? 9 : 4));
    set(GMenuGameKeyCodeMoveRight, CreatePadKey(sticks ? 10 : 5));
    set(GMenuGameKeyCodeCrouch, CreatePadKey(sticks ? 6 : 1));
    set(GMenuGameKeyCodeZoom, CreatePadKey(sticks ? 1 : 6));

    set(GMenuGameKeyCodeJump, CreatePadKey(11));
    set(GMenuGameKeyCodeReload, CreatePadKey(13));
    set(GMenuGameKeyCodeIngameStatus, CreatePadKey(15));
    set(GMenuGameKeyCodeUse, CreatePadKey(13));
    set(GMenuGameKeyCodeUpgrades, CreatePadKey(16));
    set(GMenuGameKeyCodeFastAttack, CreatePadKey(12));
    set(GMenuGameKeyCodeFlashlight, CreatePadKey(18));

    const bool buttons = VPadLayoutButtons.GetInt() != 0;
    const bool triggers = VPadLayoutTriggers.GetInt() != 0;
    // Circle and sprint trade icons 23 and 24, so they never show the same one.
    const UniString circle = CreatePadKey(buttons ? 24 : 23);
    set(GMenuGameKeyCodeSprint, CreatePadKey(buttons ? 23 : 24));
    set(GMenuGameKeyCodeAttackPrimary, CreatePadKey(triggers ? 21 : 22));
    set(GMenuGameKeyCodeAttackSecondary, CreatePadKey(triggers ? 22 : 21));
    // All nine weapon placeholders show the circle's icon, as the pad has no button for each
    // weapon.
    for (const UniString* weapon : {&GMenuGameKeyCodeWeapon1, &GMenuGameKeyCodeWeapon2, &GMenuGameKeyCodeWeapon3,
                                    &GMenuGameKeyCodeWeapon4, &GMenuGameKeyCodeWeapon5, &GMenuGameKeyCodeWeapon6,
                                    &GMenuGameKeyCodeWeapon7, &GMenuGameKeyCodeWeapon8, &GMenuGameKeyCodeWeapon9})
        set(*weapon, circle);
}

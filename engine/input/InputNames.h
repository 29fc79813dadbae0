#pragma once
// The global names that the gamepad input uses (defined with the program's
// other names in game/).

#include "core/base/String.h"
#include "core/base/UniString.h"

extern const String GMenuGameIdUpgrades; // "upgrades"

extern const UniString GVuriviruTextTagOpenClosing; // ">"
extern const UniString GVuriviruTextTagButtonOpen;  // "<BTN>"
extern const UniString GVuriviruTextTagButtonClose; // "</BTN>"

extern const UniString GMenuGameKeysMove;               // "$KEYS_MOVE$"
extern const UniString GMenuGameKeyCodeJump;            // "$KEY_JUMP$"
extern const UniString GMenuGameKeyCodeReload;          // "$KEY_RELOAD$"
extern const UniString GMenuGameKeyCodeCrouch;          // "$KEY_CROUCH$"
extern const UniString GMenuGameKeyCodeMoveForward;     // "$KEY_MOVE_FORWARD$"
extern const UniString GMenuGameKeyCodeMoveBackward;    // "$KEY_MOVE_BACKWARD$"
extern const UniString GMenuGameKeyCodeMoveLeft;        // "$KEY_MOVE_LEFT$"
extern const UniString GMenuGameKeyCodeMoveRight;       // "$KEY_MOVE_RIGHT$"
extern const UniString GMenuGameKeyCodeAttackPrimary;   // "$KEY_ATTACK_PRIMARY$"
extern const UniString GMenuGameKeyCodeAttackSecondary; // "$KEY_ATTACK_SECONDARY$"
extern const UniString GMenuGameKeyCodeSprint;          // "$KEY_SPRINT$"
extern const UniString GMenuGameKeyCodeIngameStatus;    // "$KEY_STATUS$"
extern const UniString GMenuGameKeyCodeUpgrades;        // "$KEY_UPGRADES$"
extern const UniString GMenuGameKeyCodeZoom;            // "$KEY_ZOOM$"
extern const UniString GMenuGameKeyCodeFastAttack;      // "$KEY_FAST_ATTACK$"
extern const UniString GMenuGameKeyCodeUse;             // "$KEY_USE$"
extern const UniString GMenuGameKeyCodeFlashlight;      // "$KEY_FLASHLIGHT$"
extern const UniString GMenuGameKeyCodeWeapon1, GMenuGameKeyCodeWeapon2, GMenuGameKeyCodeWeapon3,
    GMenuGameKeyCodeWeapon4, GMenuGameKeyCodeWeapon5, GMenuGameKeyCodeWeapon6, GMenuGameKeyCodeWeapon7,
    GMenuGameKeyCodeWeapon8, GMenuGameKeyCodeWeapon9; // "$KEY_WEAPON_1$" .. "$KEY_WEAPON_9$"

// Definitions of the engine-wide names and console variables in use so far.
// The game's globals unit absorbs this file; until then it is linked whole
// (engine_console_globals), so the variables register wherever it is linked.
#include "engine/console/Globals.h"

#include "engine/console/CVar.h"

// Defines the command names and console variables that Globals.h declares, as globals built from
// top to bottom during static initialisation. A variable enters GVars when it is constructed and
// leaves it when destroyed, which works because the registries are built earlier and destroyed
// later. The header has to be included: a const object at namespace scope is private to its unit
// unless an extern declaration comes first, so a name absent from CommandNames.inc could not be
// linked from elsewhere.
const String GCommandAttack1Off("-attack");
const String GCommandAttack1On("+attack");
const String GCommandAttack2Off("-attack2");
const String GCommandAttack2On("+attack2");
const String GCommandBind("bind");
const String GCommandCrouchOff("-crouch");
const String GCommandCrouchOn("+crouch");
const String GCommandFastAttack("fast_attack");
const String GCommandFlashlightToggle("flashlight_toggle");
const String GCommandIngameStatus("ingame_status");
const String GCommandJumpOff("-jump");
const String GCommandJumpOn("+jump");
const String GCommandLoad("load");
const String GCommandLookDownOff("-look_down");
const String GCommandLookDownOn("+look_down");
const String GCommandLookUpOff("-look_up");
const String GCommandLookUpOn("+look_up");
const String GCommandMenuAchievements("menu_achievements");
const String GCommandMenuUpgrades("menu_upgrades");
const String GCommandMoveBackOff("-move_back");
const String GCommandMoveBackOn("+move_back");
const String GCommandMoveForwardOff("-move_forward");
const String GCommandMoveForwardOn("+move_forward");
const String GCommandMoveLeftOff("-move_left");
const String GCommandMoveLeftOn("+move_left");
const String GCommandMoveRightOff("-move_right");
const String GCommandMoveRightOn("+move_right");
const String GCommandQuickSave("quicksave");
const String GCommandRotateLeftOff("-rotate_left");
const String GCommandRotateLeftOn("+rotate_left");
const String GCommandRotateRightOff("-rotate_right");
const String GCommandRotateRightOn("+rotate_right");
const String GCommandSelectWeapon("select_weapon");
const String GCommandSprintOff("-sprint");
const String GCommandSprintOn("+sprint");
const String GCommandUseOff("-use");
const String GCommandUseOn("+use");
const String GCommandWeaponLast("weapon_last");
const String GCommandWeaponNext("weapon_next");
const String GCommandWeaponPrev("weapon_prev");
const String GCommandWeaponReloadOff("-weapon_reload");
const String GCommandWeaponReloadOn("+weapon_reload");
const String GCommandZoomOff("-zoom");
const String GCommandZoomOn("+zoom");

// The arguments are the registered name, the default as text, the flags, and the description with
// its type. The range is given in floats even for an int variable, and ClampToRange holds values
// from command files to it.
CVar VAnimCurveDefaultSize(String("a_curve_default_size"), String("64"), 0,
                           CVar::CVarInformation("Vuriviru default curve size", CVar::eTypeInt, 32.0f, 1024.0f));
// Text variables are declared without a range.
CVar VLocalisationForceCondition(String("d_loc_force_condition"), StringEmpty, 0,
                                 CVar::CVarInformation("Force enable localisation condition", CVar::eTypeText));
CVar VUIFontAlwaysUpper(String("ui_font_always_upper"), String1, 0,
                        CVar::CVarInformation("UI font always upper", CVar::eTypeBool));
CVar VScriptsCompiledDir(String("s_scripts_compiled_dir"), String("data/scriptsbin/"), 1,
                         CVar::CVarInformation("Compiled scripts dir", CVar::eTypeText));
CVar VScriptsSourceDir(String("s_scripts_dir"), String("data/scripts/"), 1,
                       CVar::CVarInformation("Compiled scripts dir", CVar::eTypeText));
// Commands, configuration lines and FindVar go by the string, not by the C++ name. Changing
// "s_custom_modes_dir" would leave lines already saved under it without a variable to set.
CVar VScriptsModsDir(String("s_custom_modes_dir"), String("data/mods/"), 1,
                     CVar::CVarInformation("Compiled scripts dir", CVar::eTypeText));
// A variable of its own beside VScriptsCompiledDir: setting one directory leaves the other as it
// was.
CVar VScriptsCompiledDir64(String("s_scripts_compiled_dir64"), String("data/scriptsbin64/"), 1,
                           CVar::CVarInformation("Compiled scripts dir for x64", CVar::eTypeText));
// Last to be built, so the first of this file's globals to be destroyed and to leave the registry.
CVar VEnableBlood(String("g_enable_blood"), String1, 1, CVar::CVarInformation("Enable blood", CVar::eTypeBool));

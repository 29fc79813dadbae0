#pragma once
// The settings the localisation reads belong to the application shell, which
// plugs them in when it is built (SetLocalisationSettings). Until then, and in
// programs without a shell, texts keep their case, the keyboard-and-mouse
// texts are chosen and no condition is forced.
//
// Thread-safety: any thread may read the settings; plug them in before other
// threads use the localisation.

class UniString;

struct SLocalisationSettings
{
    bool (*fontAlwaysUpper)();      // "ui_font_always_upper" is not zero
    bool (*padOrientedUI)();        // the pad-oriented interface is in use
    UniString (*forceCondition)();  // "d_loc_force_condition", widened
};

void SetLocalisationSettings(const SLocalisationSettings& settings);

bool GUIFontAlwaysUpper();
bool GUsePadOrientedUI();
UniString GLocalisationForceCondition();

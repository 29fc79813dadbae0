#pragma once
// The settings the localisation reads belong to the application shell, which
// plugs them in when it is built (GLocalisationSettings). Until then, and in
// programs without a shell, texts keep their case, the keyboard-and-mouse
// texts are chosen and no condition is forced.
//
// Thread-safety: any thread may read the settings; plug them in before other
// threads use the localisation.

#include "core/base/InstalledService.h"

class UniString;

class ILocalisationSettings
{
public:
    // "ui_font_always_upper" is not zero.
    virtual bool FontAlwaysUpper() const { return false; }
    // The pad-oriented interface is in use.
    virtual bool PadOrientedUI() const { return false; }
    // "d_loc_force_condition", widened; empty forces none.
    virtual UniString ForceCondition() const;

protected:
    ~ILocalisationSettings() = default;
};

extern constinit TInstalledService<ILocalisationSettings> GLocalisationSettings;

bool GUIFontAlwaysUpper();
bool GUsePadOrientedUI();
UniString GLocalisationForceCondition();

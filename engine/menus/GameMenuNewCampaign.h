#pragma once
// CGameMenuNewCampaign: the window of "new_campaign": one row per
// difficulty from 0 to 3, each running "start_level 1 <difficulty>", a
// spacer, then back. The first row that is used leaves the window
// read-only, so one window starts at most one campaign. It holds nothing
// beyond its base.
//
// Thread-safety: main thread only.

#include "engine/menus/GameMenu.h"

class CGameMenuNewCampaign : public CGameMenu
{
public:
    // The difficulties offered, 0 up to this one.
    static constexpr int HighestDifficulty = 3;

    // Built, shown and focused.
    CGameMenuNewCampaign();
    ~CGameMenuNewCampaign() override = default;

    void OnControlValueChanged(Ptr<CUIControl> control) override;
};

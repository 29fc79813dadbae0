#pragma once
// CGameMenuOptionsGame: the game page, the window of "options/game": the
// difficulty (only in a level, outside survival, while the world's
// difficulty is 3 or less), the language (read-only in a level), the
// gameplay switches, the weapon rows, the HUD rows with the custom
// crosshair block, and the sprint effects. Every row is written at once.
//
// A difficulty chosen in a level is asked about one event-bus tick later
// ("diff_changed", question 100): Cancel puts the world's difficulty back,
// OK keeps it. The world hears SetDifficulty only when the page leaves the
// stack with a difficulty other than the one it opened with; a language
// chosen is loaded then too. In a level Default leaves the locked language
// alone: it would load mid-level when the page leaves.
//
// The crosshair block (GameMenuOptionsCrosshair.cpp): a preview label that
// plays "vx\hud\crosshair_custom" over the picture "hud_a_crosshair_bg",
// the type slider (1 to the number of crosshair images found when the page
// is built), the scale and alpha sliders, the colour swatches and the
// outline switch. Each edit restyles the preview's object "crosshair" in the
// same frame; with the crosshair off the five controls are read-only and
// the object stopped. A preview that did not start, or has no such object,
// is left alone.
//
// Thread-safety: main thread only.

#include "core/base/InstalledService.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/vuriviru/VuriviruObject.h"

class CUIControlLabel;

// The shell's language refresh: loads the language s_language names unless
// it is loaded already (force false); true when it loaded one. Without a
// shell nothing is loaded.
using TMenuLanguageRefresh = bool(bool force);
extern constinit TInstalledService<TMenuLanguageRefresh> GMenuLanguageRefresh;

class CGameMenuOptionsGame : public CGameMenuOptionsBase
{
public:
    static constexpr int DialogChangeDifficulty = 100;
    // The highest world difficulty at which the difficulty row is offered.
    static constexpr int HighestOfferedDifficulty = 3;
    // The colour swatches of the crosshair, in their order.
    static constexpr int CrosshairColourCount = 17;
    static const char* const CrosshairColours[CrosshairColourCount];

    // Built, shown and focused.
    CGameMenuOptionsGame();
    ~CGameMenuOptionsGame() override;

    // Also leaves every event name.
    void Destroy() override;
    // Leaving the stack: the language and the difficulty take effect.
    void Deactivate() override;
    void OnDialogAnswer(int id, int answer) override;
    void VarChanged(CVar* var) override;
    bool SkipDefault(CVar* var) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The preview in line with the crosshair variables.
    void RefreshCustomCrosshair();
    // The number of crosshair images "hud_a_crosshair_01", "_02", ... that
    // exist one after another from the first: entries of the preview's atlas
    // when it has one, else textures.
    static int CountCrosshairTypes(const CVuriviruObjectPtr& preview);
    // "hud_a_crosshair_%02i" of the type.
    static String CrosshairImage(int type);

    Ptr<CUIControlLabel> m_crosshairPreview;
    int m_difficultyOnOpen = 0;

private:
    void AddRows(bool levelLoaded);
    // The block's row and its five variables, bound to its controls.
    void AddCrosshairBlock();
    // The root of the playing preview, or null.
    CVuriviruObjectPtr PreviewRoot() const;
};

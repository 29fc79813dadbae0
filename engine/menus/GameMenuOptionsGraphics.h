#pragma once
// CGameMenuOptionsGraphics: the video page, the window of "options/video":
// field of view, gamma with a test picture and an explanatory text under
// it, the five full-screen settings, vertical sync, anti-aliasing, a
// quality preset row and the ten quality rows the presets drive.
//
// While the player chooses, the monitor, aspect, resolution and refresh-rate
// lists follow each other (another monitor brings its preferred aspect and
// resolution, another aspect its resolutions, another resolution its
// rates); aspect and resolution are written at once, the rest when the page
// applies. Applying or undoing full-screen, vertical-sync, texture or
// shadow rows restarts the video ("vid_restart_full" when the monitor or the
// texture quality took part) and the base asks whether to keep the change.
// Undo and Cancel put back the lists of the restored values and the stereo
// setting that switching full screen off cleared. The gamma picture and
// its text are fitted to the gamma row's drawn width whenever that width,
// the viewport height or the small font changed; Default leaves the
// full-screen rows alone.
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/render/SortGroups.h"

class CUIControlLabel;

// The text wrapped to the width in the font, its lines joined by line
// breaks; the empty text for a width below 1e-7 (not split at all) or a
// text without lines.
UniString SplitToWidth(UniString text, float width, String font);

class CGameMenuOptionsGraphics : public CGameMenuOptionsBase
{
public:
    // The picture's sort group over the page (the last HUD group that draws
    // textures), and below an open dialog (the UI's own).
    static constexpr ESortGroup PictureSortGroup = SG_HUD4;
    static constexpr ESortGroup PictureSortGroupUnderDialog = SG_HUD3;

    // Built, shown and focused.
    CGameMenuOptionsGraphics();
    ~CGameMenuOptionsGraphics() override;

    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    // Also puts back the full-screen lists and the stereo setting.
    bool Undo() override;
    void SaveChanges() override;
    bool ApplySession(bool full) override;
    void VarTempChanged(CVar* var, String value) override;
    bool SkipDefault(CVar* var) override;
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;

    // The second half of Render: picture and text fitted to the gamma
    // row's drawn width, the picture's sort group chosen.
    void FitGammaPicture();

    int m_monitor = 0;
    int m_aspect = 0;
    String m_mode;
    Ptr<CUIControlLabel> m_gammaTestLabel;
    Ptr<CUIControlLabel> m_gammaInfoLabel;
    float m_layoutViewportHeight = 0.0f;
    float m_layoutGammaWidth = 0.0f;
    String m_layoutFont;
    // r_stereo_enable as it was when the page was built (or last saved),
    // and whether switching full screen off has cleared it since.
    String m_stereoBaseline;
    bool m_stereoCleared = false;

private:
    void AddRows();
    // The lists and the members from the variables; fills empty aspect and
    // resolution with the monitor's preferred ones.
    void FillFullScreenLists();
    // After an Undo: the lists of the restored monitor, aspect and
    // resolution, their rows showing them.
    void RefillRestoredLists();
};

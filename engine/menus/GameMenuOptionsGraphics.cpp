// The video page: its rows and presets, the full-screen lists that follow
// each other, the video restart, the gamma picture's fitting, and
// SplitToWidth.
#include "engine/menus/GameMenuOptionsGraphics.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/input/Input.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialog.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalVars.h"

#include <cstdlib>

namespace
{
// Catches the zero width of a row that has not been laid out yet, and also negative widths left
// after margins are subtracted.
constexpr float NoWidth = 1e-7f;
constexpr unsigned LabelColour = 0xFFFFFFFFu;
// The picture is as wide as the row allows and as tall as its proportions
// make it; before the first fitting it shows nothing.
constexpr float PictureHeightLimit = 9999.0f;
constexpr float FittedPictureHeightLimit = 9999.9f;
const Vec2 TextSizeLimit(99999.0f, 99999.0f);
// The picture and text rows are left-aligned.
constexpr int LeftAlign = 1;

// One column of the preset table: r_particle_quality, r_shadows_quality,
// pp_quality, r_texture_quality, r_anisotropy, g_remains_quality,
// g_physics_quality, r_draw_mirror, r_ssao, r_foliage_quality.
struct SPreset
{
    const char* nameKey;
    int values[10];
};
// Each column of numbers belongs to the variable at the same index in PresetVars. Texture quality
// counts the other way from the rest: low is 2, while high and ultra are 0. Ultra differs from
// high only in particles, anisotropy, remains, physics and foliage.
constexpr SPreset Presets[] = {
    {"UI_option_quality_low", {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
    {"UI_option_quality_medium", {1, 1, 1, 1, 2, 1, 0, 0, 1, 1}},
    {"UI_option_quality_high", {2, 2, 2, 0, 3, 2, 0, 1, 1, 2}},
    {"UI_option_quality_ultra", {3, 2, 2, 0, 4, 3, 1, 1, 1, 3}},
};
// Reordering this list without reordering the numbers in Presets would give variables each other's
// values.
CVar* const PresetVars[10] = {&VParticleQuality, &VShadowsQuality, &VPPQuality,  &VTexQuality, &VAnisotropy,
                              &VRemainsQuality,  &VPhysicsQuality, &VDrawMirror, &VSSAO,       &VFoliageQuality};

const UniString& PresetValue(int value)
{
    const UniString* const texts[] = {&UniString0, &UniString1, &UniString2, &UniString3, &UniString4};
    // The value is used directly as an index, so it must lie between 0 and 4. The largest in the
    // table is the 4 for anisotropy in the ultra preset; a higher number needs another text here
    // first.
    return *texts[value];
}

// The quality rows under the preset row, in page order.
struct SQualityRow
{
    CVar* var;
    const char* key;
    CGameMenuOptionsBase::EVarType type;
};
// These are the same ten variables as in PresetVars, so everything a preset sets can also be seen
// and changed in a row of its own. The type decides when an edit takes effect: most apply at once,
// while shadows and textures wait for the session to be applied.
const SQualityRow QualityRows[] = {
    {&VTexQuality, "UI_option_video_textures", CGameMenuOptionsBase::EVT_SessionFull},
    {&VAnisotropy, "UI_option_video_anizotropy", CGameMenuOptionsBase::EVT_Instant},
    {&VShadowsQuality, "UI_option_video_shadows", CGameMenuOptionsBase::EVT_Session},
    {&VDrawMirror, "UI_option_video_mirrors", CGameMenuOptionsBase::EVT_Instant},
    {&VPPQuality, "UI_option_video_pp", CGameMenuOptionsBase::EVT_Instant},
    {&VSSAO, "UI_option_video_ssao", CGameMenuOptionsBase::EVT_Instant},
    {&VParticleQuality, "UI_option_video_particles", CGameMenuOptionsBase::EVT_Instant},
    {&VPhysicsQuality, "UI_option_video_physics", CGameMenuOptionsBase::EVT_Instant},
    {&VRemainsQuality, "UI_option_video_remains", CGameMenuOptionsBase::EVT_Instant},
    {&VFoliageQuality, "UI_option_video_foliage", CGameMenuOptionsBase::EVT_Instant},
};

// The five settings that depend on the player's display. SkipDefault uses this to keep them out of
// a reset to defaults.
bool IsFullScreenVar(const CVar* var)
{
    return var == &VFullscreen || var == &VFullscreenMonitor || var == &VFullscreenAspect || var == &VFullscreenModes ||
           var == &VFullscreenRefreshes;
}
} // namespace

UniString SplitToWidth(UniString text, float width, String font)
{
    if (width < NoWidth)
        return UniString();
    TDynArray<UniString> lines;
    // The lines are measured in the given font, so the text must later be drawn in that same font
    // or the breaks will not fit the width.
    SplitToLines(text, width, font, lines);
    return UniString::Join(UniStringNewLine, lines);
}

CGameMenuOptionsGraphics::CGameMenuOptionsGraphics()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_video"))
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    // The state Undo goes back to if turning full screen off clears stereo. SaveChanges moves it
    // forward.
    m_stereoBaseline = VStereoEnable.GetValue();
    // Runs before AddRows so that the full-screen rows are made from variables whose values and
    // lists are already filled.
    FillFullScreenLists();
    AddRows();
    Show();
}

CGameMenuOptionsGraphics::~CGameMenuOptionsGraphics()
{
    m_layoutFont = String();
    m_gammaInfoLabel = nullptr;
    m_gammaTestLabel = nullptr;
    m_mode = String();
}

// Works down a chain in which each step needs the one before: the monitor gives the aspects,
// monitor and aspect give the modes, and all three give the refresh rates. m_monitor, m_aspect and
// m_mode record what the lists were filled for, and RefillRestoredLists compares against them.
void CGameMenuOptionsGraphics::FillFullScreenLists()
{
    GRender.VarRefreshAdapters();
    m_monitor = VFullscreenMonitor.GetInt();
    const int preferredAspect = GRender.VarRefreshAspects(m_monitor);
    // An empty text means that nothing has been chosen yet. The preferred aspect is then written
    // to the variable, so the row has a value to show; a stored choice is kept.
    if (VFullscreenAspect.GetValue().IsEmpty())
    {
        m_aspect = preferredAspect;
        VFullscreenAspect.ForceSet(m_aspect);
    }
    else
        m_aspect = VFullscreenAspect.GetInt();
    // Needs the final m_aspect, whether stored or preferred, since the modes offered depend on it.
    const String preferredMode = GRender.VarRefreshModes(m_monitor, m_aspect);
    m_mode = VFullscreenModes.GetValue();
    if (m_mode.IsEmpty())
    {
        m_mode = preferredMode;
        VFullscreenModes.ForceSet(m_mode);
    }
    GRender.VarRefreshRates(m_monitor, m_aspect, m_mode);
}

void CGameMenuOptionsGraphics::AddRows()
{
    const Ptr<CUIControl> none;
    AddVar(VFov, String("UI_option_video_fov"), false, EVT_Instant, 0, none, -1, false);
    AddVar(VGamma, String("UI_option_video_gamma"), false, EVT_Instant, 0, none, -1, false);

    const Ptr<CUIWindowSkin> skin = m_skin;
    // The zero width keeps the picture hidden until FitGammaPicture knows how wide the gamma row
    // is.
    m_gammaTestLabel = Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String("gamma_test"), Vec2(0.0f, PictureHeightLimit), LabelColour, String()));
    m_gammaTestLabel->m_imageFrame = true;
    m_gammaTestLabel->m_imageSortGroup = PictureSortGroup;
    m_gammaTestLabel->m_stretchImage = true;
    m_gammaTestLabel->SetMargin(skin ? skin->m_padding : 0.0f);
    AddControl(UniStringSpace, Ptr<CUIItem>(m_gammaTestLabel), LeftAlign, false);
    m_gammaInfoLabel =
        Ptr<CUIControlLabel>(new CUIControlLabel(UniString(), String(), TextSizeLimit, LabelColour, String()));
    // The same font with which FitGammaPicture breaks the text into lines.
    m_gammaInfoLabel->SetFont(skin ? skin->m_font5 : String());
    AddControl(UniStringSpace, Ptr<CUIItem>(m_gammaInfoLabel), LeftAlign, false);

    AddVar(VFullscreen, String("UI_option_video_full_screen"), false, EVT_Session, 0, none, -1, false);
    AddVar(VFullscreenMonitor, String("UI_option_video_full_screen_monitor"), true, EVT_SessionFull, 0, none, -1,
           false);
    AddVar(VFullscreenRefreshes, String("UI_option_video_full_screen_refresh_rate"), true, EVT_Session, 0, none, -1,
           false);
    AddVar(VFullscreenAspect, String("UI_option_video_full_screen_aspect"), false, EVT_Session, 0, none, -1, false);
    AddVar(VFullscreenModes, String("UI_option_video_full_screen_resolution"), false, EVT_Session, 0, none, -1, false);
    // Windowed mode locks only the monitor and the refresh rate. Aspect and resolution stay
    // editable. VarTempChanged applies the same rule when full screen is switched.
    const bool windowed = VFullscreen.GetInt() == 0;
    SetReadOnly(&VFullscreenMonitor, windowed);
    SetReadOnly(&VFullscreenRefreshes, windowed);
    AddVar(VVsync, String("UI_option_video_vert_synchr"), false, EVT_Session, 0, none, -1, false);
    AddVar(VAAQuality, String("UI_option_video_anti_alias"), false, EVT_Instant, 0, none, -1, false);

    TOptionSets presets;
    // The sets are looked up by name, so this separate list carries the order in which the names
    // are offered, from low to ultra.
    TDynArray<UniString> order;
    for (const SPreset& preset : Presets)
    {
        const UniString name = LocalisedText(preset.nameKey);
        TOptionSet values;
        // Values are stored as texts, which PresetValue supplies from shared strings.
        for (int i = 0; i < 10; ++i)
            values.Insert(PresetVars[i], PresetValue(preset.values[i]));
        presets.Insert(name, values);
        order.PushBack(name);
    }
    AddOptionsSet(LocalisedText("UI_option_video_overall"), presets, order);
    for (const SQualityRow& row : QualityRows)
        AddVar(*row.var, String(row.key), true, row.type, 0, none, -1, false);
}

// --- The full-screen lists ---

void CGameMenuOptionsGraphics::VarTempChanged(CVar* var, String value)
{
    // Undo restores the rows one by one; the lists follow afterwards.
    if (m_undoing)
        return;
    if (var == &VFullscreen)
    {
        if (std::atoi(value.c_str()) != 0)
        {
            SetReadOnly(&VFullscreenMonitor, false);
            SetReadOnly(&VFullscreenRefreshes, false);
            return;
        }
        // Has to be noted before the next statement clears the variable. Only a stereo setting
        // that was really on is remembered, so Undo does not touch it otherwise.
        if (VStereoEnable.GetInt() != 0)
            m_stereoCleared = true;
        VStereoEnable.ForceSet(0);
        for (CVar* row : {&VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes})
            Refresh(row, false);
        Refresh(&VStereoEnable, false);
        SetReadOnly(&VFullscreenMonitor, true);
        SetReadOnly(&VFullscreenRefreshes, true);
    }
    else if (var == &VFullscreenMonitor)
    {
        // Aspect and mode start over from what the new monitor prefers, because the old choices
        // may not exist on it.
        m_monitor = int(value.ToUInt());
        m_aspect = GRender.VarRefreshAspects(m_monitor);
        m_mode = GRender.VarRefreshModes(m_monitor, m_aspect);
        GRender.VarRefreshRates(m_monitor, m_aspect, m_mode);
        // The variables are written only after all lists are refilled, and the rows are refreshed
        // last, so they pick up both the new lists and the new values.
        VFullscreenAspect.ForceSet(m_aspect);
        VFullscreenModes.ForceSet(m_mode);
        for (CVar* row : {&VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes})
            Refresh(row, false);
    }
    else if (var == &VFullscreenAspect)
    {
        // The monitor stays as it is; only the modes and rates below the aspect are worked out
        // again.
        m_aspect = std::atoi(value.c_str());
        m_mode = GRender.VarRefreshModes(m_monitor, m_aspect);
        GRender.VarRefreshRates(m_monitor, m_aspect, m_mode);
        VFullscreenModes.ForceSet(m_mode);
        Refresh(&VFullscreenModes, false);
        Refresh(&VFullscreenRefreshes, false);
    }
    else if (var == &VFullscreenModes)
    {
        // The mode is the player's own edit, so neither its variable nor its row is written here,
        // only the rates that depend on it.
        m_mode = value;
        GRender.VarRefreshRates(m_monitor, m_aspect, m_mode);
        Refresh(&VFullscreenRefreshes, false);
    }
}

bool CGameMenuOptionsGraphics::Undo()
{
    // Must come first: the refill below compares the lists with the restored variables.
    const bool restored = CGameMenuOptionsBase::Undo();
    if (m_stereoCleared)
    {
        // Clearing stereo was a side effect of switching full screen off and not an edit of its
        // own row, so it is put back here. The flag is then dropped, so a second Undo does not
        // repeat it.
        VStereoEnable.ForceSet(m_stereoBaseline);
        m_stereoCleared = false;
        Refresh(&VStereoEnable, false);
    }
    RefillRestoredLists();
    return restored;
}

void CGameMenuOptionsGraphics::RefillRestoredLists()
{
    // An empty aspect counts as unchanged and is never converted to a number.
    const bool sameAspect = VFullscreenAspect.GetValue().IsEmpty() ? true : VFullscreenAspect.GetInt() == m_aspect;
    // If the restored values are those the lists were last filled for, the lists are already
    // right. If the monitor had been changed from 0 to 1 and Undo brings back 0, m_monitor is
    // still 1 and the refill runs.
    if (VFullscreenMonitor.GetInt() == m_monitor && sameAspect && VFullscreenModes.GetValue() == m_mode)
        return;
    // The rows take the restored values as they are: nothing cascades.
    m_undoing = true;
    FillFullScreenLists();
    for (CVar* row : {&VFullscreenMonitor, &VFullscreenAspect, &VFullscreenModes, &VFullscreenRefreshes})
        Refresh(row, false);
    // Cleared only after all four rows are refreshed. Left set, it would make VarTempChanged
    // ignore every later edit.
    m_undoing = false;
}

void CGameMenuOptionsGraphics::SaveChanges()
{
    CGameMenuOptionsBase::SaveChanges();
    // Read after the base class has saved, so what is in force now becomes the state for the next
    // Undo. Dropping the flag keeps a later Undo from bringing back stereo that the player has
    // accepted as off.
    m_stereoBaseline = VStereoEnable.GetValue();
    m_stereoCleared = false;
}

bool CGameMenuOptionsGraphics::SkipDefault(CVar* var) { return IsFullScreenVar(var); }

bool CGameMenuOptionsGraphics::ApplySession(bool full)
{
    GCommands.Execute(String(full ? "vid_restart_full" : "vid_restart"), CCommands::eCommandCallExecute);
    GInput.SetCursorLocked(false, true);
    return true;
}

bool CGameMenuOptionsGraphics::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenuOptionsBase::ProcessEvent(name, data, ticks, seconds))
        return true;
    // The event carries the variable's own name, so stereo changed from outside this page still
    // updates its row.
    if (name != VStereoEnable.GetName())
        return false;
    Refresh(&VStereoEnable, false);
    return true;
}

// --- The gamma picture ---

void CGameMenuOptionsGraphics::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CGameMenuOptionsBase::Render(position, size, clip);
    // Runs after the base class has drawn the rows, because it reads the size at which the gamma
    // row was rendered.
    FitGammaPicture();
}

void CGameMenuOptionsGraphics::FitGammaPicture()
{
    const CVarInfo* gamma = FindVar(&VGamma);
    // Stays 0 when the gamma row or its control is missing.
    const float width = gamma && gamma->control ? gamma->control->m_renderSize.x : 0.0f;
    const float height = float(GRender.m_renderHeight);
    const Ptr<CUIWindowSkin> skin = m_skin;
    const String font = skin ? skin->m_font5 : String();
    // Exact comparison is enough, as any difference should cause a new fitting. In the usual frame
    // nothing has changed, and the costly line breaking is skipped.
    const bool unchanged = width == m_layoutGammaWidth && height == m_layoutViewportHeight && font == m_layoutFont;
    if (!unchanged)
    {
        // A new viewport height that the row's width has not followed yet:
        // nothing shows until the layout catches up.
        const bool stale = (height < m_layoutViewportHeight && width >= m_layoutGammaWidth) ||
                           (height > m_layoutViewportHeight && width <= m_layoutGammaWidth);
        // Say the last fitting was for height 1080 and width 600. At height 720 with the width
        // still 600 the row has not followed yet, so picture and text are hidden. Once the width
        // has dropped to 400 the fitting goes ahead. The remembered sizes are not updated here, so
        // the test is repeated next frame. A width that changes at the same height is never stale.
        if (stale)
        {
            if (m_gammaTestLabel->m_imageBox != Vec2(0.0f, 0.0f))
            {
                // A new version is announced only when the box really changes, so waiting several
                // frames for the layout costs nothing more.
                m_gammaTestLabel->m_imageBox = Vec2(0.0f, 0.0f);
                m_gammaTestLabel->SetNewVersion();
            }
            m_gammaInfoLabel->SetValue(UniString());
        }
        else
        {
            m_layoutViewportHeight = height;
            m_layoutGammaWidth = width;
            m_layoutFont = font;
            // The margin is taken off on both sides, with one more unit to stay inside the row: a
            // width of 600 and a margin of 10 leave 579.
            const Vec2 box(width - 1.0f - 2.0f * m_gammaTestLabel->m_margin, FittedPictureHeightLimit);
            if (m_gammaTestLabel->m_imageBox != box)
            {
                m_gammaTestLabel->m_imageBox = box;
                m_gammaTestLabel->SetNewVersion();
            }
            const float margin = skin ? skin->m_padding : 0.0f;
            // Wraps to the same inner width as the picture, but takes the margin from the skin's
            // padding. In a row too narrow for its margins the width turns negative and
            // SplitToWidth returns an empty text.
            const UniString text = SplitToWidth(GLocStringTable.GetString(String("UI_option_video_gamma_info")),
                                                width - 1.0f - 2.0f * margin, font);
            // An empty font on the label means that it draws in the skin's font, so that one is
            // compared. Comparing the empty name would report a difference where none can be seen.
            const String labelFont =
                m_gammaInfoLabel->m_font.IsEmpty() ? m_gammaInfoLabel->GetSkinFont() : m_gammaInfoLabel->m_font;
            if (m_gammaInfoLabel->GetAsString() != text || labelFont != font)
            {
                m_gammaInfoLabel->SetValue(text);
                m_gammaInfoLabel->SetFont(font);
            }
        }
    }
    // Outside the fitting test on purpose: a dialog can open or close without any change of size,
    // and the picture must move below it in that same frame.
    m_gammaTestLabel->m_imageSortGroup =
        CUIDialogs::m_dialogsActive != 0 ? PictureSortGroupUnderDialog : PictureSortGroup;
}

// The menu skin: Init's second stage of the manager (the menu video
// instance, the skin's tables, the script stack and the queued pushes), and
// the fonts and metrics chosen anew for every screen height.
//
// Font sizes: every name is ui_font + "_" + a size clamped to
// [ui_font_size_min, ui_font_size_max]. The body font grows or shrinks from
// its current size towards the height ui_font_scale x H, as the font
// renderer measures it; the other five follow it at fixed steps.
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuSkinFonts.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/video/VideoPlayer.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

namespace
{
// Adapts the renderer's member call to the plain function type of GMenuFontHeight. It is the
// height source in use until another is installed, and the font search goes through the service,
// not through GFontRender directly.
float FontRendererHeight(const String& font) { return GFontRender.GetFontHeight(font); }

// Has to equal the first row's height in FontMetrics: from here up InterpolateFontMetrics copies
// that row, and below it the search for a pair of rows starts at index 1.
constexpr float FullScreenRow = 1400.0f;
constexpr unsigned PrimaryFocusColor = 0xFFFFFFFF;
constexpr float ButtonHeightFactor = 1.15f;
constexpr float FocusPulseRate = 8.0f;
constexpr float TextShadowAlpha = 0.18f;
// Goes into both m_captionAlign and m_styleMode in BuildSkin, so a change here alters the two
// together.
constexpr int CentredAlign = 2;
constexpr float WindowPaddingYFactor = 0.8f;
constexpr float ItemSpacingFactor = 2.0f;

String FontName(const String& base, int size) { return base + String::PrintfToString("%d", size); }

// Reads ui_font anew at each call and already ends in the underscore, so FontName only appends the
// number. A changed ui_font reaches the skin when ApplyScreenHeight next runs.
String FontBase() { return VUIFont.GetValue() + StringUnderscore; }

// One row of the style table in FillSkinTables. The name is a pointer to a global string, not a
// copy, so that string must outlive the static table. Nine slots fit the largest type, FRAME9;
// slots a row doesn't list are null.
struct SSkinStyle
{
    const String* m_name;
    CUIWindowSkin::ESkinStyleType m_type;
    const char* m_textures[9];
};
} // namespace

// constinit fixes the default at compile time, so the service already holds a function when other
// files' static objects are constructed.
constinit TInstalledService<MenuFontHeight> GMenuFontHeight{FontRendererHeight};

// Rows must stay in falling order of screen height, because InterpolateFontMetrics takes the first
// one not above the height and blends it with its predecessor. The last row also supplies
// BuildSkin's starting metrics. The font size is 0 in every row, which ApplyScreenHeight turns
// into a size by clamping.
const CGameMenuManager::SFontMetrics CGameMenuManager::FontMetrics[FontMetricsRows] = {
    {1400.0f, 0, 0.0f, 7.0f, 33.0f, 10.5f}, {1200.0f, 0, 0.0f, 6.5f, 31.5f, 9.0f},
    {1080.0f, 0, 0.0f, 6.0f, 30.0f, 7.5f},  {960.0f, 0, 0.0f, 5.0f, 27.0f, 6.0f},
    {768.0f, 0, 0.0f, 4.0f, 24.0f, 4.5f},   {720.0f, 0, 0.0f, 3.5f, 22.5f, 3.0f},
    {600.0f, 0, 0.0f, 3.0f, 21.0f, 3.0f},   {480.0f, 0, 0.0f, 2.0f, 15.0f, 3.0f},
};

int ClampMenuFontSize(int size)
{
    if (size < VUIFontSizeMin.GetInt())
        return VUIFontSizeMin.GetInt();
    return std::min(size, VUIFontSizeMax.GetInt());
}

// The result depends on the side it starts from. If a font's height equalled its size and the
// target were 23.5, a start at 20 would climb to 23 and stop, as 24 is too high, while a start at
// 30 would come down to 24 and stop, as 23 no longer exceeds the target.
int SearchMenuFontSize(const String& base, int size, float targetHeight)
{
    const bool growing = targetHeight >= GMenuFontHeight.Get()(FontName(base, size));
    const int direction = growing ? 1 : -1;
    for (;;)
    {
        const int candidate = ClampMenuFontSize(size + direction);
        // The clamp gave back the same size, so a limit is reached. This is what ends the loop
        // when no font on the way crosses the target.
        if (candidate == size)
            return size;
        const float height = GMenuFontHeight.Get()(FontName(base, candidate));
        // The candidate is the first size past the target, so the last accepted size is returned,
        // not the candidate. A height equal to the target is accepted when growing and refused
        // when shrinking.
        if (growing ? height > targetHeight : height <= targetHeight)
            return size;
        size = candidate;
    }
}

// A height of 1000 picks the 960 row with 1080 above it: t = 40 / 120, about 0.33, so a value of 5
// below and 6 above becomes about 5.33. A height that equals a row gives t = 0 and that row's own
// values. On false, out is left untouched.
bool InterpolateFontMetrics(float height, CGameMenuManager::SFontMetrics& out)
{
    const CGameMenuManager::SFontMetrics* rows = CGameMenuManager::FontMetrics;
    if (height >= FullScreenRow)
    {
        out = rows[0];
        return true;
    }
    for (int i = 1; i < CGameMenuManager::FontMetricsRows; ++i)
    {
        const CGameMenuManager::SFontMetrics& row = rows[i];
        if (row.m_screenHeight > height)
            continue;
        const CGameMenuManager::SFontMetrics& above = rows[i - 1];
        const float t = (height - row.m_screenHeight) / (above.m_screenHeight - row.m_screenHeight);
        auto mix = [t](float high, float low) { return (high - low) * t + low; };
        out.m_screenHeight = height;
        // The cast drops the fraction, so a blended size rounds towards zero.
        out.m_fontSize =
            static_cast<int>(mix(static_cast<float>(above.m_fontSize), static_cast<float>(row.m_fontSize)));
        out.m_windowPadding = mix(above.m_windowPadding, row.m_windowPadding);
        out.m_spacing = mix(above.m_spacing, row.m_spacing);
        out.m_scrollBarSize = mix(above.m_scrollBarSize, row.m_scrollBarSize);
        out.m_controlPadding = mix(above.m_controlPadding, row.m_controlPadding);
        return true;
    }
    return false;
}

// --- Init ---

void CGameMenuManager::Init()
{
    // Order matters from here on: the skin is built first, then the script stack is bound and its
    // own Init is called, and only then are the queued pushes handed to it.
    m_menuVideoId = GVideoPlayer.CreateInstance("menu", true, 200);
    BuildSkin();
    m_scriptMenuManager = GSquirrel.m_rootTable.GetSubElement(GSQStr_q_menuManager);
    m_stackBound.store(true, std::memory_order_release);
    // Without the script object just this call is skipped; the queue below is still drained and
    // the manager still becomes initialized.
    if (!m_scriptMenuManager.IsNull())
        CScriptCallObject(m_scriptMenuManager).CallMethod(GSQStr_Init);
    // The queue is drained before m_initialized is published: the main
    // thread's pushes meanwhile still queue, behind the ones before them.
    bool resize = false;
    for (;;)
    {
        String id;
        {
            // The lock covers only the look at the queue and the removal of one id. PushToScript
            // runs after it is released, so other threads can go on queueing while the script
            // works.
            CMutex::CScopedLock lock(&m_pendingLock);
            if (m_pendingPushes.Count() == 0)
            {
                m_pendingPushes.Clear();
                // Published under the same lock that found the queue empty. ProcessEvent tests the
                // flag under this lock too, so a resize either sets m_resizePending before it is
                // read here or sees the manager initialized; none falls between.
                m_initialized.store(true, std::memory_order_release);
                resize = m_resizePending;
                m_resizePending = false;
                break;
            }
            id = m_pendingPushes[0];
            m_pendingPushes.RemoveAt(0);
        }
        // Asked again for each id, since an earlier push may have changed the answer. A refused id
        // has already left the queue and is dropped.
        if (!PushRefused())
            PushToScript(id, 0);
    }
    // A resize before Init is handled on the main thread, as any other.
    if (resize)
        GEventManager.AsyncEvent(GEventViewportResized, nullptr, this);
}

// Fills a new skin with values that hold until ApplyScreenHeight first runs. The fixed sizes here
// are not clamped to the ui_font_size limits; the later ones are.
void CGameMenuManager::BuildSkin()
{
    m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
    CUIWindowSkin& skin = *m_skin;
    skin.m_plainControls = false;
    const String base = FontBase();
    skin.m_contentGapScale = 0.0f;
    skin.m_drawWindowBorder = false;
    skin.m_captionAlign = CentredAlign;
    skin.m_transparency = 1.0f;
    // Replaces the whole colour table, so it has to come before FillSkinTables, which then
    // overwrites its own entries. Colours not named there keep the default skin's value.
    if (GUIFormsManager.m_defaultSkin)
        skin.m_colors = GUIFormsManager.m_defaultSkin->m_colors;
    skin.m_font = FontName(base, 32);
    skin.m_font4 = FontName(base, 34);
    // This 36 is also the starting point for the floating messages: the first resize measures
    // their shift against it.
    skin.m_font2 = FontName(base, 36);
    skin.m_font5 = FontName(base, 30);
    skin.m_hintFont = FontName(base, 28);
    skin.m_captionFont = FontName(base, 34);
    skin.m_windowVuriviru = String("vx\\menu\\window_3x1");
    skin.m_hoverZoom = ButtonHeightFactor;
    skin.m_textShift = VUIFontVerticalShift.GetFloat();
    skin.m_styleMode = CentredAlign;
    skin.m_focusPulseSpeed = FocusPulseRate;
    FillSkinTables();
    skin.m_padding = 0.0f;
    skin.m_shadow = false;
    skin.m_shadowOffset = Vec2(0.0f, 0.0f);
    skin.m_shadowAlpha = TextShadowAlpha;
    // Until the first resize the metrics are those of the smallest screen.
    const SFontMetrics& smallest = FontMetrics[FontMetricsRows - 1];
    skin.m_spacing = smallest.m_spacing;
    skin.m_scrollBarWidth = smallest.m_scrollBarSize;
    // The x spacing is not set in this method, so y follows the value the new skin came with.
    // ApplyScreenHeight sets x from the table and derives y again.
    skin.m_windowSpacing.y = skin.m_windowSpacing.x * WindowPaddingYFactor;
    skin.m_containerSpacing = smallest.m_spacing * ItemSpacingFactor;
}

void CGameMenuManager::FillSkinTables()
{
    CUIWindowSkin& skin = *m_skin;
    const String select("gui/gui/select");
    skin.m_sounds[GUISkinSoundButtonClicked] = String("gui/gui/selected-load");
    skin.m_sounds[GUISkinSoundButtonHover] = String("gui/gui/menu_options_highlight");
    skin.m_sounds[GUISkinSoundComboBoxClicked] = select;
    skin.m_sounds[GUISkinSoundFocusNext] = select;
    skin.m_sounds[GUISkinSoundCheckBoxClicked] = select;
    skin.m_sounds[GUISkinSoundListBoxClicked] = select;
    skin.m_sounds[GUISkinSoundSliderClicked] = select;
    skin.m_sounds[GUISkinSoundLineEditKeys] = select;
    skin.m_sounds[GUISkinSoundWindowCreated] = String();
    skin.m_sounds[GUISkinSoundWindowDestroyed] = String();

    skin.m_colors[GUIWindowColorPrimary] = 0xFFFFFFFF;
    // The manager's own copy of the focus colour, equal to the GUIWindowColorPrimaryFocus entry
    // below; change the two together if they are to stay equal.
    m_primaryFocusColor = PrimaryFocusColor;
    const std::pair<const String*, unsigned> colours[] = {
        {&GUIWindowColorPrimaryFocus, 0xFFFFFFFF},      {&GUIWindowColorPrimaryRO, 0xFF7F3333},
        {&GUIWindowColorPrimaryROComboBox, 0xFF410001}, {&GUIWindowColorPrimaryROListBox, 0xFF410001},
        {&GUIWindowColorWindowBorder, 0x00000000},      {&GUIWindowColorWindowTop, 0x00000000},
        {&GUIWindowColorWindowInside, 0x00000000},      {&GUIWindowColorFocus, 0xFF700101},
        {&GUIWindowColorComboBackground, 0xFF4F0002},   {&GUIWindowColorCursor, 0x99FFFFFF},
        {&GUIWindowColorSelection, 0x44FFFFFF},         {&GUIWindowColorButtonBorder, 0x00000000},
        {&GUIWindowColorButtonBorderRO, 0x00000000},    {&GUIWindowColorButtonBackground, 0x00000000},
    };
    for (const auto& [key, colour] : colours)
        skin.m_colors[*key] = colour;

    const String atlas = VUITexturesAtlas.GetValue();
    if (!atlas.IsEmpty())
        skin.SetAtlas(atlas);

    using E = CUIWindowSkin::ESkinStyleType;
    // The order of the names in a row is the contract with the switch below, which finds textures
    // by index alone: left to right, then top to bottom.
    static const SSkinStyle Styles[] = {
        {&GUISkinStyleButtonMenu,
         E::SKIN_STYLE_HORIZONTAL3,
         {"ui_button_menu_left", "ui_button_menu_center", "ui_button_menu_right"}},
        {&GUISkinStyleButtonLight,
         E::SKIN_STYLE_HORIZONTAL3,
         {"ui_button_1_left", "ui_button_1_center", "ui_button_1_right"}},
        {&GUISkinStyleButtonHeavy,
         E::SKIN_STYLE_HORIZONTAL3,
         {"ui_button_2_left", "ui_button_2_center", "ui_button_2_right"}},
        {&GUISkinStyleLabel, E::SKIN_STYLE_HORIZONTAL3, {"ui_label_left", "ui_label_center", "ui_label_right"}},
        {&GUISkinStyleTextEdit, E::SKIN_STYLE_HORIZONTAL3, {"ui_edit_left", "ui_edit_center", "ui_edit_right"}},
        {&GUISkinStyleCheckBoxBg, E::SKIN_STYLE_SINGLE, {"ui_checkbox"}},
        {&GUISkinStyleCheckBoxMark, E::SKIN_STYLE_SINGLE, {"ui_checkbox_mark"}},
        {&GUISkinStyleSliderBg, E::SKIN_STYLE_SINGLE, {"ui_slider_bg"}},
        {&GUISkinStyleSliderButton, E::SKIN_STYLE_SINGLE, {"ui_slider_mark"}},
        {&GUISkinStyleComboBoxBg, E::SKIN_STYLE_HORIZONTAL3, {"ui_combo_left", "ui_combo_center", "ui_combo_right"}},
        {&GUISkinStyleComboBoxArrorBg, E::SKIN_STYLE_SINGLE, {"ui_combo_arrow_bg"}},
        {&GUISkinStyleComboBoxArrorMark, E::SKIN_STYLE_SINGLE, {"ui_combo_arrow"}},
        {&GUISkinStyleComboBoxDropDown,
         E::SKIN_STYLE_FRAME9,
         {"ui_combo_box_bg_top_left", "ui_combo_box_bg_top", "ui_combo_box_bg_top_right", "ui_combo_box_bg_middle_left",
          "ui_combo_box_bg_middle", "ui_combo_box_bg_middle_right", "ui_combo_box_bg_bottom_left",
          "ui_combo_box_bg_bottom", "ui_combo_box_bg_bottom_right"}},
        {&GUISkinStyleListBox,
         E::SKIN_STYLE_FRAME9,
         {"ui_box_bg_top_left", "ui_box_bg_top", "ui_box_bg_top_right", "ui_box_bg_middle_left", "ui_box_bg_middle",
          "ui_box_bg_middle_right", "ui_box_bg_bottom_left", "ui_box_bg_bottom", "ui_box_bg_bottom_right"}},
        {&GUISkinStyleWindowSeparator, E::SKIN_STYLE_SINGLE, {"ui_scroll_h_bg"}},
        {&GUISkinStyleDialogSeparator, E::SKIN_STYLE_SINGLE, {"ui_slider_bg"}},
        {&GUISkinStyleScrollVerticalBg, E::SKIN_STYLE_SINGLE, {"ui_scroll_v_bg"}},
        {&GUISkinStyleScrollVerticalButton,
         E::SKIN_STYLE_VERTICAL3,
         {"ui_scroll_v_button_top", "ui_scroll_v_button_middle", "ui_scroll_v_button_bottom"}},
        {&GUISkinStyleScrollHorizontalBg, E::SKIN_STYLE_SINGLE, {"ui_scroll_h_bg"}},
        {&GUISkinStyleScrollHorizontalButton,
         E::SKIN_STYLE_HORIZONTAL3,
         {"ui_scroll_h_button_left", "ui_scroll_h_button_center", "ui_scroll_h_button_right"}},
        {&GUISkinStyleImageFrame,
         E::SKIN_STYLE_FRAME8,
         {"ui_frame_image_top_left", "ui_frame_image_top", "ui_frame_image_top_right", "ui_frame_image_middle_left",
          "ui_frame_image_middle_right", "ui_frame_image_bottom_left", "ui_frame_image_bottom",
          "ui_frame_image_bottom_right"}},
        {&GUISkinStyleHintBg, E::SKIN_STYLE_HORIZONTAL3, {"ui_hint_left", "ui_hint_center", "ui_hint_right"}},
    };
    // Slots a row leaves out are null and become empty names, so a SINGLE style passes one real
    // name and two empty ones.
    auto name = [](const char* text) { return text ? String(text) : String(); };
    for (const SSkinStyle& style : Styles)
    {
        CUIWindowSkin::CSkinStyle& created = skin.CreateStyle(*style.m_name, style.m_type);
        const char* const* t = style.m_textures;
        switch (style.m_type)
        {
            case E::SKIN_STYLE_FRAME8:
                // Rows of three, two and three.
                created.AddTextures(name(t[0]), name(t[1]), name(t[2]), String(), String());
                // The middle row has no centre piece, only left and right. The bottom row
                // therefore starts at index 5, not at 6 as in FRAME9.
                created.AddTextures(name(t[3]), name(t[4]), String(), String(), String());
                created.AddTextures(name(t[5]), name(t[6]), name(t[7]), String(), String());
                break;
            case E::SKIN_STYLE_FRAME9:
                for (int row = 0; row < 3; ++row)
                    created.AddTextures(name(t[row * 3]), name(t[row * 3 + 1]), name(t[row * 3 + 2]), String(),
                                        String());
                break;
            // Covers the single and three-part types, which need one row. Only the first three
            // names are read here, so a new type with more textures needs its own case.
            default: created.AddTextures(name(t[0]), name(t[1]), name(t[2]), String(), String()); break;
        }
    }
}

// --- Resize ---

bool CGameMenuManager::ProcessEvent(String name, void*, int, float)
{
    // Other events are answered with false and leave the manager unchanged.
    if (name != GEventViewportResized)
        return false;
    {
        CMutex::CScopedLock lock(&m_pendingLock);
        // Until Init has finished, the skin may still be half built on its thread, so the resize
        // is only noted. One flag is enough for several resizes, because the height is read when
        // the event is handled, not stored with it.
        if (!m_initialized.load(std::memory_order_acquire))
        {
            m_resizePending = true;
            return true;
        }
    }
    ApplyScreenHeight(static_cast<float>(GRender.m_renderHeight));
    return true;
}

// Sets metrics first, then the body font, then the fonts derived from it, and last tells the
// listeners, so they find a complete skin.
void CGameMenuManager::ApplyScreenHeight(float height)
{
    if (!m_skin)
        return;
    CUIWindowSkin& skin = *m_skin;
    const String base = FontBase();
    SFontMetrics row{};
    // Below 480 this fails, and the skin keeps its current metrics and body font; the font search
    // then starts from that current size.
    if (InterpolateFontMetrics(height, row))
    {
        // The table's size is 0, so the clamp yields ui_font_size_min whenever that is not
        // negative. From 480 up the search thus starts at the minimum and the previous size has no
        // influence on the result.
        skin.m_font = FontName(base, ClampMenuFontSize(row.m_fontSize));
        skin.m_windowSpacing.x = row.m_windowPadding;
        skin.m_spacing = row.m_spacing;
        skin.m_scrollBarWidth = row.m_scrollBarSize;
        skin.m_padding = row.m_controlPadding;
    }
    skin.m_windowSpacing.y = skin.m_windowSpacing.x * WindowPaddingYFactor;
    skin.m_containerSpacing = skin.m_spacing * ItemSpacingFactor;
    // Must be read before m_font2 is overwritten below, since the size is kept nowhere but in the
    // font's name.
    const int oldHugeSize = GetFontSize(skin.m_font2);
    const int size = SearchMenuFontSize(base, GetFontSize(skin.m_font), height * VUIFontScale.GetFloat());
    skin.m_font = FontName(base, size);
    // Each step is clamped by itself, so the fonts draw together near a limit. With a maximum of
    // 40 and a body of 38, both +4 and +2 give 40.
    skin.m_font2 = FontName(base, ClampMenuFontSize(size + 4));
    skin.m_font4 = FontName(base, ClampMenuFontSize(size + 2));
    skin.m_font5 = FontName(base, ClampMenuFontSize(size - 2));
    skin.m_hintFont = FontName(base, ClampMenuFontSize(size - 4));
    // The caption takes the largest font, four sizes above the body, whereas BuildSkin starts it
    // only two above.
    skin.m_captionFont = skin.m_font2;
    // The heights are dropped; the calls just put every chosen name through the font height
    // service before the change is announced. The search measured only the sizes it tried.
    for (const String* font :
         {&skin.m_font, &skin.m_font2, &skin.m_font4, &skin.m_font5, &skin.m_hintFont, &skin.m_captionFont})
        GMenuFontHeight.Get()(*font);
    GUIFormsManager.UpdateCursor();
    GEventManager.AsyncEvent(GEventSkinChanged, m_skin.Get(), nullptr);
    // The floating messages move by as many sizes as the huge font did.
    const int delta = GetFontSize(skin.m_font2) - oldHugeSize;
    for (auto& entry : m_floatingMessages)
        entry.second.m_font = FontName(base, ClampMenuFontSize(GetFontSize(entry.second.m_font) + delta));
    GLogSystem.PrintF(nullptr, LOG_INFO, "Menu skin: screen height %d, fonts %s %s %s %s %s %s\n",
                      static_cast<int>(height), skin.m_font.c_str(), skin.m_font2.c_str(), skin.m_captionFont.c_str(),
                      skin.m_font4.c_str(), skin.m_font5.c_str(), skin.m_hintFont.c_str());
}

// Before BuildSkin has made a skin, callers get a fixed name of the same form, base, underscore
// and size.
String CGameMenuManager::GetSkinFont() const { return m_skin ? m_skin->m_font : String("vx_20"); }

void OnMenuManagerVarChanged(String name, CVar* var)
{
    // A change that comes before the skin exists is not lost, as BuildSkin reads the variable
    // itself. The shift needs no new fonts, so it is written straight into the skin.
    if (name == VUIFontVerticalShift.GetName() && GGameMenuManager.m_skin)
        GGameMenuManager.m_skin->m_textShift = var->GetFloat();
}

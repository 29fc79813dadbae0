// The controls page: its rows, the pad-following read-only state, the two
// sub-page buttons, and PrintText.
#include "engine/menus/GameMenuOptionsControls.h"

#include "engine/console/CVar.h"
#include "engine/input/GamepadInput.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UITextFitting.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

namespace
{
// A text wider than this part of the viewport height gets a smaller font.
constexpr float PrintTextWidthFraction = 0.25f;
constexpr ESortGroup PrintTextGroup = SG_HUD3;

// Builds one sub-page button for the constructor. The caption gets the margin text on both sides,
// and the observer is what brings a press back to OnControlValueChanged.
Ptr<CUIControlButton> SubPageButton(const char* key, CUIItemObserver* observer)
{
    Ptr<CUIControlButton> button(
        new CUIControlButton(GUIMenuButtonCaptionMargin + LocalisedText(key) + GUIMenuButtonCaptionMargin, false));
    button->m_style = GUISkinStyleButtonHeavy;
    button->SetObserver(observer);
    return button;
}
} // namespace

void AddInstantVar(CGameMenuOptionsBase& page, CVar& var, const char* key)
{
    page.AddVar(var, String(key), false, CGameMenuOptionsBase::EVT_Instant, 0, Ptr<CUIControl>(), -1, false);
}

// Rows appear in the order they are added here, so moving a call moves its row. The two buttons
// are also kept as members because OnControlValueChanged tells them apart by pointer.
CGameMenuOptionsControls::CGameMenuOptionsControls()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_controls"))
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    AddInstantVar(*this, VAllowAttackAsUse, "UI_option_controls_attack_to_use");
    AddCaption(LocalisedText("UI_option_controls_mouse_settings"));
    AddInstantVar(*this, VMouseSensitivity, "UI_option_controls_mouse_sens");
    AddInstantVar(*this, VMouseInvert, "UI_option_controls_mouse_invert");
    AddInstantVar(*this, VMouseSmooth, "UI_option_controls_mouse_smooth");
    AddCaption(LocalisedText("UI_option_controls_pad_settings"));
    m_padLayoutButton = SubPageButton("UI_option_controls_pad_layout2", this);
    AddControl(LocalisedText("UI_option_controls_pad_layout"), Ptr<CUIItem>(m_padLayoutButton), -1, false);
    AddInstantVar(*this, VPadAutoAim, "UI_option_controls_pad_autoaim");
    AddInstantVar(*this, VPadLookSensitivityX, "UI_option_controls_pad_sens_x");
    AddInstantVar(*this, VPadLookSensitivityY, "UI_option_controls_pad_sens_y");
    AddInstantVar(*this, VPadLookInvert, "UI_option_controls_pad_invert");
    AddInstantVar(*this, VPadVibration, "UI_option_controls_pad_vibration");
    m_keysButton = SubPageButton("UI_menu_options_controls_keys", this);
    m_keysButton->m_fixedSize = true;
    // The same object as m_keysButton, not a second button: the base class gets it through
    // m_extraButton, while the member serves for the comparison on a press.
    m_extraButton = m_keysButton;
    // Keyed by the same ids that OnControlValueChanged pushes, so each sub-page id leads back to
    // the button that opened it.
    m_focusTargets.Insert(GMenuGameIdOptionsControlsKeys, Ptr<CUIItem>(m_keysButton));
    m_focusTargets.Insert(GMenuGameIdOptionsControlsPad, Ptr<CUIItem>(m_padLayoutButton));
    Show();
}

CGameMenuOptionsControls::~CGameMenuOptionsControls()
{
    m_padLayoutButton = nullptr;
    m_keysButton = nullptr;
}

void CGameMenuOptionsControls::Destroy() { CGameMenuOptionsBase::Destroy(); }

void CGameMenuOptionsControls::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CGameMenuOptionsBase::Render(position, size, clip);
    FollowGamepad();
}

void CGameMenuOptionsControls::FollowGamepad()
{
    // Read afresh on each call, so no connect or disconnect event is needed. The list below must
    // name every pad row the constructor adds; one left out would stay editable without a pad.
    const bool noPad = !GGamepadInput.m_state.connected;
    for (CVar* var : {&VPadLookSensitivityX, &VPadLookSensitivityY, &VPadLookInvert, &VPadVibration, &VPadAutoAim})
        SetReadOnly(var, noPad);
    if (m_padLayoutButton)
        m_padLayoutButton->SetReadOnly(noPad);
}

void CGameMenuOptionsControls::OnControlValueChanged(Ptr<CUIControl> control)
{
    // Points at a global id, not at anything the page owns, so it stays valid across the Reset
    // below. Null means the control is neither sub-page button, and the base class handles it.
    const String* target = nullptr;
    // The null test comes first because a null control would otherwise equal a button member that
    // is null.
    if (control && control == Ptr<CUIControl>(m_keysButton))
        target = &GMenuGameIdOptionsControlsKeys;
    else if (control && control == Ptr<CUIControl>(m_padLayoutButton))
        target = &GMenuGameIdOptionsControlsPad;
    if (!target)
    {
        CGameMenuOptionsBase::OnControlValueChanged(control);
        return;
    }
    // The reset may let the manager's reference go.
    const Ptr<CUIItem> self(this);
    GGameMenuManager.Reset(false, false);
    GGameMenuManager.Push(*target, 0);
}

void PrintText(UniString text, unsigned colour, Vec2 position, bool leftAligned)
{
    PrintPreparedText(PreparePrintText(text, leftAligned), colour, position);
}

SMenuPrintedText PreparePrintText(const UniString& text, bool leftAligned)
{
    SMenuPrintedText prepared;
    if (text.IsEmpty())
        return prepared;
    String font = GGameMenuManager.GetSkinFont();
    // Measured before MatchFont can pick a smaller font, so lines of different lengths keep the
    // same vertical offset: a skin font 20 high gives 10 either way.
    const float height = GFontRender.GetFontHeight(font);
    prepared.m_upper = UniString(text.GetBuffer().ToUpper());
    // With an output height of 1080 the limit is 270. The upper-case text is what gets fitted,
    // since that is what is drawn and its width can differ from the original's.
    MatchFont(PrintTextWidthFraction * float(GRender.m_outputHeight), font, 1.0f, prepared.m_upper, -1.0f, 0);
    prepared.m_offsetX = leftAligned ? 0.0f : -GFontRender.GetSize(prepared.m_upper.c_str(), font);
    prepared.m_offsetY = 0.5f * height;
    prepared.m_font = font;
    return prepared;
}

void PrintPreparedText(const SMenuPrintedText& text, unsigned colour, Vec2 position)
{
    // Covers the empty result PreparePrintText returns for empty text, whose font name was never
    // set.
    if (text.m_upper.IsEmpty())
        return;
    GFontRender.Print(Vec2(position.x + text.m_offsetX, position.y + text.m_offsetY), colour, text.m_upper.c_str(),
                      text.m_font, CFontRender::FONT_FLAG_PIXEL_SNAP, PrintTextGroup, 1.0f, 0.0f, nullptr, 0);
}

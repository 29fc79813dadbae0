// The game page's custom crosshair block: its layout, the count of
// crosshair images, and the preview restyled from the six variables.
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuOptionsGame.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIDialogContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalVars.h"

#include <cstdio>

namespace
{
constexpr unsigned White = 0xFFFFFFFFu;
// The preview is a square of this part of the viewport height.
constexpr float PreviewSizeFraction = 0.12f;
// Its margin, in the skin's label margins.
constexpr float PreviewMarginScale = 1.5f;
// The preview plays over every other window animation.
constexpr float PreviewDrawOrder = 100000.0f;
constexpr int CentredBothWays = 2050;
constexpr int CentredVertically = 2048;
// The colour box: swatches seven rows down, four characters wide.
constexpr int ColourRows = 7;
constexpr int ColourWidthChars = 4;
// The sliders of the two float variables, without a number beside them.
constexpr int PlainSliderStyle = 4;

// The curve holds one node, the value at time 0.
void SetSingleNode(CVuriviruObject& item, CVuriviruCurvePtr& curve, float value)
{
    // CheckCurve comes first because the curve is used through its pointer right after. Clear then
    // drops the node of the previous edit, so repeated restyling does not pile up nodes.
    item.CheckCurve(curve);
    curve->Clear();
    curve->AddNode(Vec2(0.0f, value), false, false, false, Vec2::ZERO, Vec2::ZERO, -1.0f);
}

bool ImageExists(const String& name, const CVuriviruAtlasPtr& atlas)
{
    // With an atlas only its entries count: a texture of the same name outside it is not looked
    // for.
    if (atlas)
        return atlas->FindEntry(name) != nullptr;
    CTextureRes* texture = GTexRes.GetRes(name, 0);
    if (!texture)
        return false;
    // A missing texture can come back as the default resource, so a non-null result alone does not
    // prove that the image exists. The comparison is made before the reference from GetRes is
    // given back, and the reference is returned in both cases.
    const bool found = !GTexRes.IsDefaultRes(texture);
    texture->RemoveRef(0);
    return found;
}
} // namespace

// Kept as text because the combo box offers strings and the colour variable stores one;
// RefreshCustomCrosshair turns it into a number. The array has the declared size, so adding or
// removing a swatch means changing CrosshairColourCount as well.
const char* const CGameMenuOptionsGame::CrosshairColours[CrosshairColourCount] = {
    "0xFFFFFFFF", "0xFFFF0000", "0xFFFF7700", "0xFFFFFF00", "0xFF77FF00", "0xFF00FF00",
    "0xFF00FF77", "0xFF00FFFF", "0xFF0077FF", "0xFF0000FF", "0xFF7700FF", "0xFFFF00FF",
    "0xFFFF0077", "0xFFBBBBBB", "0xFF888888", "0xFF444444", "0xFF000000"};

// Two digits with a leading zero: type 3 gives "hud_a_crosshair_03" and type 12
// "hud_a_crosshair_12". Image files and atlas entries must follow this pattern to be found.
String CGameMenuOptionsGame::CrosshairImage(int type) { return String::PrintfToString("hud_a_crosshair_%02i", type); }

int CGameMenuOptionsGame::CountCrosshairTypes(const CVuriviruObjectPtr& preview)
{
    const CVuriviruAtlasPtr atlas = preview ? preview->m_atlas : CVuriviruAtlasPtr();
    int count = 0;
    // Counting stops at the first gap: with images 01, 02 and 04 the result is 2, and 04 cannot be
    // chosen. The count is therefore also the highest type that is valid on the slider.
    while (ImageExists(CrosshairImage(count + 1), atlas))
        ++count;
    return count;
}

CVuriviruObjectPtr CGameMenuOptionsGame::PreviewRoot() const
{
    // The label is null until AddCrosshairBlock has made it. The object is looked up by id on each
    // call instead of being kept, and callers must expect null: CountCrosshairTypes then searches
    // textures, and RefreshCustomCrosshair does nothing.
    if (!m_crosshairPreview)
        return CVuriviruObjectPtr();
    return GVuriviruManager.GetById(m_crosshairPreview->m_vuriviruId);
}

void CGameMenuOptionsGame::AddCrosshairBlock()
{
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    // Computed once when the page is built: an output height of 1000 gives a square of 120.
    const float side = PreviewSizeFraction * float(GRender.m_outputHeight);
    m_crosshairPreview = Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String("hud_a_crosshair_bg"), Vec2(side, side), White, String()));
    // An empty variable leaves the label without an atlas set here.
    if (!VUITexturesAtlas.GetValue().IsEmpty())
        m_crosshairPreview->SetAtlas(VUITexturesAtlas.GetValue());
    m_crosshairPreview->m_imageFrame = true;
    m_crosshairPreview->SetMargin(PreviewMarginScale * (m_skin ? m_skin->m_padding : 0.0f));
    m_crosshairPreview->m_stretchImage = true;
    m_crosshairPreview->SetVuriviru(String("vx\\hud\\crosshair_custom"), 0.0f, PreviewDrawOrder, false);

    // Comes after SetVuriviru, because PreviewRoot needs the label's id and the preview's atlas
    // decides where the images are searched.
    const int types = CountCrosshairTypes(PreviewRoot());
    // The type is a whole number from 1 to the count: five images found give a slider from 1 to 5.
    Ptr<CUIControl> type(
        new CUIControlSlider(CUIControl::VALUE_TYPE_INT, float(VHudCrosshairCustom.GetInt()), 1.0f, float(types)));
    Ptr<CUIControl> scale = VHudCrosshairCustomScale.CreateControl(false, PlainSliderStyle);
    Ptr<CUIControl> alpha = VHudCrosshairCustomAlpha.CreateControl(false, PlainSliderStyle);
    TDynArray<String> colours;
    for (const char* colour : CrosshairColours)
        colours.PushBack(String(colour));
    // Starts from the variable's current text, which is in the same form as the entries in the
    // list.
    Ptr<CUIControlComboBox> colour(new CUIControlComboBox(colours, VHudCrosshairCustomColor.GetValue()));
    colour->m_colorValues = true;
    colour->m_visibleRows = ColourRows;
    colour->m_maxChars = ColourWidthChars;
    Ptr<CUIControl> outline(new CUIControlCheckBox(VHudCrosshairCustomOutline.GetInt() != 0));

    // Three containers are nested. colourLine holds the colour box and the outline switch,
    // settings holds the type, the scale, that line and the alpha, and outer holds the preview and
    // the settings. The page sees the whole block as one row.
    Ptr<CUIContainerOrder> colourLine(new CUIContainerOrder(false));
    colourLine->Add(Ptr<CUIItem>(colour), LocalisedText("UI_option_hud_crosshair_custom_color"), -1, true);
    colourLine->Add(Ptr<CUIItem>(CUIDialogContainer::PlainLabel(UniString())), UniString(), -1, false);
    colourLine->Add(Ptr<CUIItem>(outline), LocalisedText("UI_option_hud_crosshair_custom_outline"), -1, false);
    Ptr<CUIContainerOrder> settings(new CUIContainerOrder(true, spacing));
    settings->Add(Ptr<CUIItem>(type), LocalisedText("UI_option_hud_crosshair_custom_type"), -1, true);
    settings->Add(Ptr<CUIItem>(scale), LocalisedText("UI_option_hud_crosshair_custom_scale"), -1, true);
    settings->Add(Ptr<CUIItem>(colourLine), UniString(), -1, true);
    settings->Add(Ptr<CUIItem>(alpha), LocalisedText("UI_option_hud_crosshair_custom_alpha"), -1, true);
    Ptr<CUIContainerOrder> outer(new CUIContainerOrder(false, spacing));
    // Both scroll directions are off, so the block stays a fixed part of the page instead of
    // scrolling within it.
    outer->m_allowVerticalScroll = false;
    outer->m_allowHorizontalScroll = false;
    outer->Add(Ptr<CUIItem>(m_crosshairPreview), UniString(), CentredBothWays, false);
    outer->Add(Ptr<CUIItem>(CUIDialogContainer::PlainLabel(UniStringSpace)), UniString(), -1, false);
    outer->Add(Ptr<CUIItem>(settings), UniString(), CentredVertically, true);
    AddControl(UniStringSpace, Ptr<CUIItem>(outer), -1, false);

    // The controls already sit in the row added above, so each is passed to AddVar to be bound to
    // its variable. A control left out here would be visible but would change nothing. An edit
    // reaches VarChanged, which restyles the preview.
    AddVar(VHudCrosshairCustom, EVT_Instant, type);
    AddVar(VHudCrosshairCustomScale, EVT_Instant, scale);
    AddVar(VHudCrosshairCustomColor, EVT_Instant, Ptr<CUIControl>(colour));
    AddVar(VHudCrosshairCustomAlpha, EVT_Instant, alpha);
    AddVar(VHudCrosshairCustomOutline, EVT_Instant, outline);
}

void CGameMenuOptionsGame::RefreshCustomCrosshair()
{
    const CVuriviruObjectPtr root = PreviewRoot();
    if (!root)
        return;
    const CVuriviruObjectPtr item = root->FindItem(String("crosshair"), false);
    if (!item)
        return;
    // Switched off, the object is only stopped and keeps its last style. Switching the crosshair
    // on again runs this method once more, which writes all values afresh and restarts it.
    if (VHudCrosshair.GetInt() == 0)
    {
        item->ForceStop();
        return;
    }
    // Written before the restart, whose first step already draws them.
    item->sprite = CrosshairImage(VHudCrosshairCustom.GetInt());
    item->scale_two_dimensions = false;
    SetSingleNode(*item, item->scale, VHudCrosshairCustomScale.GetFloat());
    unsigned colour = 0;
    // "%x" accepts the 0x prefix, so "0xFF00FF00" is read as that number. Text that is not
    // hexadecimal leaves the object's previous colour in place.
    if (std::sscanf(VHudCrosshairCustomColor.GetValue().c_str(), "%x", &colour) == 1)
        item->colors[0] = colour;
    SetSingleNode(*item, item->alpha, VHudCrosshairCustomAlpha.GetFloat());
    // The outline is set on the root, unlike the sprite, scale, colour and alpha, which belong to
    // the item.
    root->sprite_outline_enabled = VHudCrosshairCustomOutline.GetInt() != 0;
    item->ForceStart(0.0f, 1.0f, false);
}

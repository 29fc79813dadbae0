// The mods page: its rows, the moves, the check boxes and the buttons.
#include "engine/menus/GameMenuMods.h"

#include "core/files/FileSystem.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

namespace
{
// The separator before the buttons, as the menu base puts it there.
constexpr int ModsSeparatorKind = 2;
// The mods list: its content at the top, filling the width.
constexpr int ModsListAlign = EUA_Top;
// The buttons' row: centred.
constexpr int ButtonRowAlign = EUA_Center;
// A check box or an arrow: the cell's width, centred at its own height.
constexpr int RowControlAlign = EUA_Middle;
// A separator between rows: centred at its own width, at the top.
constexpr int RowSeparatorAlign = EUA_Top | EUA_Center;
// Shares of the screen height: an arrow's side, a separator's width.
constexpr float IconShare = 0.03f;
constexpr float SeparatorShare = 0.5f;
// The cells of a row.
constexpr int ModCheckColumn = 0, ModUpColumn = 1, ModDownColumn = 2, ModTextColumn = 3;
// The keys that move a mod from its arrow: Enter, Space, the pad's accept.
constexpr int MoveKeys[] = {13, 32, 182};

const char* const UpIconImage = "icon_up_ro";
const char* const DownIconImage = "icon_down_ro";

float ScreenHeight() { return static_cast<float>(GRender.m_outputHeight); }

// The menu skin's font, the body font without a skin.
String SkinFont(String CUIWindowSkin::*font)
{
    // The caller names the font as a pointer to member, so the test for a missing skin is made
    // here once for all the font fields.
    const Ptr<CUIWindowSkin>& skin = GGameMenuManager.m_skin;
    return skin ? (*skin).*font : GGameMenuManager.GetSkinFont();
}

bool HasStyle(const Ptr<CUIWindowSkin>& skin, const String& style)
{
    return skin && skin->m_styles.Find(style) != nullptr;
}

// A text label that draws in a colour of its own and takes no margin.
Ptr<CUIControlLabel> TextLabel(const String& font)
{
    // The huge maximum size leaves the label practically unlimited, so the row's grid decides its
    // width.
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
    label->SetFont(font);
    label->SetMargin(0.0f);
    return label;
}

// An arrow; an inactive one is invisible and takes no focus.
Ptr<CUIControlLabel> Icon(const char* image, bool active)
{
    const float side = IconShare * ScreenHeight();
    // The side follows the screen height, 32.4 at 1080. An inactive arrow is created at the same
    // size with a fully transparent colour, so it still fills its cell and the columns line up
    // from row to row.
    Ptr<CUIControlLabel> icon(
        new CUIControlLabel(UniString(), String(image), Vec2(side, side), active ? 0xFFFFFFFFu : 0u, String()));
    // The UI images come from the UI atlas when there is one.
    if (!VUITexturesAtlas.GetValue().IsEmpty())
        icon->SetAtlas(VUITexturesAtlas.GetValue());
    icon->SetMargin(0.0f);
    icon->SetFocusable(active);
    return icon;
}

// Writes the read-only state only when it changes.
void ChangeReadOnly(CUIControlButton& button, bool readOnly)
{
    if (button.m_readOnly == readOnly)
        return;
    button.SetReadOnly(readOnly);
    button.OnReadOnlyChanged();
}
} // namespace

CGameMenuMods::CGameMenuMods()
    : CGameMenuMods(GFileSystem.GetDataFolder() + "\\mods")
{
}

CGameMenuMods::CGameMenuMods(const String& modsFolder)
    : CGameMenu(LocalisedText("UI_menu_mods"), 0)
{
    m_menuParameter = ModsSeparatorKind;
    m_separatorGrows = false;
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    Build(modsFolder);
    Show();
}

CGameMenuMods::~CGameMenuMods()
{
    m_upIcons.Clear();
    m_downIcons.Clear();
    m_checkBoxes.Clear();
    m_mods.Clear();
}

void CGameMenuMods::Build(const String& modsFolder)
{
    m_modsList = Ptr<CUIContainerOrder>(new CUIContainerOrder(true, -1.0f, ModsListAlign));
    // The value at opening is kept so that CheckButtons can tell whether there is anything to
    // accept.
    m_activeAtOpen = VModsActive.GetValue();
    STextFit fit;
    fit.width = TextWidthLimit(ScreenHeight(), SkinFont(&CUIWindowSkin::m_font));
    fit.captionFont = SkinFont(&CUIWindowSkin::m_font4);
    fit.infoFont = SkinFont(&CUIWindowSkin::m_hintFont);
    // Has to fill m_mods before the rows are built: BuildRow reads the total count to decide which
    // row is the last.
    FindMods(modsFolder, m_activeAtOpen, fit, m_mods);
    for (uint32_t row = 0; row < m_mods.Count(); ++row)
    {
        BuildRow(int(row));
        m_mods[row].Refresh();
    }
    ApplyOrder(m_mods, VModsOrder.GetValue());
    // Taken after ApplyOrder, and from the list instead of the variable. The comparison thus
    // starts from what the page shows, and a mod that is missing from the saved order does not
    // count as a change by the user.
    m_orderAtOpen = BuildList(m_mods, false);
    AddItemCustom(Ptr<CUIItem>(m_modsList), -1, true, UniString());

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f, ButtonRowAlign));
    buttons->m_columnGap = CUIForms::DefaultSpacing(m_skin);
    buttons->m_rowGap = 0.0f;
    AddItemCustom(Ptr<CUIItem>(buttons), -1, false, UniString());
    // Both start read-only and are opened by CheckButtons when they have something to do. The
    // cancel button is created usable and its state is not changed afterwards.
    m_disableAllButton = AddButton(*buttons, "UI_label_mods_disable_all", true);
    m_okButton = AddButton(*buttons, "UI_label_ok", true);
    m_cancelButton = AddButton(*buttons, "UI_label_cancel", false);
    // Set only when all three buttons exist, because CheckButtons dereferences them, and before
    // the call below, which would otherwise return at once.
    m_initialized = true;
    CheckButtons();
}

// Lays out one row as a grid two cells high: the check box and the two arrows span both cells, the
// caption sits in the upper text cell and the info in the lower. The controls are also entered in
// maps from control to row, through which the input methods find the mod.
void CGameMenuMods::BuildRow(int row)
{
    CMod& mod = m_mods[uint32_t(row)];
    const int last = int(m_mods.Count()) - 1;
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(-1.0f, -1));
    const float margin = m_skin ? m_skin->m_padding : 0.0f;
    grid->m_columnGap = margin;
    grid->m_rowGap = margin;
    // The control columns keep their own width, so the remaining width goes to the text column.
    for (const int column : {ModCheckColumn, ModUpColumn, ModDownColumn})
        grid->AllowColumnExpand(column, false);

    mod.m_captionLabel = TextLabel(SkinFont(&CUIWindowSkin::m_font2));
    grid->Add(Ptr<CUIItem>(mod.m_captionLabel), 0, ModTextColumn, 1, 1, UniString(), -1);
    mod.m_infoLabel = TextLabel(SkinFont(&CUIWindowSkin::m_hintFont));
    mod.m_infoLabel->m_noHeightWhenEmpty = true;
    grid->Add(Ptr<CUIItem>(mod.m_infoLabel), 1, ModTextColumn, 1, 1, UniString(), -1);

    mod.m_checkBox = Ptr<CUIControlCheckBox>(new CUIControlCheckBox(false));
    mod.m_checkBox->SetObserver(this);
    // The maps are filled while the rows are built and are not updated when a mod moves. The
    // lookups therefore rely on each control staying at its row while the mods change places.
    m_checkBoxes.Insert(Ptr<CUIControl>(mod.m_checkBox), row);
    grid->Add(Ptr<CUIItem>(mod.m_checkBox), 0, ModCheckColumn, 2, 1, UniString(), RowControlAlign);

    const auto arrow = [&](const char* image, bool active, int column, TControlRows& map, Ptr<CUIControlLabel>& slot)
    {
        Ptr<CUIControlLabel> icon = Icon(image, active);
        // An inactive arrow gets no observer and no map entry, and the mod's slot stays null; Move
        // relies on that null to choose where the focus goes.
        if (active)
        {
            icon->SetObserver(this);
            map.Insert(Ptr<CUIControl>(icon), row);
            slot = icon;
        }
        grid->Add(Ptr<CUIItem>(icon), 0, column, 2, 1, UniString(), RowControlAlign);
    };
    // With three mods, row 0 has no up arrow and row 2 no down arrow. A single mod has neither.
    arrow(UpIconImage, row > 0, ModUpColumn, m_upIcons, mod.m_upIcon);
    arrow(DownIconImage, row < last, ModDownColumn, m_downIcons, mod.m_downIcon);

    m_modsList->Add(Ptr<CUIItem>(grid), UniString(), -1, true);
    // No separator follows the last row, so three mods get two. Without a skin, or with one that
    // lacks the style, the rows simply follow each other.
    if (row < last && HasStyle(m_skin, GUISkinStyleDialogSeparator))
    {
        Ptr<CUIControlLabel> separator(
            new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
        separator->m_style = GUISkinStyleDialogSeparator;
        separator->SetMargin(0.0f);
        // Replaces the practically unlimited width given above: at a screen height of 1080 both
        // the fixed and the maximum width become 540.
        separator->m_fixedWidth = SeparatorShare * ScreenHeight();
        separator->m_maxSize.x = separator->m_fixedWidth;
        m_modsList->Add(Ptr<CUIItem>(separator), UniString(), RowSeparatorAlign, false);
    }
}

Ptr<CUIControlButton> CGameMenuMods::AddButton(CUIContainerOrder& buttons, const char* key, bool readOnly)
{
    Ptr<CUIControlButton> button(
        new CUIControlButton(GUIMenuButtonCaptionMargin + LocalisedText(key) + GUIMenuButtonCaptionMargin, false));
    button->m_minWidth = DefaultMinWidth;
    button->m_style = GUISkinStyleButtonHeavy;
    if (readOnly)
    {
        button->SetReadOnly(true);
        button->OnReadOnlyChanged();
    }
    button->SetObserver(this);
    buttons.Add(Ptr<CUIItem>(button), UniString(), -1, false);
    return button;
}

// --- Changes ---

void CGameMenuMods::Swap(int a, int b) { SwapMods(m_mods, a, b); }

void CGameMenuMods::Move(int index, int offset)
{
    // From row 0, an offset of -1 gives -1 and is ignored; the list does not wrap round.
    const int target = index + offset;
    if (target < 0 || target >= int(m_mods.Count()))
        return;
    Swap(index, target);
    const CMod& moved = m_mods[uint32_t(target)];
    // Keeps the focus with the moved mod, on the arrow of the same direction, so that repeated
    // presses carry it on. A mod moved from row 1 to row 0 finds no up arrow there, and the focus
    // goes to the down arrow instead.
    const Ptr<CUIControlLabel>& onward = offset < 0 ? moved.m_upIcon : moved.m_downIcon;
    const Ptr<CUIControlLabel>& back = offset < 0 ? moved.m_downIcon : moved.m_upIcon;
    if (onward)
        onward->SetGlobalFocus();
    else if (back)
        back->SetGlobalFocus();
    CheckButtons();
}

void CGameMenuMods::CheckButtons()
{
    if (!m_initialized)
        return;
    // The lists are kept in members because the OK button writes exactly these. Each change of
    // order or state has to end in this method, or OK would store old lists.
    m_order = BuildList(m_mods, false);
    m_active = BuildList(m_mods, true);
    // Compares with the state at opening, not with the last change: ticking a box and clearing it
    // again makes OK read-only once more.
    ChangeReadOnly(*m_okButton, m_order == m_orderAtOpen && m_active == m_activeAtOpen);
    ChangeReadOnly(*m_disableAllButton, m_active.IsEmpty());
}

// --- Input ---

bool CGameMenuMods::OnKeyScroll(int key, bool down)
{
    // Keys are passed to the list only while its scroll bar is shown; otherwise they are reported
    // as unhandled.
    if (m_modsList && m_modsList->m_verticalBarShown)
        return m_modsList->OnKeyScroll(key, down);
    return false;
}

void CGameMenuMods::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    if (const auto* box = m_checkBoxes.Find(control))
    {
        // The map gives the row, and the row gives the mod that stands there now, which need not
        // be the one it was built with.
        CMod& mod = m_mods[uint32_t(box->second)];
        bool checked = false;
        control->GetValueToBool(checked, false);
        mod.m_enabled = checked;
        mod.Refresh();
        CheckButtons();
    }
    else if (control.Get() == m_cancelButton.Get())
        Back();
    else if (control.Get() == m_okButton.Get())
    {
        // The variables are written only here. Leaving through the cancel button keeps the saved
        // values, whatever was ticked or moved on the page.
        VModsActive.ForceSet(m_active);
        VModsOrder.ForceSet(m_order);
        Back();
    }
    else if (control.Get() == m_disableAllButton.Get())
    {
        for (uint32_t row = 0; row < m_mods.Count(); ++row)
        {
            // Only the check boxes are written in this loop; a mod's m_enabled is set in the
            // check-box branch above.
            if (m_mods[row].m_checkBox)
                m_mods[row].m_checkBox->SetValue(false);
        }
        CheckButtons();
    }
}

void CGameMenuMods::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    // Acting on the press alone keeps one keystroke to one move; the release would otherwise move
    // the mod a second time.
    if (!pressed)
        return;
    for (const int moves : MoveKeys)
    {
        if (key == moves)
        {
            Arrow(control);
            return;
        }
    }
}

void CGameMenuMods::OnControlMouseClicked(Ptr<CUIControl> control, Vec2, bool pressed)
{
    if (pressed)
        Arrow(control);
}

void CGameMenuMods::Arrow(Ptr<CUIControl> control)
{
    // Other controls report keys and clicks here too. A check box or a button is in neither map,
    // so nothing moves for it. An arrow is entered in one map only, so the order of the two
    // lookups does not matter.
    if (const auto* up = m_upIcons.Find(control))
        Move(up->second, -1);
    else if (const auto* down = m_downIcons.Find(control))
        Move(down->second, +1);
}

// The objectives page: its list of objective rows, Back and the scroll keys.
#include "engine/menus/GameMenuObjectives.h"

#include "core/base/DynArray.h"
#include "core/localisation/LocStringTable.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

namespace
{
// A separator before the last row, the Back button's.
constexpr int ObjectivesSeparatorKind = 2;
// The share of the render height that titles and descriptions wrap to,
// less the row's indentation.
constexpr float TextWidthShare = 0.9f;
// Grid cells of a row: [indent spacer] [check box] [title over description].
constexpr int IndentColumn = 0;
// The columns are the same at every level. A main objective puts nothing in the indent column.
constexpr int CheckColumn = 1;
constexpr int TextColumn = 2;

// A label without text, used as the separator between rows and as the indent spacer within one.
// The huge size limit leaves its size to the caller's settings.
Ptr<CUIControlLabel> EmptyLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniStringEmpty, StringEmpty, Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, StringEmpty));
}

// The lines of text wrapped to width in font, each beginning with a blank.
Ptr<CUIControlLabel> WrappedLabel(const UniString& text, float width, const String& font, unsigned colour)
{
    // Wraps first, then joins: the lines "Find the key" and "open the door" become " Find the
    // key\n open the door". The blank is added after the wrapping, so it is not counted in width.
    TDynArray<UniString> lines;
    SplitToLines(text, width, font, lines);
    static const UniString Lead(L" ");
    static const UniString Break(L"\n ");
    Ptr<CUIControlLabel> label(new CUIControlLabel(Lead + UniString::Join(Break, lines), colour, 1, -1, true));
    label->SetMargin(0.0f);
    return label;
}

// The two text colours of one row; the check box takes the title's.
struct SColours
{
    unsigned title;
    unsigned description;
};

// Reads the variables at each call, so a page built later picks up changed colours. A status other
// than completed or failed gets the plain pair.
SColours StatusColours(int32_t status)
{
    switch (status)
    {
        case CMissionObjective::StatusCompleted:
            return {unsigned(VColorObjectiveCompletedTitle.GetInt()),
                    unsigned(VColorObjectiveCompletedDescription.GetInt())};
        case CMissionObjective::StatusFailed:
            return {unsigned(VColorObjectiveFailedTitle.GetInt()), unsigned(VColorObjectiveFailedDescription.GetInt())};
        default: return {unsigned(VColorObjectiveTitle.GetInt()), unsigned(VColorObjectiveDescription.GetInt())};
    }
}
} // namespace

CGameMenuObjectives::CGameMenuObjectives()
    : CGameMenu(LocalisedText("UI_menu_objectives"), ObjectivesSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    m_list = Ptr<CUIContainerOrder>(new CUIContainerOrder(true, 0.0f, EUA_Top));
    m_list->m_rowGap = spacing;
    m_list->m_columnGap = 0.0f;
    m_list->m_allowHorizontalScroll = false;

    // Filled by value through the call below; an empty list leads to the notice text instead of
    // rows.
    CMissionObjective::TList objectives;
    CMissionObjective::GetMainObjectives(objectives);
    if (!objectives.Empty())
    {
        // One counter for the whole tree, passed by reference through the recursion, so that
        // separators also fall between a main objective and its subobjectives.
        int rows = 0;
        for (const CMissionObjective& objective : objectives)
            AddObjective(objective, m_list, 0, rows);
    }
    else
    {
        Ptr<CUIControlLabel> none(new CUIControlLabel(LocalisedText("UI_label_no_objectives"),
                                                      GetSkinColor(GUIWindowColorPrimaryRO), 1, -1, true));
        m_list->Add(Ptr<CUIItem>(none), UniStringEmpty, -1, true);
    }
    AddItemCustom(Ptr<CUIItem>(m_list), -1, true, UniString());

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f, EUA_Right));
    buttons->m_columnGap = spacing;
    buttons->m_rowGap = 0.0f;
    m_back = Ptr<CUIControlButton>(new CUIControlButton(
        GUIMenuButtonCaptionMargin + LocalisedText("UI_label_back") + GUIMenuButtonCaptionMargin, false));
    // Presses arrive in OnControlValueChanged, which compares the sender with m_back.
    m_back->SetObserver(this);
    m_back->m_fixedSize = true;
    m_back->m_style = GUISkinStyleButtonHeavy;
    buttons->Add(Ptr<CUIItem>(m_back), UniStringEmpty, -1, true);
    AddItemCustom(Ptr<CUIItem>(buttons), EUA_Center, false, UniString());
    Show();
}

// Works depth first: the row of objective is finished and added before its subobjectives are
// visited, so the list reads as parent, children, next parent. The recursion ends where an
// objective has no subobjectives.
void CGameMenuObjectives::AddObjective(const CMissionObjective& objective, Ptr<CUIContainerOrder> list, int level,
                                       int& rows)
{
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    // Three rows in total get two separators, wherever they stand in the tree.
    if (rows > 0)
    {
        Ptr<CUIControlLabel> separator = EmptyLabel();
        // The separator's text is empty, so this setting takes its own height away and leaves the
        // list's gaps to part the rows.
        separator->m_noHeightWhenEmpty = true;
        list->Add(Ptr<CUIItem>(separator), UniStringEmpty, -1, true);
    }
    Ptr<CUIContainerGrid> row(new CUIContainerGrid(0.0f, -1));
    row->m_columnGap = spacing;
    row->m_rowGap = spacing;
    row->m_allowHorizontalScroll = false;

    // Each level steps in by a check box's width (the first font's height
    // and the padding on both sides) and the gap after it.
    const String titleFont = m_skin ? m_skin->m_font4 : StringEmpty;
    // Without a skin the fonts are empty names and the padding is 0, so the sums below still work.
    const String descriptionFont = m_skin ? m_skin->m_font : StringEmpty;
    const float padding = m_skin ? m_skin->m_padding : 0.0f;
    // The width of one check box: with a padding of 4 and a font height of 20 it is 28.
    const float box = 2.0f * padding + GFontRender.GetFontHeight(descriptionFont);
    // The grid's own column gap supplies the last gap after the spacer, hence level - 1 here. With
    // a box of 28 and a spacing of 6, level 1 gives 28 and level 2 gives 2 * 28 + 6 = 62.
    const float indent = level > 0 ? static_cast<float>(level) * box + static_cast<float>(level - 1) * spacing : 0.0f;
    // Based on the render height, not the width. At a height of 1080 and an indent of 62 the text
    // wraps at 972 - 62 = 910, so deeper rows wrap earlier instead of reaching further right.
    const float width = TextWidthShare * static_cast<float>(GRender.m_renderHeight) - indent;
    if (level > 0)
    {
        Ptr<CUIControlLabel> spacer = EmptyLabel();
        spacer->SetMargin(0.0f);
        // The fixed width and the ban on expanding the column below work together: if the column
        // could grow, the boxes of one level would no longer line up.
        spacer->m_fixedWidth = indent;
        spacer->m_minWidthIsPreferred = true;
        row->Add(Ptr<CUIItem>(spacer), 0, IndentColumn, UniStringEmpty, -1);
        row->AllowColumnExpand(IndentColumn, false);
    }

    const int32_t status = objective.GetStatus();
    const SColours colours = StatusColours(status);
    // A failed objective stays unticked like an active one; its colour and the struck title tell
    // them apart.
    Ptr<CUIControlCheckBox> check(new CUIControlCheckBox(status == CMissionObjective::StatusCompleted));
    check->SetReadOnly(true);
    check->m_customColor = true;
    check->m_color = colours.title;
    row->Add(Ptr<CUIItem>(check), 0, CheckColumn, UniStringEmpty, -1);

    // Counts the text lines used: the description goes to grid row 1 below a title, or to row 0
    // beside the check box when the title is empty.
    int textRow = 0;
    const UniString title = CLocStringId(objective.GetTitle()).Convert();
    if (!title.IsEmpty())
    {
        Ptr<CUIControlLabel> label = WrappedLabel(title, width, titleFont, colours.title);
        label->SetFont(titleFont);
        label->m_strikeThrough = status == CMissionObjective::StatusFailed;
        row->Add(Ptr<CUIItem>(label), textRow++, TextColumn, UniStringEmpty, EUA_Middle);
    }
    // Completed and failed objectives show their title alone, which keeps finished rows short.
    if (status == CMissionObjective::StatusAvailable)
    {
        const UniString description = CLocStringId(objective.GetDescription()).Convert();
        if (!description.IsEmpty())
            row->Add(Ptr<CUIItem>(WrappedLabel(description, width, descriptionFont, colours.description)), textRow,
                     TextColumn, UniStringEmpty, EUA_Middle);
    }
    list->Add(Ptr<CUIItem>(row), UniStringEmpty, -1, true);
    ++rows;

    // Subobjectives are listed whatever the status of their parent, each judged by its own status.
    CMissionObjective::TList subobjectives;
    objective.GetSubobjectives(subobjectives);
    for (const CMissionObjective& subobjective : subobjectives)
        AddObjective(subobjective, list, level + 1, rows);
}

void CGameMenuObjectives::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    // m_back is null until the constructor reaches it, so a notification before then matches
    // nothing.
    if (m_back && control.Get() == m_back.Get())
        Back();
}

bool CGameMenuObjectives::OnKeyScroll(int key, bool down)
{
    // False tells the caller that the key was not used here.
    if (!m_list || !m_list->m_verticalBarShown)
        return false;
    return m_list->OnKeyScroll(key, down);
}

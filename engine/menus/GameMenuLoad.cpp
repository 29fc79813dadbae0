// The load game window: its filter line and rows area, the refresh
// request, the save rows, key scrolling and the teardown.
#include "engine/menus/GameMenuLoad.h"

#include "core/base/UniStringBuffer.h"
#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptInterface.h"

#include <ctime>

namespace
{
// The separator goes between the rows area and back.
constexpr int LoadSeparatorKind = 2;
// The drop-down lists show every difficulty at once.
constexpr int ComboVisibleRows = 8;
// The widest caption sets the choice's width.
constexpr int ComboMaxChars = 999;
// A row's picture is this part of the screen height high.
constexpr float RowImageShare = 0.2f;
// Label and cell alignments.
constexpr int AlignLeft = 1;
constexpr int AlignRight = 4;
constexpr int AlignCentred = 2;
constexpr int AlignTopFill = 0x400;
constexpr int AlignBottomFill = 0x1000;
// The corner values combine two of the bits above: 0x1001 is 0x1000 with left's 1, 0x1004 is
// 0x1000 with right's 4.
constexpr int AlignBottomLeft = 0x1001;
constexpr int AlignBottomRight = 0x1004;
const String ButtonHeavyStyle("button_heavy");

// False without a skin as well; BuildRows then leaves its separators out instead of adding labels
// in a style the skin lacks.
bool HasSeparatorStyle(const Ptr<CUIWindowSkin>& skin)
{
    return skin && skin->m_styles.Find(GUISkinStyleWindowSeparator) != nullptr;
}

// A label that shows nothing.
Ptr<CUIControlLabel> SpacerLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

// A spacer drawn in the skin's separator style, without padding.
Ptr<CUIControlLabel> SeparatorLabel()
{
    Ptr<CUIControlLabel> label = SpacerLabel();
    label->m_style = GUISkinStyleWindowSeparator;
    label->SetMargin(0.0f);
    return label;
}

// The choice starts with an empty value, which fits the constructor's "nothing selected yet"; the
// selection is made once the saves have been read.
Ptr<CUIControlComboBox> Choice(const TUIValueCaptions& entries, CUIItemObserver* observer)
{
    Ptr<CUIControlComboBox> combo(new CUIControlComboBox(entries, UniString()));
    combo->m_visibleRows = ComboVisibleRows;
    combo->SetObserver(observer);
    combo->SetFixedSize(true);
    combo->SetMaxChars(ComboMaxChars);
    return combo;
}
} // namespace

UniString CGameMenuLoad::DecimalText(int value) { return UniString(CUniStringBuffer::FromInt(value)); }

String SaveDateText(int32_t timestamp)
{
    // localtime_r wants a pointer to time_t, so the 32-bit stamp is widened into a variable of its
    // own first.
    const time_t seconds = timestamp;
    std::tm local{};
    // Zero-filled, so that a stamp localtime_r cannot convert gives an empty text.
    char text[256] = {};
    if (localtime_r(&seconds, &local))
        std::strftime(text, sizeof(text), "%x %X", &local);
    return String(text);
}

// Only builds the frame: the filter line, an empty rows area and the back button. No save is read
// here; the rows come from BuildRows once the refresh requested at the end has run.
CGameMenuLoad::CGameMenuLoad(bool finalSaves)
    : CGameMenu(LocalisedText(finalSaves ? "UI_menu_continue_game" : "UI_menu_load_game"), LoadSeparatorKind)
    , m_finalSaves(finalSaves)
{
    m_separatorGrows = false;
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    const float spacing = CUIForms::DefaultSpacing(m_skin);

    Ptr<CUIContainerOrder> filter(new CUIContainerOrder(false, spacing));
    TUIValueCaptions difficulties;
    for (int difficulty = 0; difficulty <= HighestDifficulty; ++difficulty)
        difficulties.PushBack(
            TPair<UniString, UniString>{DecimalText(difficulty), CGameMenuManager::DifficultyName(difficulty)});
    m_difficultyCombo = Choice(difficulties, this);
    filter->Add(Ptr<CUIItem>(m_difficultyCombo), LocalisedText("UI_prefix_difficulty"), -1, false);
    if (finalSaves)
        filter->Add(Ptr<CUIItem>(SpacerLabel()), UniString(), -1, true);
    else
    {
        // Unlike the level select window, an entry's value here is the level's own name and not
        // its place, because BuildRows compares the selected level with the name stored in the
        // save. The final saves' window skips this part, so its m_levelCombo stays null and has to
        // be tested before use.
        CScriptObjectIteration levels(GetScriptHostRootTable().GetSubElement("q_levels"));
        while (levels.Next())
            m_levelNames.PushBack(levels.m_value.GetString());
        TUIValueCaptions levelEntries;
        for (const String& name : m_levelNames)
            levelEntries.PushBack(TPair<UniString, UniString>{
                UniString::FromString(name),
                GLocStringTable.GetString(String::PrintfToString("levelname_%s", name.c_str()))});
        m_levelCombo = Choice(levelEntries, this);
        filter->Add(Ptr<CUIItem>(SpacerLabel()), UniString(), -1, true);
        filter->Add(Ptr<CUIItem>(m_levelCombo), LocalisedText("UI_prefix_level"), -1, false);
    }
    // -1 lies below the listed difficulties, so BuildRows shows no rows until a selection is made.
    m_selectedDifficulty = -1;

    m_grid = Ptr<CUIContainerGrid>(new CUIContainerGrid(spacing, -1));
    // A placeholder for the time before the first refresh; BuildRows clears it.
    m_grid->Add(Ptr<CUIItem>(SpacerLabel()), 0, 0, UniString(), -1);

    AddItemCustom(Ptr<CUIItem>(filter), -1, false, UniString());
    AddItemCustom(Ptr<CUIItem>(m_grid), -1, true, UniString());
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, AlignCentred, false, -1, ButtonHeavyStyle);

    // There are no saves to filter yet, so the choices are locked while the first refresh is
    // pending.
    m_difficultyCombo->SetReadOnly(true);
    if (m_levelCombo)
        m_levelCombo->SetReadOnly(true);
    Show();
    Refresh(0.5f);
}

CGameMenuLoad::~CGameMenuLoad() = default;

// Only requests the refresh: the event comes back to this window's ProcessEvent, and the reading
// happens there, not within this call.
void CGameMenuLoad::Refresh(float delay)
{
    // A request made during a refresh is dropped, not queued, and leaves the pending choice below
    // untouched.
    if (m_refreshing)
        return;
    // Both refer to rows of the list about to be replaced, so they are forgotten before the new
    // rows exist.
    m_pendingLoadButton = Ptr<CUIControl>();
    m_deleteSaveName = String();
    GEventManager.DelayEventByTime(delay, String("refresh"), nullptr, this);
}

// Rebuilds the rows from m_saves and the current selection. Nothing is sorted here: the rows keep
// the order of m_saves, so whoever fills that array decides which save comes first.
void CGameMenuLoad::BuildRows()
{
    m_grid->Clear(true);
    m_grid->m_allowVerticalScroll = true;
    m_grid->m_allowHorizontalScroll = false;
    // These lists are keyed by or hold the controls of the old rows and must be emptied together
    // with the grid, or they would keep entries for buttons no longer shown.
    m_loadButtonSaves.Clear();
    m_deleteButtonSaves.Clear();
    m_pictureLoadButtons.Clear();
    m_loadButtons.Clear();
    // Taken anew at every build, so a changed screen height counts from the next one. At a height
    // of 1080 a picture is 216 high and its box, twice as wide, 432 by 216.
    m_rowImageHeight = static_cast<float>(GRender.m_renderHeight) * RowImageShare;
    const float h = m_rowImageHeight;

    // The range test has to come first: the difficulty indexes an array of five maps, and -1 would
    // reach outside it.
    const bool listed = m_selectedDifficulty >= 0 && m_selectedDifficulty <= HighestDifficulty &&
                        m_saveCounts[m_selectedDifficulty].Find(m_selectedLevel) != nullptr;
    if (!listed)
    {
        m_grid->Add(Ptr<CUIItem>(SpacerLabel()), 0, 0, UniString(), -1);
        return;
    }
    auto matches = [this](const CSaveSystem::CSave& save)
    { return save.m_difficulty == m_selectedDifficulty && save.m_level == m_selectedLevel; };
    // The rows are counted beforehand because the layout depends on the total: a single row needs
    // a filler beside it, and the last row gets no separator. The same test picks the rows below,
    // so both agree.
    int count = 0;
    for (const CSaveSystem::CSave& save : m_saves)
        count += matches(save);
    const bool separators = HasSeparatorStyle(m_skin);
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    // Counts the rows shown, not the places in m_saves; saves that fail the filter must not
    // advance it, or the columns would stop alternating.
    int row = 0;
    for (const CSaveSystem::CSave& save : m_saves)
    {
        if (!matches(save))
            continue;
        const int side = row % 2;
        const UniString date = UniString::FromString(SaveDateText(save.m_timestamp));

        Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, spacing));
        Ptr<CUIControlButton> load(
            new CUIControlButton(LocalisedText(save.m_final ? "UI_label_continue_game" : "UI_label_load"), false));
        load->SetObserver(this);
        // The map's value is a whole save, not a place in m_saves, so a button's save does not
        // depend on that array's order. The delete button needs only the name.
        m_loadButtonSaves.Insert(Ptr<CUIControl>(load), save);
        // Keeps the buttons in row order, which the map, sorted by its control comparison, does
        // not.
        m_loadButtons.PushBack(Ptr<CUIControl>(load));
        Ptr<CUIControlButton> remove(new CUIControlButton(LocalisedText("UI_label_delete"), false));
        remove->SetObserver(this);
        m_deleteButtonSaves.Insert(Ptr<CUIControl>(remove), save.m_name);
        // The delete buttons stand on the inner side of both columns.
        buttons->AllowColumnExpand(side == 0 ? 1 : 0, false);
        // The column barred from expanding above is the delete button's: 1 on the left side, 0 on
        // the right. Changing the order of these two calls means changing that index too.
        buttons->Add(Ptr<CUIItem>(side == 0 ? load : remove), UniString(), -1, true);
        buttons->Add(Ptr<CUIItem>(side == 0 ? remove : load), UniString(), -1, true);

        // The extra space stands on the outer side, before the date on the left and after it on
        // the right, and keeps the text off the picture's edge.
        Ptr<CUIControlLabel> picture(new CUIControlLabel(side == 0 ? UniStringSpace + date : date + UniStringSpace,
                                                         String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
        picture->m_outline = true;
        picture->SetImage(save.m_name, 0);
        picture->m_imageFrame = true;
        picture->m_imageBox = Vec2(2.0f * h, h);
        picture->m_align = side == 0 ? AlignBottomLeft : AlignBottomRight;
        picture->SetObserver(this);
        // The picture leads to the load button and not to a save of its own, so a click on either
        // ends at the same entry of m_loadButtonSaves.
        m_pictureLoadButtons.Insert(Ptr<CUIControl>(picture), Ptr<CUIControl>(load));

        Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, spacing));
        if (count == 1)
        {
            // Keeps the single row in the left column at half the width.
            Ptr<CUIControlLabel> filler = SpacerLabel();
            filler->m_fixedWidth = 2.0f * h;
            filler->m_maxWidthIsPreferred = true;
            m_grid->Add(Ptr<CUIItem>(filler), 1, 1, 1, 1, UniString(), -1);
        }
        else if (row == 0 && separators)
            m_grid->Add(Ptr<CUIItem>(SeparatorLabel()), 0, 1, 1, 1, UniString(), AlignBottomFill);
        column->Add(Ptr<CUIItem>(picture), UniString(), side == 0 ? AlignLeft : AlignRight, true);
        column->Add(Ptr<CUIItem>(buttons), UniString(), -1, false);
        // Of three rows, rows 0 and 1 get a separator below them and row 2 none.
        if (row < count - 1 && separators)
            column->Add(Ptr<CUIItem>(SeparatorLabel()), UniString(), -1, false);
        // Each block is two grid rows high but starts only one below the previous, which staggers
        // the columns: save 0 takes rows 0 and 1 on the left, save 1 rows 1 and 2 on the right,
        // save 2 rows 2 and 3 on the left. Blocks of one column are two rows apart and never
        // overlap. The cell at row 0 on the right stays free, which is where the first row's
        // separator goes.
        m_grid->Add(Ptr<CUIItem>(column), row, side, 2, 1, UniString(), AlignTopFill);
        ++row;
    }
}

bool CGameMenuLoad::OnKeyScroll(int key, bool down)
{
    // Without a vertical bar there is nothing to scroll, and false reports the key as unused.
    if (!m_grid || !m_grid->m_verticalBarShown)
        return false;
    return m_grid->OnKeyScroll(key, down);
}

// Can run twice for one window, at the start of the closing animation and at its end, so each step
// has to bear repeating.
void CGameMenuLoad::Destroy()
{
    // The base goes first because it settles whether the window is destroyed now or still
    // animating, which m_destroyed tells below.
    CGameMenu::Destroy();
    m_loadButtons.Clear();
    m_loadButtonSaves.Clear();
    m_deleteButtonSaves.Clear();
    m_pictureLoadButtons.Clear();
    // A window that only began its closing animation still shows the shots;
    // they go when it is destroyed at the animation's end.
    if (m_destroyed)
        GSaveSystem.ClearSaveVirtualFiles();
    if (m_waitDialog)
    {
        // The pointer is dropped right after the request, so a second pass does not ask the same
        // dialog again.
        m_waitDialog->DestroyLater();
        m_waitDialog = Ptr<CUIDialogQuestion>();
    }
}

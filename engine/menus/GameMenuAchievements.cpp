// The achievements list: the rows, their points, tiers and progress, and the
// wait for a profile the user service keeps outside.
#include "engine/menus/GameMenuAchievements.h"

#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruText.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Both names are sent to this window itself. ProcessEvent compares only this one; the other just
// has to be a name that the base leaves unhandled, because any such event builds the list once
// m_ready is set.
const char* const AchEventExternalProfile = "external_profile";
const char* const AchEventStart = "start";
// The list's rows and separators, then the back button.
constexpr int AchSeparatorKind = 2;
constexpr int AchAlignTop = 1024;
constexpr int AchAlignRight = 4;
constexpr int AchAlignCentre = 2;
constexpr int AchAlignBottomLeft = 4097;
constexpr int AchTextCentredBothWays = 2050;
constexpr unsigned AchWhite = 0xFFFFFFFFu;
// Shares of the viewport height: the icon's side, the description's width
// and the progress bar's.
constexpr float AchIconShare = 0.1f;
constexpr float AchDescriptionShare = 0.85f;
constexpr float AchProgressShare = 0.4f;
// The least fill of a bar that is not empty.
constexpr float AchLeastBar = 0.03f;

UniString AchText(const String& key) { return GLocStringTable.GetString(key); }

// Reads the leading decimal digits and stops at the first character that does not fit, so "10 x"
// gives 10 and text without a leading number gives 0.
int AchReadNumber(const String& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Used in two ways: with the separator style set on it, as a line between rows, and unstyled, as
// the cell between the icon and the texts of a row.
Ptr<CUIControlLabel> AchEmptyLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), AchWhite, String()));
}

// An empty font name leaves the label with the font it was constructed with, which is what happens
// when there is no skin. The margin is zeroed so that the gaps of the containers alone space the
// texts; the progress bar sets its own margin again afterwards.
Ptr<CUIControlLabel> AchTextLabel(const UniString& text, unsigned colour, const String& font)
{
    Ptr<CUIControlLabel> label(new CUIControlLabel(text, colour, 1, -1, true));
    if (!font.IsEmpty())
        label->SetFont(font);
    label->SetMargin(0.0f);
    return label;
}

// The element's text of a call; empty when the call fails or answers no text.
String AchCallText(const CScriptObject& owner, const char* method, const String& id)
{
    return GameScriptObjects::ReadText(GameScriptObjects::Call(owner, method, id.c_str()));
}
} // namespace

// The comma decides the form: "10,50" splits into 10 and 50 and fills "ach_points_range", while
// "25" has none and fills "ach_points" with 25. The finished points text is then put as a whole
// into one of the two tier texts, so a tier never changes how the numbers are read.
UniString AchievementPointsText(const String& points, const String& tier)
{
    String before, after;
    const UniString text =
        points.Split(String(","), before, after)
            ? FormatLocalised(String("ach_points_range"), {AchReadNumber(before), AchReadNumber(after)})
            : FormatLocalised(String("ach_points"), {AchReadNumber(points)});
    if (tier.IsEmpty())
        return FormatLocalised(String("ach_points_without_tier"), {text});
    return FormatLocalised(String("ach_points_with_tier"), {text, AchText(tier)});
}

// Keeps the shown count within the goal: 30 of 25 shows 25, and -1 shows 0.
int AchievementProgressShown(int current, int total) { return current < 0 ? 0 : std::min(current, total); }

// The order of the tests matters. Nothing achieved gives an empty bar even when the total is 0,
// and a total of 0 with some progress gives a full bar instead of a division by zero. Otherwise 1
// of 100 is raised from 0.01 to 0.03 so that it can be seen, and 30 of 25 is cut to 1.
float AchievementProgressBar(int current, int total)
{
    if (current <= 0)
        return 0.0f;
    if (total == 0)
        return 1.0f;
    return std::clamp(static_cast<float>(current) / static_cast<float>(total), AchLeastBar, 1.0f);
}

// The list enters the menu's column empty and is filled later by BuildList. That works after the
// rows are built because the later additions go into m_list, not into the menu's own rows.
CGameMenuAchievements::CGameMenuAchievements()
    : CGameMenu(LocalisedText("UI_menu_achievements"), AchSeparatorKind)
{
    CGameMenuManager& manager = GGameMenuManager;
    m_vuriviruName = String("vx\\menu\\window_3x2") + manager.m_windowVuriviruSuffix;
    m_list = Ptr<CUIContainerOrder>(new CUIContainerOrder(true, 0.0f, AchAlignTop));
    m_list->m_rowGap = CUIForms::DefaultSpacing(m_skin);
    m_list->m_allowHorizontalScroll = false;
    AddItemCustom(Ptr<CUIItem>(m_list), -1, true, UniString());
    // Has to be the last row added: the separator kind given to the base puts its line before the
    // last row, here between the list and the back button.
    AddItemSubMenu(LocalisedText("UI_label_back"), GMenuGameIdBack, AchAlignCentre, false, -1, GUISkinStyleButtonHeavy);

    IUsers& users = UsersService();
    if (users.IsUsingExternalProfile(-1))
    {
        if (manager.Size() == 1 && !GameScriptObjects::Area().IsNull())
            users.SaveToExternalProfile(-1);
        // Holds the list back while the load runs. Without it, any event the base leaves unhandled
        // would build the rows from a profile that has not arrived yet.
        m_ready = false;
        users.LoadFromExternalProfile(-1);
        SetReadOnly(true);
        const float delay = manager.m_windowVuriviruSuffix.IsEmpty() ? FirstPollDelay : FirstPollDelayAnimated;
        GEventManager.DelayEventByTime(delay, String(AchEventExternalProfile), nullptr, this);
    }
    else
    {
        m_ready = true;
        // Even with nothing to wait for, the list is built from ProcessEvent and not from here, so
        // both kinds of profile reach BuildList by the same path.
        GEventManager.DelayEventByTime(0.0f, String(AchEventStart), nullptr, this);
    }
    Show();
}

CGameMenuAchievements::~CGameMenuAchievements()
{
    m_list = Ptr<CUIContainerOrder>();
    m_questionWaiting = Ptr<CUIDialogQuestion>();
}

// Answers false while there is nothing to scroll, so the caller learns that the key was not used
// here.
bool CGameMenuAchievements::OnKeyScroll(int key, bool down)
{
    if (!m_list || !m_list->m_verticalBarShown)
        return false;
    return m_list->OnKeyScroll(key, down);
}

// Only the error box names this window as its observer, so the answer itself does not matter:
// whatever was pressed, one menu is popped.
void CGameMenuAchievements::OnDialogAnswer(int, int) { GGameMenuManager.Pop(false); }

// The base sees every event first and keeps what it handles. Whatever remains counts as handled
// here, even when the page is not ready and nothing is done with it.
bool CGameMenuAchievements::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == String(AchEventExternalProfile))
        PollExternalProfile();
    else if (m_ready)
        BuildList();
    return true;
}

void CGameMenuAchievements::PollExternalProfile()
{
    // As used here, 1 means the load is still running and 2 that it succeeded; every other value
    // is treated as a failure.
    const int status = UsersService().GetLoadExternalProfileStatus(-1);
    if (status == 1)
    {
        // Opened by the first poll that finds the load running; later polls find the pointer set
        // and leave the box alone. Its observer is null, so this box can never trigger
        // OnDialogAnswer and pop the menu.
        if (!m_questionWaiting)
            m_questionWaiting =
                CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_retriving_data"),
                                     UniString(), nullptr, m_skin, Ptr<CUIItem>());
        // Each poll posts just the next one, so polling ends by itself as soon as the status is no
        // longer 1.
        GEventManager.DelayEventByTime(PollDelay, String(AchEventExternalProfile), nullptr, this);
        return;
    }
    // Undoes the constructor's read-only state on success and on failure alike, since no further
    // poll will come to do it.
    SetReadOnly(false);
    if (m_questionWaiting)
    {
        m_questionWaiting->DestroyLater();
        m_questionWaiting = Ptr<CUIDialogQuestion>();
    }
    if (status == 2)
    {
        // Set before the event is posted, because ProcessEvent ignores "start" while the page is
        // not ready.
        m_ready = true;
        GEventManager.DelayEventByTime(BuildDelay, String(AchEventStart), nullptr, this);
    }
    else
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_error"),
                             LocalisedText("UI_label_ok"), this, m_skin, Ptr<CUIItem>());
}

// Turns the script's achievements into nested containers. Each list row holds the icon, an empty
// cell and a column; the column holds the title line with name and points, then the description
// and perhaps a bar. The containers are handed to their parents early and filled afterwards.
void CGameMenuAchievements::BuildList()
{
    using namespace GameScriptObjects;
    const CScriptObject user = User();
    const CScriptObject achievements = Call(user, "GetAchievements");
    // A missing achievements object counts as an empty list; the page then keeps just its back
    // button.
    const int count = achievements.IsNull() ? 0 : static_cast<int>(achievements.GetSize());
    if (count <= 0)
        return;

    // All sizes follow the output height, not the width. At 1080 the icon is 108 on a side,
    // descriptions wrap at 918 and the progress bar is 432 wide.
    const float height = static_cast<float>(GRender.m_outputHeight);
    const float iconSide = AchIconShare * height;
    const float spacing = CUIForms::DefaultSpacing(m_skin);
    const float padding = m_skin ? m_skin->m_padding : 0.0f;
    const String nameFont = m_skin ? m_skin->m_font2 : String();
    const String descriptionFont = m_skin ? m_skin->m_font5 : String();
    const String smallFont = m_skin ? m_skin->m_hintFont : String();
    // Looked up once for the whole list. Without the style the lambda below does nothing, and the
    // rows are parted by the list's row gap alone.
    const bool separators = m_skin && m_skin->m_styles.Find(GUISkinStyleWindowSeparator) != nullptr;
    const String atlas = VUITexturesAtlas.GetValue();
    const unsigned primary = GetSkinColor(GUIWindowColorPrimary);
    const unsigned locked = GetSkinColor(GUIWindowColorPrimaryRO);
    const auto separator = [&](unsigned colour)
    {
        if (!separators)
            return;
        Ptr<CUIControlLabel> line = AchEmptyLabel();
        line->m_style = GUISkinStyleWindowSeparator;
        line->SetMargin(0.0f);
        line->SetTextColor(colour);
        m_list->Add(Ptr<CUIItem>(line), -1, -1, false);
    };

    // Prevents a line above the first row and a double line after an unlocked one. For unlocked,
    // locked, locked: the first row draws a primary line below itself and sets the flag, the
    // second therefore draws none above, and the third draws one above in the locked colour.
    bool skipSeparator = true;
    for (int i = 0; i < count; ++i)
    {
        const CScriptObject achievement = achievements.GetSubElement(i);
        const String id = ReadText(Slot(achievement, "qm_Id"));
        const bool unlocked = ReadBool(Call(user, "IsAchievementUnlocked", id.c_str()));
        const unsigned colour = unlocked ? primary : locked;
        if (!skipSeparator)
            separator(colour);

        Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, 0.0f, -1));
        column->m_rowGap = 0.5f * spacing;
        Ptr<CUIContainerOrder> title(new CUIContainerOrder(false, 0.0f, -1));
        title->m_columnGap = spacing;
        title->Add(Ptr<CUIItem>(AchTextLabel(AchText(ReadText(Slot(achievement, "qm_Name"))), colour, nameFont)), -1,
                   -1, true);
        column->Add(Ptr<CUIItem>(title), -1, -1, false);
        const String picture = ReadText(Slot(achievement, "qm_Texture"));

        // Only the description, points and progress are withheld from a hidden achievement; its
        // name, already in the title, and its picture are used either way.
        if (unlocked || ReadBool(Slot(achievement, "qm_ShowUnlockedDetails")))
        {
            UniString description = AchText(ReadText(Slot(achievement, "qm_Description")));
            // An achievement without this parameter keeps its description text unchanged.
            const CScriptObject parameter = Call(achievement, "GetParameter", 1);
            if (!parameter.IsNull())
                description.Replace(GVuriviruTextParameter1, GetLocString(UniString::FromString(ReadText(parameter))),
                                    0);
            column->Add(
                Ptr<CUIItem>(AchTextLabel(SplitToWidth(description, AchDescriptionShare * height, descriptionFont),
                                          colour, descriptionFont)),
                -1, -1, false);
            const UniString points = AchievementPointsText(AchCallText(user, "GetAchievementPoints", id),
                                                           AchCallText(user, "GetAchievementTier", id));
            title->Add(Ptr<CUIItem>(AchTextLabel(UniString(L" ") + points, colour, smallFont)), AchAlignRight, -1,
                       false);
            // Progress is asked for only while the achievement is locked. The empty object used
            // otherwise fails the null test below, so an unlocked row gets no bar.
            const CScriptObject progress = unlocked ? CScriptObject() : Call(achievement, "GetProgressDetails");
            if (!progress.IsNull())
            {
                const int current = ReadInt(progress.GetSubElement(0));
                const int total = ReadInt(progress.GetSubElement(1));
                Ptr<CUIControlLabel> bar = AchTextLabel(
                    FormatLocalised(String("ach_progress"), {AchievementProgressShown(current, total), total}), colour,
                    smallFont);
                bar->SetMargin(0.5f * padding);
                bar->m_fixedWidth = AchProgressShare * height;
                bar->m_minWidthIsPreferred = true;
                bar->m_align = AchTextCentredBothWays;
                // Takes the raw numbers, as the function limits them itself. With 30 of 25 the
                // text says 25 of 25 and the bar is full.
                bar->m_progress = AchievementProgressBar(current, total);
                bar->m_progressInset = Vec2(padding, 0.5f * padding);
                column->Add(Ptr<CUIItem>(bar), AchAlignBottomLeft, -1, true);
            }
        }
        else
            column->Add(Ptr<CUIItem>(AchTextLabel(LocalisedText("UI_label_achiev_hidden"), colour, String())), -1, -1,
                        false);

        Ptr<CUIContainerOrder> row(new CUIContainerOrder(false, 0.0f, -1));
        Ptr<CUIControlLabel> icon(new CUIControlLabel(UniString(), unlocked ? String("ach_a_bg") : picture,
                                                      Vec2(iconSide, iconSide), colour, String()));
        icon->SetMargin(0.0f);
        // An unlocked icon already has the background as its first image, so the picture becomes
        // image 1. A locked icon was constructed with the picture as its first image and needs no
        // second.
        if (unlocked)
            icon->SetImage(picture, 1);
        if (!atlas.IsEmpty())
            icon->SetAtlas(atlas);
        row->Add(Ptr<CUIItem>(icon), AchAlignTop, -1, false);
        row->Add(Ptr<CUIItem>(AchEmptyLabel()), -1, -1, false);
        row->Add(Ptr<CUIItem>(column), -1, -1, true);
        m_list->Add(Ptr<CUIItem>(row), -1, -1, false);

        // The last row draws no line below itself, as nothing follows it in the list.
        if (i != count - 1 && unlocked)
        {
            separator(colour);
            skipSeparator = true;
        }
        else
            skipSeparator = false;
    }
}

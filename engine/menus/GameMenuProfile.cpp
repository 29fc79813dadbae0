// The profile screen: its frame and buttons, the load of a linked profile,
// the statistics pages, and the caption rows of menu pages.
#include "engine/menus/GameMenuProfile.h"

#include "core/base/SprintfNumber.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"
#include "platform/steam/UsersSteam.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Tells the poll of a running load from the event with an empty name, which makes ProcessEvent
// build the pages.
const String ProfileEventExternal("external_profile");
// Large enough that the text labels are in practice not limited in size.
const Vec2 ProfileNoSizeLimit(99999.0f, 99999.0f);
constexpr unsigned ProfileWhite = 0xFFFFFFFFu;
// The whole width of the caption decorations: only their height is bounded.
constexpr float DecorationWidth = 99999.9f;
// Statistics below this are printed in full.
constexpr int AbbreviateFrom = 10000;
constexpr float NumberBase = 1000.0f;
// Of the screen height.
constexpr float TotalSpacerWidth = 0.4f;
constexpr float SectionSpacerWidth = 0.3f;
constexpr float StatisticsLabelWidth = 0.2f;
// The first row of the level rows in the mission grids; the spacer above.
constexpr int FirstLevelRow = 6;
// The spacer rows must differ from the rows that hold values: level rows start at 6, right below
// row 5, and the arenas use rows 1 and 2 below row 0.
constexpr int MissionSpacerRow = 5;
constexpr int SurvivalSpacerRow = 0;

Ptr<CUIControlLabel> TextLabel(const UniString& text)
{
    return Ptr<CUIControlLabel>(new CUIControlLabel(text, String(), ProfileNoSizeLimit, ProfileWhite, String()));
}

// No text, no height: only its width, a fraction of the screen height.
Ptr<CUIControlLabel> Spacer(float fraction)
{
    // The width is fixed in pixels when the label is made: a fraction of 0.4 at an output height
    // of 1080 gives 432. A later change of the output height does not alter it.
    Ptr<CUIControlLabel> spacer = TextLabel(UniString());
    spacer->m_fixedWidth = fraction * static_cast<float>(GRender.m_outputHeight);
    spacer->m_noHeightWhenEmpty = true;
    return spacer;
}

Ptr<CUIContainerGrid> PageGrid()
{
    // Gaps are not set here. The total, mission and survival grids get theirs from SetGaps, while
    // the two statistics columns keep the grid's own.
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(0.0f, EUA_Top));
    grid->m_labelDots = true;
    return grid;
}

void SetGaps(CUIContainerGrid& grid, float gap)
{
    grid.m_columnGap = gap;
    grid.m_rowGap = gap;
}

// --- Statistics as numbers and texts ---

int StatInt(const CSaveSystem::ProfileStats& stats, const String& id)
{
    // A statistic the profile does not have counts as 0, so a new profile still fills every row. A
    // value stored as a float loses its fraction: 12.9 becomes 12.
    const auto* found = stats.Find(id);
    if (!found)
        return 0;
    const CSaveSystem::CProfileStat& stat = found->second;
    return stat.m_isInt ? stat.m_intValue : static_cast<int>(stat.m_floatValue);
}

float StatReal(const CSaveSystem::ProfileStats& stats, const String& id)
{
    // The counterpart of StatInt for times and damage. A whole number stored above 16777216 may be
    // rounded, since a float cannot hold every integer beyond that.
    const auto* found = stats.Find(id);
    if (!found)
        return 0.0f;
    const CSaveSystem::CProfileStat& stat = found->second;
    return stat.m_isInt ? static_cast<float>(stat.m_intValue) : stat.m_floatValue;
}

UniString PlainInt(int value) { return UniString(CUniStringBuffer::FromInt(value)); }

UniString Abbreviated(int64_t value)
{
    // The size passed along is the number of wide characters, 256, not the number of bytes.
    wchar_t buffer[256];
    return UniString(SprintfLocNumber(value, buffer, sizeof(buffer) / sizeof(buffer[0]), NumberBase));
}

// 9999 is still printed in full and 10000 is the first value to be abbreviated. Negative values
// are below the limit and stay in full.
UniString AbbreviatedInt(int value) { return value < AbbreviateFrom ? PlainInt(value) : Abbreviated(value); }

UniString AbbreviatedReal(float value)
{
    // The limit is tested on the unrounded value, so 9999.5 still takes the first way. From 10000
    // on the fraction is cut before abbreviating: 12345.6 goes on as 12345.
    if (value < static_cast<float>(AbbreviateFrom))
        return UniString(CUniStringBuffer::FromFloat(value, 1, false));
    return Abbreviated(static_cast<int64_t>(value));
}

// Hours, minutes and seconds through the translated format.
UniString TimeText(float seconds)
{
    // Worked in double so that taking off the whole hours adds no float rounding to a long playing
    // time. 7384 seconds give 2 hours with 184 left, then 3 minutes and 4 seconds; a fraction of a
    // second is dropped by the casts.
    const double t = seconds;
    const double hours = std::floor(t / 3600.0);
    const double rest = t - 3600.0 * hours;
    const double minutes = std::floor(rest / 60.0);
    const double secs = rest - 60.0 * minutes;
    return FormatLocalised(String("UI_time_format"),
                           {static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(secs)});
}

// A number a script answered; anything else counts as 0.
int ScriptNumber(const CScriptObject& value)
{
    // The type is checked first so that a null or a text from the script shows as 0. LevelRows
    // then leaves out a level whose maximum is not a number.
    const CScriptObject::eType type = value.GetType();
    return type == CScriptObject::TYPE_INTEGER || type == CScriptObject::TYPE_FLOAT ? value.GetInt() : 0;
}

UniString Fraction(int value, int maximum) { return UniString::PrintfToString(L"%i / %i", value, maximum); }

// Looked up anew at each call rather than kept, so the constructor and BuildPages each work on the
// user object the script has at that moment.
CScriptObject ProfileScriptUser() { return MenuScript::World().GetSubElement("qm_User"); }

// --- The pages' rows ---

enum EValueKind
{
    // The kind decides both how the statistic is read and how it is written: times and real
    // numbers go through StatReal, the other kinds through StatInt.
    eTime,
    eFraction,
    eAbbreviatedInt,
    eAbbreviatedReal,
    ePlainInt,
};

struct SStatisticRow
{
    const char* labelKey;
    const char* icon;
    // The address of the id, not a copy. The tables can therefore be initialised before the id
    // strings themselves are constructed, as the order between source files is not fixed; the
    // strings are read only when a page is built.
    const String* statistic;
    EValueKind kind;
    // Must be set for eFraction, because ValueText hands it to the script call as it is; the other
    // kinds do not look at it.
    const char* maximumMethod; // fractions: the profile's method of the maximum
};

// The fill step in BuildPages takes an array of exactly five rows. Adding or removing a row here
// or in RightRows needs that size and its loop changed too.
const SStatisticRow LeftRows[] = {
    {"UI_label_stats_time", "hud_a_icon_01", &ProfileStatIdTime, eTime, nullptr},
    {"UI_label_stats_achiev", "hud_a_icon_06", &ProfileStatIdAchievements, eFraction, "AchievementsMax"},
    {"UI_label_stats_secrets", "hud_a_icon_16", &ProfileStatIdSecrets, eFraction, "SecretsMax"},
    {"UI_label_stats_enemies", "hud_a_icon_09", &ProfileStatIdKills, eAbbreviatedInt, nullptr},
    {"UI_label_stats_dmg_done", "hud_a_icon_13", &ProfileStatIdDmgApplied, eAbbreviatedReal, nullptr},
};

const SStatisticRow RightRows[] = {
    {"UI_label_stats_deaths", "hud_a_icon_02", &ProfileStatIdDeaths, ePlainInt, nullptr},
    {"UI_label_stats_achiev_pts", "hud_a_icon_05", &ProfileStatIdAchievementsPoints, eFraction,
     "AchievementsPointsMax"},
    {"UI_label_stats_exp_bonus_actions", "hud_a_icon_03", &ProfileStatIdViolenceActions, eAbbreviatedInt, nullptr},
    {"UI_label_stats_destr", "hud_a_icon_10", &ProfileStatIdDestructions, ePlainInt, nullptr},
    {"UI_label_stats_dmg_received", "hud_a_icon_12", &ProfileStatIdDmgReceived, eAbbreviatedReal, nullptr},
};

UniString ValueText(const SStatisticRow& row, const CSaveSystem::ProfileStats& stats, const CScriptObject& profile)
{
    switch (row.kind)
    {
        case eTime: return TimeText(StatReal(stats, *row.statistic));
        case eFraction:
            // The value comes from the saved statistics but the maximum from the script's profile
            // object, asked for each time the row is built. A maximum that is not a number shows
            // as 0.
            return Fraction(StatInt(stats, *row.statistic),
                            ScriptNumber(CScriptCallObject(profile).CallMethod(row.maximumMethod).ReturnValue()));
        case eAbbreviatedInt: return AbbreviatedInt(StatInt(stats, *row.statistic));
        case eAbbreviatedReal: return AbbreviatedReal(StatReal(stats, *row.statistic));
        case ePlainInt: break;
    }
    return PlainInt(StatInt(stats, *row.statistic));
}

struct SLevelRow
{
    UniString name;
    int maximum;
    int points;
};

// Every entry of q_levels with a positive maximum, in order; the index of
// an entry counts the ones left out too.
std::vector<SLevelRow> LevelRows(const CScriptObject& user, const CScriptObject& profile)
{
    std::vector<SLevelRow> rows;
    CScriptObjectIteration levels(GSquirrel.m_rootTable.GetSubElement("q_levels"));
    // The index advances in the loop header, so a skipped level still uses up its number. With
    // maxima 100, 0 and 50 the rows come from indices 0 and 2, the numbers the script expects for
    // these levels.
    for (int i = 0; levels.Next(); ++i)
    {
        // The maximum is asked of the user and the points further down of the profile. Both
        // methods have the same name and take the same index, so the two objects must not be
        // swapped.
        const int maximum = ScriptNumber(CScriptCallObject(user).CallMethod("LevelPoints").Argument(i).ReturnValue());
        if (maximum <= 0)
            continue;
        const UniString name = LocalisedText((String("levelname_") + levels.m_value.GetText()).c_str());
        const int points = ScriptNumber(CScriptCallObject(profile).CallMethod("LevelPoints").Argument(i).ReturnValue());
        rows.push_back({name, maximum, points});
    }
    return rows;
}
} // namespace

// --- Construction ---

CGameMenuProfile::CGameMenuProfile(int pushParameter)
    : CGameMenu(UniString(L" "), 2)
{
    m_separatorGrows = false;
    IUsers& users = UsersService();
    // The profiles button needs both: a push parameter of 0 and a service that allows changing the
    // internal profile. Otherwise m_buttonProfiles stays null, which the code below allows for.
    const bool withProfiles = pushParameter == 0 && users.IsInternalProfileChangeAllowed(-1);
    CGameMenuManager& manager = GGameMenuManager;
    // With the in-game menu at the bottom of the stack, the script brings its profile up to date
    // first, so that the maxima and level points read later in BuildPages are current.
    if (manager.Bottom() == GMenuGameIdInGame)
        CScriptCallObject(ProfileScriptUser()).CallMethod("UpdateProfile").ReturnValue();
    m_vuriviruName = String("vx\\menu\\window_3x2") + manager.m_windowVuriviruSuffix;

    const float spacing = CUIForms::DefaultSpacing(m_skin);
    m_statsGrid = Ptr<CUIContainerGrid>(new CUIContainerGrid(0.0f, EUA_Top));
    SetGaps(*m_statsGrid, spacing);
    Ptr<CUIContainerOrder> top(new CUIContainerOrder(false, 0.0f));
    WriteCaption();
    AddItemCustom(Ptr<CUIItem>(top), -1, false, UniString());
    // An empty label holds the grid's place until BuildPages clears the grid and fills it.
    m_statsGrid->Add(Ptr<CUIItem>(TextLabel(UniString())), 0, 0, UniString(), -1);
    AddItemCustom(Ptr<CUIItem>(m_statsGrid), -1, true, UniString());

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, -1.0f));
    buttons->m_columnGap = spacing;
    m_buttonAchievements = MakeButton("UI_label_achiev");
    // The leaderboard button exists only for a signed-in user with an external profile. It is made
    // here but added to the row later, between Profiles and Achievements.
    if (users.IsSignedIn(-1) && GSaveSystem.m_activeProfileIsExternal)
    {
        GLogSystem.PrintF(nullptr, LOG_INFO, "Show leaderboards!\n");
        m_buttonLeaderboard = MakeButton("UI_label_leaderboard");
        m_focusReturnItems[GMenuGameIdLeaderboard] = Ptr<CUIItem>(m_buttonLeaderboard);
    }
    if (withProfiles)
    {
        m_buttonProfiles = MakeButton("UI_label_profiles");
        buttons->Add(Ptr<CUIItem>(m_buttonProfiles), UniString(), -1, true);
    }
    if (m_buttonLeaderboard)
        buttons->Add(Ptr<CUIItem>(m_buttonLeaderboard), UniString(), -1, true);
    buttons->Add(Ptr<CUIItem>(m_buttonAchievements), UniString(), -1, true);
    m_buttonBack = MakeButton("UI_label_back");
    buttons->Add(Ptr<CUIItem>(m_buttonBack), UniString(), -1, true);
    buttons->m_allowHorizontalScroll = false;
    AddItemCustom(Ptr<CUIItem>(buttons), EUA_Center, false, UniString());
    // The profiles entry stays without its button: it then focuses nothing.
    m_focusReturnItems[GMenuGameIdChangeProfile] = Ptr<CUIItem>(m_buttonProfiles);
    m_focusReturnItems[GMenuGameIdAchievements] = Ptr<CUIItem>(m_buttonAchievements);

    // Two ways lead to BuildPages. A linked profile is loaded first, with the page read-only and
    // the state polled; any other profile posts the empty-named event for the next tick. Both only
    // post events here, so the window is created, visible and focused before the pages are built.
    if (users.IsUsingExternalProfile(-1))
    {
        // Stored only once the service's values have come back (BuildPages).
        m_storeAfterLoad = MenuScript::Area().IsNull();
        users.LoadFromExternalProfile(-1);
        SetReadOnly(true);
        // This choice concerns the first poll alone; PollExternalProfile repeats itself after
        // PollDelay.
        const float delay = manager.m_windowVuriviruSuffix.IsEmpty() ? PollDelay : FirstPollDelayAnimated;
        GEventManager.DelayEventByTime(delay, ProfileEventExternal, nullptr, this);
    }
    else
        GEventManager.DelayEventByTicks(1, String(), nullptr, this);

    Create();
    SetVisible(true);
    SetFocus(true, true);
}

CGameMenuProfile::~CGameMenuProfile() = default;

Ptr<CUIControlButton> CGameMenuProfile::MakeButton(const char* key)
{
    Ptr<CUIControlButton> button(
        new CUIControlButton(GUIMenuButtonCaptionMargin + LocalisedText(key) + GUIMenuButtonCaptionMargin, false));
    button->m_style = GUISkinStyleButtonHeavy;
    // Without the observer a press would not reach OnControlValueChanged of this page.
    button->SetObserver(this);
    button->m_preferredSize = button->m_minSize;
    return button;
}

void CGameMenuProfile::WriteCaption()
{
    const char* prefix = "UI_prefix_profile";
    // Only with Steam in use does the caption say whether the profile is the linked or a local
    // one; otherwise the neutral prefix stays.
    if (VUseSteam.GetInt() == 1)
        prefix = GSaveSystem.m_activeProfileIsExternal ? "UI_prefix_profile_steam" : "UI_prefix_profile_local";
    const String name(GSaveSystem.m_activeProfile.GetBuffer().ToUpper().Data());
    SetCaption(LocalisedText(prefix) + UniString::FromString(name), CaptionChars);
}

// --- Buttons, keys, the error box ---

void CGameMenuProfile::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    const CUIItem* pressed = control.Get();
    if (!pressed)
        return;
    CGameMenuManager& manager = GGameMenuManager;
    // Buttons that were not made are null, and pressed is not null at this point, so their
    // branches cannot match. Where a branch opens another menu, this page leaves only if the push
    // succeeded; otherwise it stays usable.
    if (pressed == m_buttonBack.Get())
        Back();
    else if (pressed == m_buttonProfiles.Get())
    {
        if (manager.Push(GMenuGameIdChangeProfile, 0))
            Leave();
    }
    else if (pressed == m_buttonAchievements.Get())
    {
        if (manager.Push(GMenuGameIdAchievements, 0))
            Leave();
    }
    else if (pressed == m_buttonLeaderboard.Get())
    {
        IUsers& users = UsersService();
        // Zero is the answer that opens the leaderboard; any other value means it is unavailable.
        // The page then shows its own message, unless the service uses its own error dialogs and
        // its interface is already up.
        if (users.IsLeaderboardAvailable(-1) == 0)
        {
            if (manager.Push(GMenuGameIdLeaderboard, 0))
                Leave();
        }
        else if (!users.IsUsingExternalErrorDialogs() || !users.IsExternalInterfaceUp())
            CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_service_unavailable"),
                                 LocalisedText("UI_label_ok"), nullptr, m_skin, Ptr<CUIItem>());
    }
}

bool CGameMenuProfile::OnKeyScroll(int key, bool down)
{
    // Without a visible scroll bar the key is reported as not handled, as there is nothing to
    // scroll.
    if (!m_statsGrid || !m_statsGrid->m_verticalBarShown)
        return false;
    return m_statsGrid->OnKeyScroll(key, down);
}

// Of the questions this page opens, only the one about a failed load names the page as its
// observer, so an answer here means that the load failed. That path posts no event to build the
// pages; the grid gets the error text instead, and the buttons that depend on the service are
// locked.
void CGameMenuProfile::OnDialogAnswer(int, int)
{
    m_statsGrid->Add(Ptr<CUIItem>(TextLabel(LocalisedText("UI_label_steam_error"))), 1, 1, UniString(),
                     EUA_Center | EUA_Middle);
    m_buttonAchievements->SetReadOnly(true);
    if (m_buttonLeaderboard)
        m_buttonLeaderboard->SetReadOnly(true);
}

// --- Events: the load, then the pages ---

bool CGameMenuProfile::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    // The base window sees each event first; only what it leaves unhandled can start a poll or
    // build the pages.
    if (CGameMenu::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name == ProfileEventExternal)
    {
        PollExternalProfile();
        return true;
    }
    if (!m_pagesBuilt)
    {
        // Set before building, so that a further event, even one arriving during BuildPages, does
        // not add the rows a second time.
        m_pagesBuilt = true;
        BuildPages();
    }
    return true;
}

void CGameMenuProfile::PollExternalProfile()
{
    // Status 1 means the load is still running and 2 that it succeeded; every other value is
    // treated as a failure.
    const int status = UsersService().GetLoadExternalProfileStatus(-1);
    if (status == 1)
    {
        // The waiting box opens at the first poll that finds the load unfinished and is then kept,
        // so later polls do not stack boxes. A load that is done by the first poll shows none.
        if (!m_questionRetrieving)
            m_questionRetrieving =
                CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_retriving_data"),
                                     UniString(), nullptr, m_skin, Ptr<CUIItem>());
        // Each event brings one poll, so the next must be posted here. Without it the page would
        // stay read-only for good.
        GEventManager.DelayEventByTime(PollDelay, ProfileEventExternal, nullptr, this);
        return;
    }
    if (status == 2)
        GEventManager.DelayEventByTicks(1, String(), nullptr, this);
    else
    {
        // After a failed load the local values must not be written over those of the service.
        m_storeAfterLoad = false;
        CUIDialogs::Question(Ptr<CUIItem>(this), UniString(), LocalisedText("UI_label_steam_error"),
                             LocalisedText("UI_label_ok"), this, m_skin, Ptr<CUIItem>());
    }
    // Reached after success and failure alike, but not while loading. It unlocks the whole page;
    // after a failure, OnDialogAnswer locks the achievements and leaderboard buttons again once
    // the error box is answered.
    EndLoad();
}

void CGameMenuProfile::EndLoad()
{
    SetReadOnly(false);
    if (!m_questionRetrieving)
        return;
    // The pointer is cleared along with the request, so a second call finds no box and does not
    // ask for its destruction again.
    m_questionRetrieving->DestroyLater();
    m_questionRetrieving = Ptr<CUIDialogQuestion>();
}

void CGameMenuProfile::BuildPages()
{
    // Focus is given only if the window has none, so a choice made by the player before the pages
    // were built is kept. The chain takes the first button that exists, beginning with Profiles.
    if (!WindowGotFocus())
    {
        CUIItem* first = m_buttonProfiles       ? m_buttonProfiles.Get()
                         : m_buttonAchievements ? m_buttonAchievements.Get()
                         : m_buttonLeaderboard  ? m_buttonLeaderboard.Get()
                                                : m_buttonBack.Get();
        first->SetGlobalFocus();
    }
    // The service's values reached the profile with the save system's tick
    // after the load ended; only now may the profile go back to the service.
    if (m_storeAfterLoad && GSaveSystem.m_externalProfileLoadHandled)
        UsersService().SaveToExternalProfile(-1);
    m_storeAfterLoad = false;
    m_statsGrid->Clear(true);

    const Ptr<CUIWindowSkin>& menuSkin = GGameMenuManager.m_skin;
    // The icons are sized by the font of the menu manager's skin, while the captions and the large
    // total use fonts of this page's own skin. A font height of 20 gives boxes of 40 by 40.
    const float h = GFontRender.GetFontHeight(menuSkin ? menuSkin->m_font : String());
    const Vec2 iconBox(2.0f * h, 2.0f * h);
    const String atlas = VUITexturesAtlas.GetValue();
    const auto icon = [&](const char* image)
    { return Ptr<CUIItem>(new CUIControlLabel(UniString(), String(image), iconBox, ProfileWhite, atlas)); };
    const String textFont = m_skin ? m_skin->m_font : String();
    const String hugeFont = m_skin ? m_skin->m_font2 : String();
    const float spacing = CUIForms::DefaultSpacing(m_skin);

    CSaveSystem::ProfileStats stats;
    // Read once and used for the whole page, so the total and the individual rows belong to the
    // same state of the profile.
    GSaveSystem.GetProfileStats(stats);
    const CScriptObject user = ProfileScriptUser();
    const CScriptObject profile = user.GetSubElement("qm_Profile");

    // The total points over two columns of statistics.
    Ptr<CUIContainerGrid> total = PageGrid();
    SetGaps(*total, spacing);
    Ptr<CUIContainerGrid> left = PageGrid();
    Ptr<CUIContainerGrid> right = PageGrid();
    left->m_maxLabelWidth = StatisticsLabelWidth;
    right->m_maxLabelWidth = StatisticsLabelWidth;
    // The outer grid has six rows: the total, the two statistics columns, the mission caption, the
    // mission grids, the survival caption and the survival grids. The total and the captions span
    // both columns.
    m_statsGrid->Add(Ptr<CUIItem>(total), 0, 0, 1, 2, UniString(), EUA_Center);
    m_statsGrid->Add(Ptr<CUIItem>(left), 1, 0, UniString(), EUA_Center);
    m_statsGrid->Add(Ptr<CUIItem>(right), 1, 1, UniString(), EUA_Center);
    const auto fill = [&](CUIContainerGrid& grid, const SStatisticRow(&rows)[5])
    {
        for (int r = 0; r < 5; ++r)
        {
            // Column 0 holds the icon and column 1 the value, which carries the translated label.
            grid.Add(icon(rows[r].icon), r, 0, UniString(), -1);
            grid.Add(Ptr<CUIItem>(TextLabel(ValueText(rows[r], stats, profile))), r, 1, LocalisedText(rows[r].labelKey),
                     EUA_Right);
        }
    };
    fill(*left, LeftRows);
    fill(*right, RightRows);

    total->AllowColumnExpand(0, false);
    total->m_labelSkinFont = true;
    total->Add(icon("hud_a_icon_19"), 0, 0, UniString(), -1);
    Ptr<CUIControlLabel> points = TextLabel(PlainInt(StatInt(stats, ProfileStatIdTotalPoints)));
    points->m_maxWidthIsPreferred = true;
    points->SetFont(hugeFont);
    total->Add(Ptr<CUIItem>(points), 0, 1, LocalisedText("UI_label_stats_total_points"), EUA_Right);
    total->Add(Ptr<CUIItem>(Spacer(TotalSpacerWidth)), 1, 1, UniString(), -1);

    // The mission points: the shown levels, the first half on the left.
    Ptr<CUIContainerGrid> missions[2] = {PageGrid(), PageGrid()};
    m_statsGrid->Add(Ptr<CUIItem>(CreateCaption(LocalisedText("UI_label_stats_mission_points"), textFont)), 2, 0, 1, 2,
                     UniString(), EUA_Center);
    for (int column = 0; column < 2; ++column)
    {
        SetGaps(*missions[column], 0.5f * spacing);
        m_statsGrid->Add(Ptr<CUIItem>(missions[column]), 3, column, UniString(), EUA_Center);
        // The spacer gives both mission grids the same least width, even if one has no levels. Its
        // row is kept from expanding so that spare height does not open a gap above the levels.
        missions[column]->Add(Ptr<CUIItem>(Spacer(SectionSpacerWidth)), MissionSpacerRow, 0, UniString(), -1);
        missions[column]->AllowRowExpand(MissionSpacerRow, false);
    }
    const std::vector<SLevelRow> levels = LevelRows(user, profile);
    // Rounded up, so an odd level goes to the left. With 5 levels half is 3: indices 0 to 2 fill
    // rows 6 to 8 on the left, and 3 and 4 fill rows 6 and 7 on the right. Without levels the
    // caption stands over empty grids.
    const size_t half = (levels.size() + 1) / 2;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        const bool onLeft = k < half;
        const int row = FirstLevelRow + static_cast<int>(onLeft ? k : k - half);
        missions[onLeft ? 0 : 1]->Add(Ptr<CUIItem>(TextLabel(Fraction(levels[k].points, levels[k].maximum))), row, 0,
                                      levels[k].name, EUA_Right);
    }

    // The survival points of the three arenas.
    m_statsGrid->Add(Ptr<CUIItem>(CreateCaption(LocalisedText("UI_label_survival_points"), textFont)), 4, 0, 1, 2,
                     UniString(), EUA_Center);
    Ptr<CUIContainerGrid> survival[2] = {PageGrid(), PageGrid()};
    for (int column = 0; column < 2; ++column)
    {
        SetGaps(*survival[column], 0.5f * spacing);
        m_statsGrid->Add(Ptr<CUIItem>(survival[column]), 5, column, UniString(), EUA_Center);
        survival[column]->Add(Ptr<CUIItem>(Spacer(SectionSpacerWidth)), SurvivalSpacerRow, 0, UniString(), -1);
        survival[column]->AllowRowExpand(SurvivalSpacerRow, false);
    }
    const struct
    {
        // Column picks the left or right grid and row the place in it. The arenas run across
        // before they run down, so the third is back on the left in row 2; row 0 belongs to the
        // spacer.
        int column, row;
        const char* labelKey;
        const String* statistic;
    } arenas[] = {
        {0, 1, "survival_map_name_1", &ProfileStatIdSurvivalPoints0},
        {1, 1, "survival_map_name_2", &ProfileStatIdSurvivalPoints1},
        {0, 2, "survival_map_name_3", &ProfileStatIdSurvivalPoints2},
    };
    for (const auto& arena : arenas)
        survival[arena.column]->Add(Ptr<CUIItem>(TextLabel(PlainInt(StatInt(stats, *arena.statistic)))), arena.row, 0,
                                    LocalisedText(arena.labelKey), EUA_Right);
}

// --- Caption rows ---

Ptr<CUIContainerOrder> CreateCaption(const UniString& caption, const String& font)
{
    // Builds the caption as left decoration, text, right decoration. The text label is made
    // without the font passed in, which serves only to size the decorations.
    Ptr<CUIContainerOrder> row(new CUIContainerOrder(false, -1.0f));
    const float h = GFontRender.GetFontHeight(font);
    const auto decoration = [h](const char* image)
    {
        // The font's height limits the image, so the decorations follow the text size instead of
        // the size of their picture.
        return Ptr<CUIControlLabel>(
            new CUIControlLabel(UniString(), String(image), Vec2(DecorationWidth, h), ProfileWhite, String()));
    };
    Ptr<CUIControlLabel> left = decoration("ui_caption_left");
    Ptr<CUIControlLabel> right = decoration("ui_caption_right");
    row->Add(Ptr<CUIItem>(left), -1, -1, false);
    row->Add(Ptr<CUIItem>(TextLabel(caption)), -1, -1, false);
    row->Add(Ptr<CUIItem>(right), -1, -1, false);
    const String atlas = VUITexturesAtlas.GetValue();
    // With an empty atlas setting the images keep the empty atlas name they were built with.
    if (!atlas.IsEmpty())
    {
        left->SetAtlas(atlas);
        right->SetAtlas(atlas);
    }
    return row;
}

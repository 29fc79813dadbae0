// The movies page: its rows from the profile's videos and starting the
// chosen one.
#include "engine/menus/GameMenuMovies.h"

#include "core/base/Map.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringTable.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameScriptObjects.h"
#include "game/GlobalNames.h"

#include <climits>
#include <cwchar>

namespace
{
// No spacer or separator row.
constexpr int MoviesSeparatorKind = 0;

// The keys that start the chosen video: Enter, Space, a double click, the
// pad's accept key.
constexpr int StartKeys[] = {13, 32, 165, 182};

// The first row's value: the opening film.
const UniString IntroRow(L"intro.bik");

// The order number before a title's "#": wcstol's reading, held to 32 bits
// so that a long number stays at its end of the order.
int32_t OrderNumber(const UniString& text)
{
    const long number = std::wcstol(text.c_str(), nullptr, 10);
    return number < INT32_MIN ? INT32_MIN : number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
}
} // namespace

TUIValueCaptions CGameMenuMovies::Rows()
{
    TUIValueCaptions rows;
    const CScriptObject videos = GameScriptObjects::Call(GameScriptObjects::Profile(), "GetVideos");
    if (videos.IsNull())
        return rows;
    const UniString separator(L"#");
    TMap<int32_t, TPair<UniString, UniString>> ordered;
    CScriptObjectIteration entries(videos);
    while (entries.Next())
    {
        const String bare = CFileSystem::FileName(GameScriptObjects::ReadText(entries.m_key));
        // The opening film has the fixed first row: once played it is not
        // listed a second time.
        if (UniString::FromString(bare + ".bik") == IntroRow)
            continue;
        const String key = String("video_title_") + bare;
        if (!GLocStringTable.HasString(key))
            continue;
        UniString number, caption;
        if (!GLocStringTable.GetString(key).Split(separator, number, caption) || caption.IsEmpty())
            continue;
        ordered[OrderNumber(number)] = TPair<UniString, UniString>{UniString::FromString(bare + ".bik"), caption};
    }
    rows.PushBack(TPair<UniString, UniString>{IntroRow, LocalisedText("video_title_logo_qmk")});
    for (const auto& entry : ordered)
        rows.PushBack(entry.second);
    return rows;
}

CGameMenuMovies::CGameMenuMovies()
    : CGameMenu(LocalisedText("UI_menu_movies"), MoviesSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    const TUIValueCaptions rows = Rows();
    // Without rows nothing is chosen.
    m_videoList = Ptr<CUIControlListBox>(new CUIControlListBox(rows, rows.Empty() ? UniString() : rows[0].first));
    m_videoList->m_shrinkFontToFit = true;
    m_videoList->SetObserver(this);
    AddItemCustom(Ptr<CUIItem>(m_videoList), -1, true, UniString());
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
}

CGameMenuMovies::~CGameMenuMovies() { m_videoList = Ptr<CUIControlListBox>(); }

void CGameMenuMovies::OnControlValueChanged(Ptr<CUIControl> control) { CGameMenu::OnControlValueChanged(control); }

void CGameMenuMovies::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    if (!pressed || !m_videoList || control.Get() != m_videoList.Get())
        return;
    for (const int starts : StartKeys)
    {
        if (key != starts)
            continue;
        // The page closes at the end of the frame: the list is still here.
        GGameMenuManager.Reset(false, false);
        GGameMenuManager.PushPlayVideo(m_videoList->GetAsSimpleString());
        return;
    }
}

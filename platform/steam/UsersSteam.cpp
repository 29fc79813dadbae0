/*
 * Answers the game's user queries from the cached state of the connection GSteam, with s_use_steam
 * deciding at each call whether the platform counts. InitSteam registers the profile values and
 * asks for the boards; PostSquirrelInit fills the achievement name table, and the next Update
 * hands those names to the statistics manager. Boards are polled: DownloadScores marks a request
 * in the board's state bits, and GetBoardState moves those bits on and copies the rows once the
 * download is done. Avatar pixels live in a separate store under m_handleLock, where AcquireHandle
 * must come before GetHandleData and be matched by ReleaseHandle.
 */
#include "platform/steam/UsersSteam.h"

#include "platform/steam/Steam.h"

#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"

#include <cmath>
#include <cstring>

CUsersSteam GUsers;
// The address of a global is a constant, so this reference is set before dynamic initialisers run,
// whatever the order of the source files.
constinit TInstalledService<IUsers> GUsersService{GUsers};

namespace
{
struct SLanguage
{
    const char* m_platformName;
    const char* m_code;
};

// The size is fixed by LanguageCount: a row too many does not compile, but a row too few leaves
// null names at the end that GetLanguage would still read.
const SLanguage Languages[CUsersSteam::LanguageCount] = {
    {"english", "EN"},    {"german", "DE"},    {"french", "FR"},    {"italian", "IT"}, {"koreana", "KR"},
    {"schinese", "CN"},   {"tchinese", "CH"},  {"russian", "RU"},   {"thai", "TH"},    {"japanese", "JP"},
    {"portuguese", "PT"}, {"polish", "PL"},    {"danish", "DK"},    {"dutch", "NL"},   {"finnish", "FI"},
    {"norwegian", "NO"},  {"swedish", "SE"},   {"hungarian", "HU"}, {"czech", "CZ"},   {"romanian", "RO"},
    {"turkish", "TR"},    {"brazilian", "BR"}, {"bulgarian", "BG"}};

constexpr const char* TierMark = "_tier";
constexpr int Tiers = 4;

// s_use_steam: 1 switches the platform on.
int UseSteam()
{
    // A variable that is not registered counts as 0, so the platform stays off.
    const CVar* variable = GVars.FindVar(String("s_use_steam"));
    return variable ? variable->GetInt() : 0;
}

CSteamStatisticsMgr& Statistics() { return GSteam.GetStatistics(); }
CSteamLeaderboard* Board(const char* name) { return GSteam.GetLeaderboards().GetLeaderboard(String(name)); }

// A name that fits a slot of the achievement table.
bool FitsSlot(const std::string& name) { return name.size() < size_t(IUsers::ACHIEVEMENT_NAME_SIZE); }
} // namespace

CUsersSteam::~CUsersSteam()
{
    // The rows give their images back while the service is still whole.
    for (int board = BOARD_RECORDS - 1; board >= 0; --board)
    {
        for (CBoardEntry& entry : m_boards[board].m_entries)
            entry.m_image.Reset();
    }
    // Taken only after the rows are reset, because ReleaseHandle takes this same non-recursive
    // lock. The board records are inherited and would otherwise outlive the store.
    std::lock_guard<std::mutex> lock(m_handleLock);
    m_handleData.clear();
}

// --- Start, the frame and the end ---

void CUsersSteam::InitSteam()
{
    // The order of the test matters: with the platform off, the connection's Init is not even
    // called.
    if (UseSteam() != 1 || !GSteam.Init())
        return;
    GLogSystem.PrintF(SteamLogChannel, LOG_INFO, "User service started: user %s, language %s\n",
                      GSteam.GetUserName().c_str(), GSteam.GetLanguage().c_str());
    for (int id = 0; id < PROFILE_VALUE_COUNT; ++id)
        Statistics().AddStatistic(String(GetProfileValueName(id)),
                                  GetProfileValueType(id) == 1 ? SteamStatistic::TypeFloat : SteamStatistic::TypeInt,
                                  false);
    // The returned boards are ignored. Asking for each name here starts its find early, and
    // GetLoadExternalProfileStatus waits for those finds.
    for (int board = 0; board < BOARD_COUNT; ++board)
        Board(GetBoardName(board));
}

// Packs the scripts' achievements into consecutive name slots. A slot's index is the id used by
// the int overloads, so a starred entry read first takes ids 0 to 3 and the entry after it starts
// at 4.
void CUsersSteam::PostSquirrelInit()
{
    std::vector<SUsersAchievement> table;
    GUsersHost.Get().ReadAchievementTable(table);
    // Clearing the whole table leaves an empty name after the last one written, which is where
    // RegisterAchievements stops.
    std::memset(m_achievementNames, 0, sizeof(m_achievementNames));
    int next = 0;
    for (const SUsersAchievement& entry : table)
    {
        const std::string id = entry.m_id.c_str();
        // A cut name would stand for another achievement: skip it whole.
        if (!entry.m_hasId || id.empty())
        {
            GLogSystem.PrintF(SteamLogChannel, LOG_WARNING, "Achievement table: an entry without qm_Id skipped\n");
            continue;
        }
        const int slots = entry.m_useStars ? Tiers : 1;
        // All tier names have the same length, so testing one covers the four. With 64-byte slots
        // a starred id may have 57 characters: 57 + 6 for "_tier3" is 63, plus the closing zero.
        const std::string longest = entry.m_useStars ? id + TierMark + "3" : id;
        // An entry goes in with all its tiers or not at all. With 128 slots and 125 used, a
        // starred entry is skipped (125 + 4 > 128), yet a later plain one still fits.
        if (!FitsSlot(longest) || next + slots > ACHIEVEMENT_SLOTS)
        {
            GLogSystem.PrintF(SteamLogChannel, LOG_WARNING, "Achievement table: %s skipped (%s)\n", id.c_str(),
                              FitsSlot(longest) ? "the table is full" : "its name is too long");
            continue;
        }
        for (int tier = 0; tier < slots; ++tier)
        {
            const std::string name = entry.m_useStars ? id + TierMark + std::to_string(tier) : id;
            // The extra byte copies the closing zero; FitsSlot has already made room for it.
            std::memcpy(m_achievementNames[next++], name.c_str(), name.size() + 1);
        }
    }
    // The start-up thread reads the table while the main thread pumps the
    // connection: the names are registered by the next Update.
    m_registrationPending.store(true, std::memory_order_release);
}

void CUsersSteam::RegisterAchievements()
{
    // The exchange takes the flag and clears it in one step, so each table read is registered
    // once. Its acquire side pairs with the release store in PostSquirrelInit and makes the names
    // written before it visible here.
    if (!m_registrationPending.exchange(false, std::memory_order_acq_rel))
        return;
    for (int id = 0; id < ACHIEVEMENT_SLOTS && m_achievementNames[id][0]; ++id)
        Statistics().AddAchievement(String(m_achievementNames[id]), false);
    m_reportPending = true;
}

void CUsersSteam::Shutdown()
{
    if (UseSteam() == 1)
        GSteam.Shutdown(false);
    // Buffers go whatever their holder count. A ReleaseHandle that comes later finds no entry and
    // does nothing, but pointers handed out by GetHandleData end here.
    std::lock_guard<std::mutex> lock(m_handleLock);
    m_handleData.clear();
}

void CUsersSteam::Update()
{
    // Runs before the switch is tested, so the names reach the statistics manager even while the
    // platform is off.
    RegisterAchievements();
    if (UseSteam() != 1)
        return;
    GSteam.Update();
    // The values asked for after the table's names were registered.
    const CSteamStatisticsMgr& statistics = Statistics();
    if (!m_reportPending || statistics.m_registryChanged ||
        statistics.m_request.GetState() != CSteamTransmissionStateGuard::StateDone)
        return;
    // Cleared before logging, so the line appears once per registration and not on every frame.
    m_reportPending = false;
    int unlocked = 0;
    for (const auto& [name, isUnlocked] : statistics.m_achievements)
        unlocked += isUnlocked ? 1 : 0;
    GLogSystem.PrintF(nullptr, LOG_INFO, "User service: %d achievements registered, %d unlocked\n",
                      static_cast<int>(statistics.m_achievements.size()), unlocked);
}

// --- The user ---

UniString CUsersSteam::GetUserName(int) const
{
    if (UseSteam() == 1)
        return UniString::FromString(GSteam.GetUserName());
    return GLocStringTable.GetString(String("UI_profile_default_name"));
}

String CUsersSteam::GetLanguage() const
{
    if (UseSteam() != 1)
        return String();
    const String platform = GSteam.GetLanguage();
    // A platform language without a row gives the empty string, the same answer as with the
    // platform off. For example "brazilian" gives "BR" while "portuguese" gives "PT".
    for (const SLanguage& language : Languages)
    {
        if (platform == String(language.m_platformName))
            return String(language.m_code);
    }
    return String();
}

bool CUsersSteam::IsSignedIn(int) const { return GSteam.IsSignedIn(); }

bool CUsersSteam::IsUsingExternalProfile(int) const
{
    return UseSteam() != 0 && GUsersHost.Get().IsActiveProfileExternal();
}

void CUsersSteam::SaveToExternalProfile(int user)
{
    // The base class does the writing; this override only holds it back while the active profile
    // is not an external one.
    if (GUsersHost.Get().IsActiveProfileExternal())
        IUsers::SaveToExternalProfile(user);
}

int CUsersSteam::GetLoadExternalProfileStatus(int)
{
    using Guard = CSteamTransmissionStateGuard;
    // Returns 1 while the values or any board's find is under way, so the caller does not go on
    // before the boards have answered too.
    if (Statistics().m_request.GetState() == Guard::StateUnderWay)
        return 1;
    for (int board = 0; board < BOARD_COUNT; ++board)
    {
        if (Board(GetBoardName(board))->m_find.GetState() == Guard::StateUnderWay)
            return 1;
    }
    // Only the values' request decides between 2 and 3; a failed board find does not make the load
    // fail.
    return Statistics().m_request.GetState() == Guard::StateDone ? 2 : 3;
}

bool CUsersSteam::IsExternalInterfaceUp() const { return UseSteam() == 1 && GSteam.IsOverlayActive(); }

// --- Achievements ---

void CUsersSteam::SetAchievementUnlocked(int id, bool unlocked, int user)
{
    SetAchievementUnlocked(GetAchievementName(id), unlocked, user);
}

void CUsersSteam::SetAchievementUnlocked(const char* name, bool unlocked, int)
{
    Statistics().SetAchievement(String(name), unlocked, false);
}

bool CUsersSteam::IsAchievementUnlocked(int id, int user)
{
    return IsAchievementUnlocked(GetAchievementName(id), user);
}

bool CUsersSteam::IsAchievementUnlocked(const char* name, int)
{
    const auto& achievements = Statistics().m_achievements;
    // Uses find and not the index operator, which would add an unknown name to the map. An
    // unregistered name simply counts as locked.
    const auto found = achievements.find(String(name));
    return found != achievements.end() && found->second;
}

// --- Profile values ---

bool CUsersSteam::SetProfileValue(int id, float* value, int user)
{
    return SetProfileValue(GetProfileValueName(id), value, user);
}

bool CUsersSteam::SetProfileValue(const char* name, float* value, int)
{
    // The value is only read through the pointer, never written back. The result true says that it
    // was handed to the statistics manager, not that the platform has stored it.
    Statistics().SetStatistic(String(name), *value);
    return true;
}

bool CUsersSteam::SetProfileValue(int id, int32_t* value, int user)
{
    return SetProfileValue(GetProfileValueName(id), value, user);
}

bool CUsersSteam::SetProfileValue(const char* name, int32_t* value, int)
{
    Statistics().SetStatistic(String(name), *value);
    return true;
}

bool CUsersSteam::GetProfileValue(int id, float* value, int user) const
{
    return GetProfileValue(GetProfileValueName(id), value, user);
}

bool CUsersSteam::GetProfileValue(const char* name, float* value, int) const
{
    const auto& stats = GSteam.GetStatistics().m_stats;
    // An unknown name returns false and leaves the caller's variable alone. A known statistic of
    // the other type returns true with 0, so an integer statistic read through this overload gives
    // 0.0.
    const auto found = stats.find(String(name));
    if (found == stats.end())
        return false;
    *value = found->second.m_statType == SteamStatistic::TypeFloat ? found->second.m_floatValue : 0.0f;
    return true;
}

bool CUsersSteam::GetProfileValue(int id, int32_t* value, int user) const
{
    return GetProfileValue(GetProfileValueName(id), value, user);
}

bool CUsersSteam::GetProfileValue(const char* name, int32_t* value, int) const
{
    const auto& stats = GSteam.GetStatistics().m_stats;
    // Mirrors the float overload: a float statistic read as an integer gives 0 and true, with no
    // conversion.
    const auto found = stats.find(String(name));
    if (found == stats.end())
        return false;
    *value = found->second.m_statType == SteamStatistic::TypeInt ? found->second.m_intValue : 0;
    return true;
}

// --- Boards ---

bool CUsersSteam::UploadScore(int board, int32_t score, int user)
{
    return UploadScore(GetBoardName(board), score, user);
}

bool CUsersSteam::UploadScore(const char* board, int32_t score, int) { return Board(board)->UploadScore(score, false); }

bool CUsersSteam::DownloadScores(int board, int32_t first, int32_t last, EBoardRequestType type, int user)
{
    return DownloadScores(GetBoardName(board), first, last, type, user);
}

bool CUsersSteam::DownloadScores(const char* board, int32_t first, int32_t last, EBoardRequestType type, int)
{
    // The id is needed to index m_boards, so a name without a record is refused before any request
    // is sent.
    const int id = GetBoardId(board);
    if (id < 0)
        return false;
    const ELeaderboardDataRequest selection = type == BoardRequestFriends      ? LeaderboardRequestFriends
                                              : type == BoardRequestAroundUser ? LeaderboardRequestAroundUser
                                                                               : LeaderboardRequestGlobal;
    // An around-user range is relative to the user and counts both ends. If the limit were 100,
    // -100 to 100 would count 201; the scale of about 0.4975 turns it into -49 (truncated) to 50
    // (rounded up), which is 100 rows.
    const int32_t count = last - first + (type == BoardRequestAroundUser ? 1 : 0);
    // About as many rows as a record holds.
    if (count > SBoardScores::MaxEntries)
    {
        const float scale = float(SBoardScores::MaxEntries) / float(count);
        first = static_cast<int32_t>(float(first) * scale);
        last = static_cast<int32_t>(std::ceil(float(last) * scale));
    }
    // A refused request returns before the state is touched, so the record keeps its earlier bits.
    if (!Board(board)->DownloadScores(first, last, selection))
        return false;
    int32_t& state = m_boards[id].m_state;
    // Clears an old failure and marks the request as open. BoardCopied is left as it was, since
    // rows from an earlier download are still in the record.
    state = (state & ~(BoardFailed | BoardAskable | BoardRequested)) | BoardAskable | BoardRequested;
    return true;
}

// Works as a polled state machine: the state advances only when this is called. The find is looked
// at while no bit is set, the download afterwards.
int CUsersSteam::GetBoardState(int board)
{
    if (board < 0 || board >= BOARD_COUNT)
        return BoardFailed;
    using Guard = CSteamTransmissionStateGuard;
    SBoardScores& scores = m_boards[board];
    CSteamLeaderboard* leaderboard = Board(GetBoardName(board));
    if (scores.m_state == 0)
    {
        const int32_t find = leaderboard->m_find.GetState();
        if (find == Guard::StateDone)
            scores.m_state |= BoardAskable;
        else if (find == Guard::StateFailed)
            scores.m_state |= BoardFailed;
        return scores.m_state;
    }
    // Reached after a failure: the state stays as it is until DownloadScores is accepted again.
    if ((scores.m_state & (BoardAskable | BoardRequested)) == 0)
        return scores.m_state;
    const int32_t download = leaderboard->m_download.GetState();
    if (download == Guard::StateFailed)
    {
        scores.m_state = (scores.m_state & ~(BoardFailed | BoardAskable | BoardRequested)) | BoardFailed;
        return scores.m_state;
    }
    if (download != Guard::StateDone)
        return scores.m_state;
    // The rows are copied on every call while the download stays done; the
    // first copy is the one after the request.
    const bool firstCopy = (scores.m_state & BoardRequested) != 0;
    // Dropping BoardRequested here is what makes firstCopy false on later polls, so the warning
    // below is logged once per request.
    scores.m_state = (scores.m_state & ~(BoardAskable | BoardRequested | BoardCopied)) | BoardAskable | BoardCopied;
    const size_t rows = leaderboard->m_rows.size();
    if (rows > size_t(SBoardScores::MaxEntries) && firstCopy)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_WARNING, "Board %s: %d rows, %d kept\n", GetBoardName(board),
                          static_cast<int>(rows), SBoardScores::MaxEntries);
    }
    const int kept = static_cast<int>(rows < size_t(SBoardScores::MaxEntries) ? rows : SBoardScores::MaxEntries);
    // Clears the rows left over from a longer result before the count shrinks: going from 10 rows
    // to 4 resets entries 4 to 9, so they do not keep their images.
    for (int i = kept; i < scores.m_count; ++i)
        scores.m_entries[i] = CBoardEntry();
    scores.m_count = kept;
    for (int i = 0; i < kept; ++i)
    {
        const SteamLeaderboardEntry& row = leaderboard->m_rows[size_t(i)];
        CBoardEntry& entry = scores.m_entries[i];
        entry.m_name = UniString::FromString(row.m_personaName);
        entry.m_score = static_cast<int64_t>(row.m_points);
        entry.m_rank = row.m_globalRank;
        entry.m_image = static_cast<int64_t>(row.m_avatar);
    }
    return scores.m_state;
}

// --- Avatar images ---

CTextureRes* CUsersSteam::GetImage(int64_t handle) { return GSteam.LoadImage(handle); }

// The caller must hold m_handleLock, and the pointer is good only until the store changes. Only
// the low 32 bits are compared, so 0x100000005 finds image 5.
CUsersSteam::SHandleData* CUsersSteam::FindHandle(int64_t handle)
{
    const int32_t image = static_cast<int32_t>(handle);
    for (SHandleData& data : m_handleData)
    {
        if (data.m_imageHandle == image)
            return &data;
    }
    return nullptr;
}

void CUsersSteam::AcquireHandle(int64_t handle)
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    if (SHandleData* held = FindHandle(handle))
    {
        ++held->m_holders;
        return;
    }
    uint32_t width = 0, height = 0;
    // Without a size nothing is stored and no holder is counted, so GetHandleData for this handle
    // returns false.
    if (!SteamUtils()->GetImageSize(static_cast<int32_t>(handle), &width, &height))
        return;
    SHandleData data;
    data.m_imageHandle = static_cast<int32_t>(handle);
    // Four bytes per pixel, multiplied as size_t: 64 x 64 needs 16384 bytes. The pixels are not
    // read until GetHandleData.
    data.m_pixels.resize(size_t(width) * height * 4);
    data.m_holders = 1;
    m_handleData.push_back(std::move(data));
}

bool CUsersSteam::GetHandleData(int64_t handle, void*& data, uint32_t& size)
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    SHandleData* held = FindHandle(handle);
    // The pixels are fetched again on each call, into the buffer sized at the first acquire.
    if (!held || !SteamUtils()->GetImageRGBA(held->m_imageHandle, held->m_pixels.data(),
                                             static_cast<int>(held->m_pixels.size())))
        return false;
    // The store keeps ownership. The pointer survives other entries coming and going, since moving
    // a vector keeps its buffer, but not the last ReleaseHandle or Shutdown.
    data = held->m_pixels.data();
    size = static_cast<uint32_t>(held->m_pixels.size());
    return true;
}

void CUsersSteam::ReleaseHandle(int64_t handle)
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    SHandleData* held = FindHandle(handle);
    // The count drops inside the test: with two holders the first release leaves 1 and returns,
    // and the second reaches 0 and erases the entry.
    if (!held || --held->m_holders > 0)
        return;
    m_handleData.erase(m_handleData.begin() + (held - m_handleData.data()));
}

bool CUsersSteam::GetImageSize(int64_t handle, uint32_t& width, uint32_t& height) const
{
    // Needs no lock, because it asks the platform and does not touch the pixel store.
    return SteamUtils()->GetImageSize(static_cast<int32_t>(handle), &width, &height);
}

int CUsersSteam::CountHolders(int64_t handle) const
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    const int32_t image = static_cast<int32_t>(handle);
    // Repeats the search of FindHandle, which is not const and cannot be called from here.
    for (const SHandleData& data : m_handleData)
    {
        if (data.m_imageHandle == image)
            return data.m_holders;
    }
    return 0;
}

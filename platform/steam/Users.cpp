/*
 * Implements the platform-independent half of IUsers on top of the virtual calls that an
 * implementation supplies. SaveToExternalProfile reads the script profile through the installed
 * host and passes it on as profile values and board scores, whose ids are positions in the two
 * tables here. ChooseLanguage carries the platform language into console variables, and the name
 * helpers fit user names to the menu font. CHandle pairs its acquire and release calls on GUsers,
 * so image data is held by object lifetime.
 */
#include "platform/steam/Users.h"

#include "platform/steam/Steam.h"
#include "platform/steam/UsersSteam.h"

#include "engine/console/CVar.h"
#include "engine/console/Vars.h"

#include <cstring>
#include <string>

namespace
{
IUsersHost GNoUsersHost;

struct SProfileValue
{
    const char* m_name;
    int m_type; // 1 float, 0 integer
};

// The position is the id, and SaveToExternalProfile uses these ids as literals, so entries cannot
// be reordered alone. LevelPoints0 has to stay at LEVEL_POINTS_FIRST: 14 plus 17 slots gives the
// 31 entries. An entry left out at the end would have a null name, which GetProfileValueId would
// pass to strcmp.
const SProfileValue ProfileValues[IUsers::PROFILE_VALUE_COUNT] = {{"Time", 1},
                                                                  {"Deaths", 0},
                                                                  {"Secrets", 0},
                                                                  {"Achievements", 0},
                                                                  {"AchievementsPoints", 0},
                                                                  {"Kills", 0},
                                                                  {"ViolenceActions", 0},
                                                                  {"Destructions", 0},
                                                                  {"DmgApplied", 1},
                                                                  {"DmgReceived", 1},
                                                                  {"TotalPoints", 0},
                                                                  {"SurvivalPoints0", 0},
                                                                  {"SurvivalPoints1", 0},
                                                                  {"SurvivalPoints2", 0},
                                                                  {"LevelPoints0", 0},
                                                                  {"LevelPoints1", 0},
                                                                  {"LevelPoints2", 0},
                                                                  {"LevelPoints3", 0},
                                                                  {"LevelPoints4", 0},
                                                                  {"LevelPoints5", 0},
                                                                  {"LevelPoints6", 0},
                                                                  {"LevelPoints7", 0},
                                                                  {"LevelPoints8", 0},
                                                                  {"LevelPoints9", 0},
                                                                  {"LevelPoints10", 0},
                                                                  {"LevelPoints11", 0},
                                                                  {"LevelPoints12", 0},
                                                                  {"LevelPoints13", 0},
                                                                  {"LevelPoints14", 0},
                                                                  {"LevelPoints15", 0},
                                                                  {"LevelPoints16", 0}};

// Ids again by position: SaveToExternalProfile sends the total to 0, the achievement points to 1
// and the three arenas to 2 to 4.
const char* const BoardNames[IUsers::BOARD_COUNT] = {"Total Score", "Achievements Score", "Survival: Cemetery",
                                                     "Survival: Old Town", "Survival: Fortress"};

constexpr int DisplayNameLength = 16;
constexpr int ShortNameLength = 24;

CVar* FindVar(const char* name) { return GVars.FindVar(String(name)); }
} // namespace

// constinit makes the compiler reject an initialiser that would have to run at start-up, so the
// default host is in place before dynamic initialisation begins.
constinit TInstalledService<IUsersHost> GUsersHost{GNoUsersHost};

// --- CHandle ---

CHandle::CHandle(int64_t handle)
    : m_handle(handle)
{
    GUsers.AcquireHandle(m_handle);
}

CHandle::CHandle(const CHandle& other)
    : m_handle(other.m_handle)
{
    // A copy takes a hold of its own, because each of the two objects releases once when
    // destroyed.
    GUsers.AcquireHandle(m_handle);
}

CHandle::~CHandle() { Reset(); }

void CHandle::Reset()
{
    if (m_handle != -1)
        GUsers.ReleaseHandle(m_handle);
    // Makes a second Reset do nothing, so the destructor does not release again after an explicit
    // call.
    m_handle = -1;
}

CHandle& CHandle::operator=(int64_t handle)
{
    // Needed because the release comes before the acquire: with the same handle, the release could
    // give up the last hold on an image that is to be kept. Copy assignment comes through here
    // too, which covers self-assignment.
    if (handle == m_handle)
        return *this;
    GUsers.ReleaseHandle(m_handle);
    GUsers.AcquireHandle(handle);
    m_handle = handle;
    return *this;
}

// --- Names ---

UniString IUsers::ConvertToDisplayName(UniString name) const
{
    const IUsersHost& host = GUsersHost.Get();
    std::wstring shown;
    // Tested per wchar_t and replaced one for one, so the length is unchanged until the cut: a
    // name of 20 becomes its first 16.
    for (const wchar_t* c = name.c_str(); *c; ++c)
        shown.push_back(host.MenuFontHasChar(static_cast<unsigned>(*c)) ? *c : L'?');
    if (shown.size() > size_t(DisplayNameLength))
        shown.resize(DisplayNameLength);
    return UniString(shown.c_str());
}

// A shortened name is 27 characters long, 24 of the name and three dots. The base
// GetDisplayUserName already stops at 16, so the cut matters for implementations that return
// longer names.
UniString IUsers::GetShortDisplayUserName(int) const
{
    const UniString name = GetDisplayUserName(-1);
    if (name.Length() <= ShortNameLength)
        return name;
    std::wstring shortName(name.c_str(), ShortNameLength);
    shortName += L"...";
    return UniString(shortName.c_str());
}

// --- Language ---

void IUsers::ChooseLanguage() const
{
    const String code = GetLanguage();
    CVar* external = FindVar("s_language_external");
    // s_language_external remembers the platform language last seen. If it holds "de" and the
    // player then sets s_language to "en", the next call returns here and "en" stays; a platform
    // change to "fr" gets through.
    if (external && external->GetValue() == code)
        return;
    // Stored before the availability test, so a language the game lacks is also remembered and is
    // not tried again until the platform's changes.
    if (external)
        external->ForceSet(code);
    if (!GUsersHost.Get().IsLanguageAvailable(code))
        return;
    if (CVar* language = FindVar("s_language"))
        language->ForceSet(code);
}

// --- The script profile on the platform ---

void IUsers::SaveToExternalProfile(int)
{
    IUsersHost& host = GUsersHost.Get();
    if (host.IsBenchmarkMode())
        return;
    if (CVar* reset = FindVar("d_reset_steam"); reset && reset->GetInt() == 1)
    {
        // Cleared first, so one request causes one reset. The reset comes before the profile is
        // read, so the values sent below are those left after it.
        reset->ForceSet(0);
        host.ResetScriptProfile();
    }
    SUsersScriptProfile profile;
    // Without a script profile nothing is sent, rather than the zeros of a default one.
    if (!host.ReadScriptProfile(profile))
        return;
    // The pointer's type selects the SetProfileValue overload, so each id below needs the helper
    // that agrees with its m_type in ProfileValues.
    const auto setFloat = [&](int id, float value) { SetProfileValue(id, &value, -1); };
    const auto setInt = [&](int id, int32_t value) { SetProfileValue(id, &value, -1); };
    setFloat(0, profile.m_time);
    setInt(1, profile.m_deaths);
    setInt(2, profile.m_secrets);
    setInt(3, profile.m_achievementsUnlocked);
    setInt(4, profile.m_achievementsPoints);
    setInt(5, profile.m_kills);
    setInt(6, profile.m_violenceActions);
    setInt(7, profile.m_destructions);
    setFloat(8, profile.m_damageApplied);
    setFloat(9, profile.m_damageReceived);
    setInt(10, profile.m_totalPoints);
    for (int arena = 0; arena < 3; ++arena)
        setInt(11 + arena, profile.m_survivalPoints[arena]);
    // The table has room for the first 17 levels.
    for (size_t level = 0; level < profile.m_levelPoints.size() && level < size_t(LEVEL_POINTS_SLOTS); ++level)
        setInt(LEVEL_POINTS_FIRST + int(level), profile.m_levelPoints[level]);
    UploadScore(0, profile.m_totalPoints, -1);
    UploadScore(1, profile.m_achievementsPoints, -1);
    // Arena 2 goes to board 4 here and to profile value 13 above.
    for (int arena = 0; arena < 3; ++arena)
        UploadScore(2 + arena, profile.m_survivalPoints[arena], -1);
    Update();
}

// --- Boards and images ---

int IUsers::GetBoardState(int board)
{
    // An unknown board name arrives as -1 from GetBoardId, gets null from GetScores and so reads
    // as failed.
    const SBoardScores* scores = GetScores(board);
    return scores ? scores->m_state : BoardFailed;
}

CTextureRes* IUsers::GetImage(int64_t handle) { return LookUpAvatarTexture(handle); }

bool IUsers::HasHandleData(int64_t handle)
{
    void* pixels = nullptr;
    uint32_t size = 0;
    return GetHandleData(handle, pixels, size);
}

// --- Tables ---

int IUsers::GetAchievementId(const char* name) const
{
    for (int id = 0; id < ACHIEVEMENT_SLOTS; ++id)
    {
        if (std::strcmp(m_achievementNames[id], name) == 0)
            return id;
    }
    return -1;
}

// The id is not checked and must be 0 to 30, so test a result of GetProfileValueId for -1 before
// passing it on. GetProfileValueType and GetBoardName index their tables the same way.
const char* IUsers::GetProfileValueName(int id) { return ProfileValues[id].m_name; }

int IUsers::GetProfileValueId(const char* name)
{
    for (int id = 0; id < PROFILE_VALUE_COUNT; ++id)
    {
        if (std::strcmp(ProfileValues[id].m_name, name) == 0)
            return id;
    }
    return -1;
}

int IUsers::GetProfileValueType(int id) { return ProfileValues[id].m_type; }

const char* IUsers::GetBoardName(int id) { return BoardNames[id]; }

int IUsers::GetBoardId(const char* name)
{
    for (int id = 0; id < BOARD_COUNT; ++id)
    {
        if (std::strcmp(BoardNames[id], name) == 0)
            return id;
    }
    return -1;
}

// Bounded by the 5 named boards, not by the 32 records of m_boards: board 5 gives null although
// the array has an element there.
const SBoardScores* IUsers::GetScores(int board) const
{
    return board >= 0 && board < BOARD_COUNT ? &m_boards[board] : nullptr;
}

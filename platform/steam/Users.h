#pragma once
// The user service as the game sees it: IUsers answers the signed-in user's
// name and language, achievements, the platform statistics that mirror the
// player profile (profile values), the five leaderboards (boards) with their
// downloaded rows, and avatar images (image handles). Its one implementation
// is CUsersSteam (UsersSteam.h), the global GUsers. IUsers itself owns what
// does not depend on the platform: the achievement names, the board records,
// the fixed tables of profile values and boards, the display-name rules, the
// choice of the game language and the copy of the script profile to the
// platform.
//
// Operations with a user argument take -1 (the current user) or the id from
// GetCurrentUserId; the implementation ignores it.
//
// What the service needs of the game above it (the language list, the
// benchmark flag, the save system's platform-profile flag, the menu font, the
// scripts' achievement table and profile) comes through IUsersHost, which the
// shell installs in GUsersHost; until then the default answers as a game
// without scripts, fonts or save system would.
//
// Threads: the main thread, except the image calls (AcquireHandle,
// GetHandleData, ReleaseHandle), which the texture loader's threads make.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

#include <cstdint>
#include <vector>

class CTextureRes;

// One achievement of the scripts' table: its platform name and whether it
// has four tiers (stars). An element without an id has m_hasId false.
struct SUsersAchievement
{
    String m_id;
    bool m_useStars = false;
    bool m_hasId = true;
};

// The script profile's values that the platform mirrors, as the profile's
// slots and methods give them.
struct SUsersScriptProfile
{
    float m_time = 0.0f;
    int32_t m_deaths = 0;
    int32_t m_secrets = 0;
    int32_t m_achievementsUnlocked = 0;
    int32_t m_achievementsPoints = 0;
    int32_t m_kills = 0;
    int32_t m_violenceActions = 0;
    int32_t m_destructions = 0;
    float m_damageApplied = 0.0f;
    float m_damageReceived = 0.0f;
    int32_t m_totalPoints = 0;
    int32_t m_survivalPoints[3] = {};
    std::vector<int32_t> m_levelPoints; // one per entry of q_levels
};

class IUsersHost
{
public:
    virtual ~IUsersHost() = default;
    // Whether the game has a localisation for the two-letter code.
    virtual bool IsLanguageAvailable(const String&) const { return false; }
    virtual bool IsBenchmarkMode() const { return false; }
    // The save system's active profile belongs to the platform user.
    virtual bool IsActiveProfileExternal() const { return false; }
    // Whether the game menus' font has a glyph for the character.
    virtual bool MenuFontHasChar(unsigned) const { return true; }
    // The scripts' achievement table (qm_Achievements of q_World's qm_User);
    // false when there is none.
    virtual bool ReadAchievementTable(std::vector<SUsersAchievement>&) { return false; }
    // ClearAchievements(false) of qm_User, then Reset of its qm_Profile.
    virtual void ResetScriptProfile() {}
    // The values of qm_User's qm_Profile; false when there is none.
    virtual bool ReadScriptProfile(SUsersScriptProfile&) { return false; }
};

extern constinit TInstalledService<IUsersHost> GUsersHost;

// An avatar image handle that holds the image's pixels in the service's store
// for as long as it exists.
class CHandle
{
public:
    CHandle() = default;
    explicit CHandle(int64_t handle);
    CHandle(const CHandle& other);
    ~CHandle();
    CHandle& operator=(int64_t handle);
    CHandle& operator=(const CHandle& other) { return *this = other.m_handle; }
    // Gives the image back and holds none.
    void Reset();

    bool operator==(const CHandle& other) const { return m_handle == other.m_handle; }
    bool operator==(int64_t handle) const { return m_handle == handle; }

    int64_t m_handle = -1;
};

// One downloaded row of a board.
struct CBoardEntry
{
    UniString m_name;
    int64_t m_score = -1;
    int32_t m_rank = 0;
    CHandle m_image;
};

// One board's downloaded rows.
struct SBoardScores
{
    static constexpr int MaxEntries = 50;
    int32_t m_count = 0;
    CBoardEntry m_entries[MaxEntries];
    int32_t m_state = 2;
};

enum EBoardRequestType : int32_t
{
    BoardRequestGlobal = 0,
    BoardRequestAroundUser = 1,
    BoardRequestFriends = 2
};

class IUsers
{
public:
    static constexpr int ACHIEVEMENT_SLOTS = 128;
    static constexpr int ACHIEVEMENT_NAME_SIZE = 64;
    static constexpr int PROFILE_VALUE_COUNT = 31;
    static constexpr int BOARD_COUNT = 5;
    static constexpr int BOARD_RECORDS = 32;
    // Board state bits.
    static constexpr int32_t BoardFailed = 1;
    static constexpr int32_t BoardAskable = 2;
    static constexpr int32_t BoardRequested = 4;
    static constexpr int32_t BoardCopied = 8;
    // The first profile value of the level points, and how many levels fit.
    static constexpr int LEVEL_POINTS_FIRST = 14;
    static constexpr int LEVEL_POINTS_SLOTS = 17;

    virtual ~IUsers() = default;

    virtual void Init() {}
    virtual void InitResources() {}
    virtual void PostSquirrelInit() = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;
    virtual UniString GetUserName(int user) const = 0;
    virtual UniString GetDisplayUserName(int user) const { return ConvertToDisplayName(GetUserName(user)); }
    virtual UniString GetShortDisplayUserName(int user) const;
    // The name with "?" for every character the menu font cannot draw, cut to
    // 16 characters.
    virtual UniString ConvertToDisplayName(UniString name) const;
    virtual int GetCurrentUserId() const = 0;
    // The platform language as a two-letter code; "" when none.
    virtual String GetLanguage() const = 0;
    virtual bool IsInternalProfileChangeAllowed(int) const { return true; }
    virtual bool IsSignedIn(int) const { return false; }
    virtual bool IsUsingExternalProfile(int) const { return false; }
    // Copies the script profile into the profile values and boards.
    virtual void SaveToExternalProfile(int user);
    virtual void LoadFromExternalProfile(int) { Update(); }
    // 1 while loading, 2 loaded, 3 loaded with a failure.
    virtual int GetLoadExternalProfileStatus(int user) = 0;
    virtual bool IsExternalInterfaceUp() const { return false; }
    virtual bool IsUsingExternalErrorDialogs() const { return false; }
    virtual void SetAchievementUnlocked(int id, bool unlocked, int user) = 0;
    virtual void SetAchievementUnlocked(const char* name, bool unlocked, int user) = 0;
    virtual bool IsAchievementUnlocked(int id, int user) = 0;
    virtual bool IsAchievementUnlocked(const char* name, int user) = 0;
    // Not 0: once the platform profile has loaded, its values win over the
    // local profile's.
    virtual int GetOverridingMethod() const { return 1; }
    virtual bool SetProfileValue(int id, float* value, int user) = 0;
    virtual bool SetProfileValue(const char* name, float* value, int user) = 0;
    virtual bool SetProfileValue(int id, int32_t* value, int user) = 0;
    virtual bool SetProfileValue(const char* name, int32_t* value, int user) = 0;
    virtual bool GetProfileValue(int id, float* value, int user) const = 0;
    virtual bool GetProfileValue(const char* name, float* value, int user) const = 0;
    virtual bool GetProfileValue(int id, int32_t* value, int user) const = 0;
    virtual bool GetProfileValue(const char* name, int32_t* value, int user) const = 0;
    // 0 when the boards can be used, else 4.
    virtual int IsLeaderboardAvailable(int user) const { return IsSignedIn(user) ? 0 : 4; }
    virtual bool UploadScore(int board, int32_t score, int user) = 0;
    virtual bool UploadScore(const char* board, int32_t score, int user) = 0;
    virtual bool DownloadScores(int board, int32_t first, int32_t last, EBoardRequestType type, int user) = 0;
    virtual bool DownloadScores(const char* board, int32_t first, int32_t last, EBoardRequestType type, int user) = 0;
    virtual CBoardEntry GetBoardEntry(int, int) const { return CBoardEntry(); }
    virtual CBoardEntry GetBoardEntry(const char*, int) const { return CBoardEntry(); }
    virtual int GetBoardState(int board);
    virtual int GetBoardState(const char* board) { return GetBoardState(GetBoardId(board)); }
    virtual bool SaveDataDelete(const char* name, int user) = 0;
    virtual bool SaveDataWrite(const char* name, const void* data, uint32_t size, int user) = 0;
    virtual bool SaveDataRead(const char* name, void* buffer, uint32_t size, int user) = 0;
    // The texture "<handle>.profile".
    virtual CTextureRes* GetImage(int64_t handle);
    virtual bool GetHandleData(int64_t, void*&, uint32_t&) { return false; }
    virtual void AcquireHandle(int64_t) {}
    virtual void ReleaseHandle(int64_t) {}
    virtual void SetGameStatus(const String&, int) {}
    virtual void UpdateViolenceBonuses() {}

    // Adopts the platform language when it changed since it was last adopted.
    void ChooseLanguage() const;
    // The slot's name ("" for an empty slot); id 0 to 127.
    const char* GetAchievementName(int id) const { return m_achievementNames[id]; }
    // The first slot holding the name; -1 when none.
    int GetAchievementId(const char* name) const;
    static const char* GetProfileValueName(int id);
    static int GetProfileValueId(const char* name);
    static int GetProfileValueType(int id);
    static int GetProfileValuesCount() { return PROFILE_VALUE_COUNT; }
    static const char* GetBoardName(int id);
    static int GetBoardId(const char* name);
    static int GetBoardCount() { return BOARD_COUNT; }
    // The board's record; null for a board outside the table.
    const SBoardScores* GetScores(int board) const;
    const SBoardScores* GetScores(const char* board) const { return GetScores(GetBoardId(board)); }
    bool HasHandleData(int64_t handle);

    char m_achievementNames[ACHIEVEMENT_SLOTS][ACHIEVEMENT_NAME_SIZE] = {};
    SBoardScores m_boards[BOARD_RECORDS];
};

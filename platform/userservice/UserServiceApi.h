#pragma once
// The user service's calls as the game makes them: start and stop, the
// callback pump with its callback and call-result registration, the user,
// statistics and achievements, leaderboards, friends' names and avatars,
// images, the game language and the warning hook. Our own layer answers them
// from files in a folder of the user's preference folder (UserServiceFiles.h
// describes them); nothing leaves the machine.
//
// Answers are asynchronous: a call that the platform answers later queues a
// callback (by callback id) or a call result (by call handle, counted up from
// 1; 0 means the call was not made). SteamAPI_RunCallbacks delivers, in
// order and synchronously, what was queued before it; what a handler queues
// waits for the next pump. A call result reaches only the object last
// registered for its handle, and is dropped when none is. Every callback
// object registered for an id receives that id's callbacks.
//
// Before SteamAPI_Init succeeds (and after SteamAPI_Shutdown) the calls do
// nothing and answer false, 0 or the empty text; registration works at any
// time, also during static initialisation.
//
// Threads: main thread only.

#include <cstdint>

using SteamAPICall_t = uint64_t;
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;

// Rows of a download.
enum ELeaderboardDataRequest : int32_t
{
    LeaderboardRequestGlobal = 0,     // by global rank, first to last (ranks count from 1)
    LeaderboardRequestAroundUser = 1, // ranks relative to the user's (first < 0 above it)
    LeaderboardRequestFriends = 2     // the user's friends: here the user alone
};

enum ELeaderboardUploadScoreMethod : int32_t
{
    LeaderboardUploadKeepBest = 1, // the higher of the held and the new score stays
    LeaderboardUploadReplace = 2
};

// --- Callbacks (raised by the service) ---
struct SteamServersConnected_t
{
    static constexpr int CallbackId = 101;
};
struct SteamServerConnectFailure_t
{
    static constexpr int CallbackId = 102;
    int32_t m_result = 0;
};
struct SteamServersDisconnected_t
{
    static constexpr int CallbackId = 103;
    int32_t m_result = 0;
};
struct GameOverlayActivated_t
{
    static constexpr int CallbackId = 331;
    uint8_t m_active = 0;
};
struct UserStatsReceived_t
{
    static constexpr int CallbackId = 1101;
    uint64_t m_gameId = 0;
    int32_t m_result = 0; // 1: success
};
struct UserStatsStored_t
{
    static constexpr int CallbackId = 1102;
    uint64_t m_gameId = 0;
    int32_t m_result = 0; // 1: success
};

// --- Call results (the answer to one call handle) ---
struct LeaderboardFindResult_t
{
    static constexpr int CallbackId = 1104;
    SteamLeaderboard_t m_board = 0;
    uint8_t m_found = 0;
};
struct LeaderboardScoresDownloaded_t
{
    static constexpr int CallbackId = 1105;
    SteamLeaderboard_t m_board = 0;
    SteamLeaderboardEntries_t m_rows = 0;
    int32_t m_rowCount = 0;
};
struct LeaderboardScoreUploaded_t
{
    static constexpr int CallbackId = 1106;
    uint8_t m_success = 0;
    SteamLeaderboard_t m_board = 0;
    int32_t m_score = 0;
};

// One downloaded row.
struct LeaderboardEntry_t
{
    uint64_t m_steamId = 0;
    int32_t m_globalRank = 0;
    int32_t m_score = 0;
};

// The receiver of callbacks and call results. data points at the structure
// of the id or handle it was registered for; ioFailure is set for a call
// result the service could not complete (its structure is then zero).
class CCallbackBase
{
public:
    virtual ~CCallbackBase() = default;
    virtual void Run(const void* data, bool ioFailure) = 0;
};

bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();
void SteamAPI_RegisterCallback(CCallbackBase* object, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* object, int callbackId);
void SteamAPI_RegisterCallResult(CCallbackBase* object, SteamAPICall_t call);
// Only when object is the one registered for the handle.
void SteamAPI_UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call);

class ISteamUser
{
public:
    bool BLoggedOn();
};

class ISteamUserStats
{
public:
    // Queues UserStatsReceived_t; false (nothing queued) while logged off.
    bool RequestCurrentStats();
    // False before a request was made, for a name never stored with that
    // type, or one the service cannot give.
    bool GetStat(const char* name, int32_t* value);
    bool GetStat(const char* name, float* value);
    bool SetStat(const char* name, int32_t value);
    bool SetStat(const char* name, float value);
    bool UpdateAvgRateStat(const char* name, float count, double duration);
    bool GetAchievement(const char* name, bool* unlocked);
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    // Writes the statistics and achievements; queues UserStatsStored_t.
    bool StoreStats();

    SteamAPICall_t FindLeaderboard(const char* name);
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, ELeaderboardUploadScoreMethod method, int32_t score,
                                          const int32_t* details, int detailCount);
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, ELeaderboardDataRequest request, int first,
                                              int last);
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t rows, int index, LeaderboardEntry_t* row,
                                       int32_t* details, int detailMax);
    // "" and 0 for a board not found.
    const char* GetLeaderboardName(SteamLeaderboard_t board);
    int GetLeaderboardEntryCount(SteamLeaderboard_t board);
};

class ISteamFriends
{
public:
    const char* GetPersonaName();
    // The user's own name, else the name of the user's row on a board read
    // since start, else "".
    const char* GetFriendPersonaName(uint64_t steamId);
    // The image handle of the avatar file numbered by the id; 0 when none.
    int GetFriendAvatar(uint64_t steamId);
};

class ISteamUtils
{
public:
    uint32_t GetAppID();
    void SetOverlayNotificationPosition(int position);
    bool GetImageSize(int image, uint32_t* width, uint32_t* height);
    // Fills size bytes of 8-bit RGBA; false when size is not width x height x 4.
    bool GetImageRGBA(int image, uint8_t* buffer, int size);
};

class ISteamApps
{
public:
    const char* GetCurrentGameLanguage();
};

using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

class ISteamClient
{
public:
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook);
};

ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();
ISteamFriends* SteamFriends();
ISteamUtils* SteamUtils();
ISteamApps* SteamApps();
ISteamClient* SteamClient();

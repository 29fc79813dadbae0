#pragma once
// The game's handles on the user service's leaderboards. A CSteamLeaderboard
// finds its board by name, uploads the player's score, downloads a range of
// rows with the players' names and avatar images, and restarts a find or a
// download that the service did not answer in time. CSteamLeaderboardsMgr
// keeps the boards by name, creating and finding a board on first use.
//
// Each board has at most one pending call of each kind: a new call replaces
// the pending one, so a late answer to a replaced call is not delivered. A
// board not found is not searched again; an upload is never retried.
//
// Failure: every failure is logged on channel "STEAM" at error priority and
// kept in the guard's state; restarts are logged at information priority.
//
// Threads: main thread only; the answers arrive inside SteamAPI_RunCallbacks.
// Boards are not copied: the service holds the addresses of their pending
// calls, so the manager keeps them in nodes that do not move.

#include "platform/steam/SteamStatistics.h"
#include "platform/userservice/UserServiceCallbacks.h"

#include "core/base/String.h"

#include <cstdint>
#include <map>
#include <vector>

struct SteamLeaderboardEntry
{
    uint64_t m_steamId = 0;
    String m_personaName;
    int32_t m_points = 0;
    int32_t m_globalRank = 0;
    int32_t m_avatar = 0; // image handle
};

class CSteamLeaderboard
{
public:
    CSteamLeaderboard() = default;
    explicit CSteamLeaderboard(const String& name);
    CSteamLeaderboard(const CSteamLeaderboard&) = delete;
    CSteamLeaderboard& operator=(const CSteamLeaderboard&) = delete;

    // Starts finding the board, unless a find of the name is under way
    // (and not timed out) or done.
    void Init(const String& name);
    void OnFindLeaderboard(LeaderboardFindResult_t* result, bool ioFailure);
    // Method 2 (replace) when forced, else 1 (keep the better score); false
    // before the board was found.
    bool UploadScore(int32_t score, bool force);
    void OnUploadScore(LeaderboardScoreUploaded_t* result, bool ioFailure);
    // False before the board was found and while a download is under way.
    bool DownloadScores(int32_t first, int32_t last, ELeaderboardDataRequest request);
    void OnDownloadScore(LeaderboardScoresDownloaded_t* result, bool ioFailure);
    // Restarts a timed-out find or download that has attempts left.
    void Validate();
    CSteamLeaderboard& GetValidated(const String& name);
    // Refreshes every row's player name and avatar from the service.
    void UpdateEntries();
    int32_t GetLeaderboardEntryCount() const;
    String GetLeaderboardName() const;

    SteamLeaderboard_t m_boardHandle = 0;
    String m_boardName;
    CSteamTransmissionStateGuard m_find;
    ELeaderboardDataRequest m_requestType = LeaderboardRequestGlobal;
    int32_t m_rangeFirst = 0;
    int32_t m_rangeLast = 0;
    std::vector<SteamLeaderboardEntry> m_rows;
    CSteamTransmissionStateGuard m_download;

private:
    // Starts the download of the range, replacing the pending one.
    void StartDownload(int32_t first, int32_t last, ELeaderboardDataRequest request);

    CCallResult<CSteamLeaderboard, LeaderboardFindResult_t> m_findCall;
    CCallResult<CSteamLeaderboard, LeaderboardScoreUploaded_t> m_uploadCall;
    CCallResult<CSteamLeaderboard, LeaderboardScoresDownloaded_t> m_downloadCall;
};

class CSteamLeaderboardsMgr
{
public:
    // The board of the name, added (and its find started) on first use;
    // validated on every call.
    CSteamLeaderboard* GetLeaderboard(const String& name);
    // Validate on every board.
    void Update();
    void Clear() { m_boards.clear(); }
    size_t Count() const { return m_boards.size(); }

private:
    std::map<String, CSteamLeaderboard> m_boards;
};

/*
 * Finds Steam leaderboards by name, sends scores to them and keeps the downloaded rows. Requests
 * are asynchronous: a method starts the call, and its On handler later stores the result and
 * settles the guard, m_find for the search and m_download for the rows. Validate restarts what has
 * timed out, and the manager runs it on every board it holds. Uploads and downloads answer false
 * until the search has delivered a board handle.
 */
#include "platform/steam/SteamLeaderboards.h"

#include "platform/steam/Steam.h"

#include "core/log/Log.h"

CSteamLeaderboard::CSteamLeaderboard(const String& name) { Init(name); }

// Starts a search for the board, or does nothing when the same name is already found or still
// being searched for in time. While signed out it leaves m_boardName unchanged, so a board that
// does not yet bear the name is tried again at the next GetLeaderboard.
void CSteamLeaderboard::Init(const String& name)
{
    if (!GSteam.IsApiRunning())
        return;
    if (!SteamUser()->BLoggedOn())
    {
        m_find.m_attempts = 0;
        m_find.m_transmissionState = m_find.StateNotLoggedOn;
        return;
    }
    const int32_t state = m_find.m_transmissionState;
    const bool timedOut = state == m_find.StateUnderWay && m_find.HasTimedOut();
    // Without this return a repeated call would throw away a good handle and its rows. An idle or
    // failed search does not match and starts anew.
    if (name == m_boardName && !timedOut && m_find.m_attempts <= m_find.m_maxAttempts &&
        (state == m_find.StateUnderWay || state == m_find.StateDone))
        return;
    m_boardName = name;
    // The old handle and rows belong to the previous search; clearing the handle blocks uploads
    // and downloads until the new answer arrives.
    m_boardHandle = 0;
    m_find.StartTransmission();
    m_rows.clear();
    // A call handle of 0 leaves the find under way until Validate restarts it.
    m_findCall.Set(SteamUserStats()->FindLeaderboard(name.c_str()), this, &CSteamLeaderboard::OnFindLeaderboard);
}

void CSteamLeaderboard::OnFindLeaderboard(LeaderboardFindResult_t* result, bool ioFailure)
{
    if (result->m_found == 0)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "Leaderboard could not be found\n");
        m_find.m_transmissionState = m_find.StateIdle;
    }
    else if (ioFailure)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "Error while looking for leaderboard\n");
        m_find.m_transmissionState = m_find.StateFailed;
    }
    else
    {
        m_boardHandle = result->m_board;
        m_find.m_transmissionState = m_find.StateDone;
    }
    // An answer of either kind ends the series of attempts, so the next search counts from zero.
    m_find.m_attempts = 0;
}

// True means only that the request was sent; the outcome reaches OnUploadScore, which logs a
// failure. With force a lower score replaces a higher one, otherwise Steam keeps the best.
bool CSteamLeaderboard::UploadScore(int32_t score, bool force)
{
    if (m_boardHandle == 0)
        return false;
    const ELeaderboardUploadScoreMethod method = force ? LeaderboardUploadReplace : LeaderboardUploadKeepBest;
    m_uploadCall.Set(SteamUserStats()->UploadLeaderboardScore(m_boardHandle, method, score, nullptr, 0), this,
                     &CSteamLeaderboard::OnUploadScore);
    return true;
}

void CSteamLeaderboard::OnUploadScore(LeaderboardScoreUploaded_t* result, bool ioFailure)
{
    if (result->m_success == 0 || ioFailure)
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "Score could not be uploaded to Steam\n");
}

bool CSteamLeaderboard::DownloadScores(int32_t first, int32_t last, ELeaderboardDataRequest request)
{
    if (m_boardHandle == 0)
        return false;
    // A running download is protected until its attempts exceed the maximum; after that a new
    // request may replace it.
    if (m_download.m_attempts <= m_download.m_maxAttempts && m_download.m_transmissionState == m_download.StateUnderWay)
        return false;
    StartDownload(first, last, request);
    return true;
}

// Remembers the range and type so that Validate can repeat the same request. The rows stay empty
// until OnDownloadScore fills them.
void CSteamLeaderboard::StartDownload(int32_t first, int32_t last, ELeaderboardDataRequest request)
{
    m_download.StartTransmission();
    m_rows.clear();
    m_requestType = request;
    m_rangeFirst = first;
    m_rangeLast = last;
    m_downloadCall.Set(SteamUserStats()->DownloadLeaderboardEntries(m_boardHandle, request, first, last), this,
                       &CSteamLeaderboard::OnDownloadScore);
}

void CSteamLeaderboard::OnDownloadScore(LeaderboardScoresDownloaded_t* result, bool ioFailure)
{
    if (ioFailure)
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_ERROR, "Score could not be downloaded from Steam\n");
        m_download.m_attempts = 0;
        m_download.m_transmissionState = m_download.StateFailed;
        return;
    }
    // The test keeps a negative count from becoming a huge size_t.
    if (result->m_rowCount > 0)
        m_rows.reserve(size_t(result->m_rowCount));
    for (int32_t i = 0; i < result->m_rowCount; ++i)
    {
        LeaderboardEntry_t row;
        // A row that cannot be fetched is skipped, so 10 reported rows with one failure give 9
        // entries. Take the rank from m_globalRank, not from the position.
        if (!SteamUserStats()->GetDownloadedLeaderboardEntry(result->m_rows, i, &row, nullptr, 0))
            continue;
        SteamLeaderboardEntry entry;
        entry.m_steamId = row.m_steamId;
        entry.m_personaName = String(SteamFriends()->GetFriendPersonaName(row.m_steamId));
        entry.m_points = row.m_score;
        entry.m_globalRank = row.m_globalRank;
        entry.m_avatar = SteamFriends()->GetFriendAvatar(row.m_steamId);
        m_rows.push_back(entry);
    }
    m_download.m_attempts = 0;
    m_download.m_transmissionState = m_download.StateDone;
}

void CSteamLeaderboard::Validate()
{
    if (m_find.NeedsRestart())
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_INFO, "Failed find leaderboard attempt! Restarting!\n");
        // The parameter of Init then refers to m_boardName itself, so Init must not clear that
        // member before its last use of name.
        Init(m_boardName);
    }
    if (m_download.NeedsRestart())
    {
        GLogSystem.PrintF(SteamLogChannel, LOG_INFO, "Failed download scores attempt! Restarting!\n");
        // Past the check of DownloadScores, which refuses while one is under
        // way: the timed-out download is the one to start again.
        StartDownload(m_rangeFirst, m_rangeLast, m_requestType);
    }
}

// Lets one object serve changing names; a switch to another board gives up the rows of the
// previous one.
CSteamLeaderboard& CSteamLeaderboard::GetValidated(const String& name)
{
    if (name != m_boardName)
        Init(name);
    Validate();
    return *this;
}

// Names and avatars can become known to Steam after the download, so they are read again in place.
// Scores and ranks stay as downloaded.
void CSteamLeaderboard::UpdateEntries()
{
    for (SteamLeaderboardEntry& entry : m_rows)
    {
        entry.m_personaName = String(SteamFriends()->GetFriendPersonaName(entry.m_steamId));
        entry.m_avatar = SteamFriends()->GetFriendAvatar(entry.m_steamId);
    }
}

// Counts the entries of the whole board, not the rows held here.
int32_t CSteamLeaderboard::GetLeaderboardEntryCount() const
{
    return SteamUserStats()->GetLeaderboardEntryCount(m_boardHandle);
}

String CSteamLeaderboard::GetLeaderboardName() const
{
    return String(SteamUserStats()->GetLeaderboardName(m_boardHandle));
}

CSteamLeaderboard* CSteamLeaderboardsMgr::GetLeaderboard(const String& name)
{
    // The first request for a name creates an empty board, whose differing name then triggers
    // Init; later requests find the same board. The caller may get it while the search is still
    // running.
    CSteamLeaderboard& board = m_boards.try_emplace(name).first->second;
    if (board.m_boardName != name)
        board.Init(name);
    board.Validate();
    return &board;
}

// Lets timed-out requests restart even when nobody asks for the board.
void CSteamLeaderboardsMgr::Update()
{
    for (auto& [name, board] : m_boards)
        board.Validate();
}

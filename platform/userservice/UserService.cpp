// Our user service layer. One object holds the service's state: whether it
// runs, the user read from its file, the statistics and achievements once
// requested, the boards found, the downloads answered (by rows handle) and
// the queue of answers. Board handles are a board's place in m_boards plus 1;
// call handles and rows handles count up from 1 and are never reused while
// the process lives, so a late answer can never reach a newer call.

#include "platform/userservice/UserServiceApi.h"
#include "platform/userservice/UserServiceControl.h"
#include "platform/userservice/UserServiceFiles.h"

#include "core/base/FilesystemPath.h"
#include "core/system/SystemPaths.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace UserServiceFiles;

// The platform's names of the game languages, by the language part of the
// environment's locale; a locale not listed gives "english".
const std::pair<const char*, const char*> GLocaleLanguages[] = {
    {"en", "english"},     {"de", "german"},       {"fr", "french"},     {"it", "italian"},   {"ko", "koreana"},
    {"zh_CN", "schinese"}, {"zh_TW", "tchinese"},  {"zh", "schinese"},   {"ru", "russian"},   {"th", "thai"},
    {"ja", "japanese"},    {"pt_BR", "brazilian"}, {"pt", "portuguese"}, {"pl", "polish"},    {"da", "danish"},
    {"nl", "dutch"},       {"fi", "finnish"},      {"nb", "norwegian"},  {"no", "norwegian"}, {"sv", "swedish"},
    {"hu", "hungarian"},   {"cs", "czech"},        {"ro", "romanian"},   {"tr", "turkish"},   {"bg", "bulgarian"}};

const char* LanguageFromEnvironment()
{
    const char* locale = nullptr;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        locale = std::getenv(variable);
        if (locale && *locale)
            break;
    }
    if (!locale)
        return "english";
    const std::string text = locale;
    for (const auto& [prefix, language] : GLocaleLanguages)
    {
        const size_t length = std::strlen(prefix);
        const bool match =
            text.compare(0, length, prefix) == 0 && (text.size() == length || text[length] == '_' ||
                                                     text[length] == '.' || text[length] == ':' || text[length] == '@');
        if (match)
            return language;
    }
    return "english";
}

struct SQueued
{
    int m_callbackId = 0;
    SteamAPICall_t m_call = 0; // 0 for a callback
    std::vector<uint8_t> m_data;
    bool m_ioFailure = false;
    int m_wait = 0; // pumps still to pass
};

struct SControl
{
    bool m_failStart = false;
    uint32_t m_appId = 1;
    bool m_answerGameIdSet = false;
    uint64_t m_answerGameId = 0;
    std::map<int, int> m_delays;
    std::map<int, int> m_drops;
    std::map<int, int> m_resultCodes;
    std::set<int> m_ioFailures;
    std::map<std::string, int> m_failedCalls;
    std::set<std::string> m_unreadable;
    std::set<int> m_unreadableRows;
    int m_loggedOn = -1; // -1: as the user file says
};

struct SBoard
{
    std::string m_name;
    TBoardRows m_rows;
};

struct SRankedRow
{
    int32_t m_rank = 0;
    SBoardRow m_row;
};

class CUserServiceLayer
{
public:
    static CUserServiceLayer& Get()
    {
        static CUserServiceLayer layer;
        return layer;
    }

    // --- Start, stop, pump ---
    bool Start();
    void Stop();
    void RunCallbacks();
    void RegisterCallback(CCallbackBase* object, int id) { m_callbacks.push_back({object, id}); }
    void UnregisterCallback(CCallbackBase* object, int id);
    void RegisterCallResult(CCallbackBase* object, SteamAPICall_t call) { m_callResults[call] = object; }
    void UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call);

    // --- Queries of the running service ---
    bool Running() const { return m_running; }
    bool LoggedOn() const
    {
        return m_running && (m_control.m_loggedOn >= 0 ? m_control.m_loggedOn == 1 : m_user.m_loggedOn);
    }
    const SUser& User() const { return m_user; }
    uint32_t AppId() const { return m_control.m_appId; }
    const char* PersonaName(uint64_t id) const;
    int Avatar(uint64_t id) const;
    bool DecodeImage(int image, std::vector<uint8_t>& pixels, unsigned& width, unsigned& height) const;

    // --- Statistics and achievements ---
    bool RequestStats();
    bool StatsReady() const { return m_running && m_statsLoaded; }
    bool Readable(const char* name) const { return m_control.m_unreadable.count(name) == 0; }
    TStats& Stats() { return m_stats; }
    TAchievements& Achievements() { return m_achievements; }
    bool StoreStats();

    // --- Leaderboards ---
    SteamAPICall_t FindBoard(const char* name);
    SteamAPICall_t Upload(SteamLeaderboard_t board, ELeaderboardUploadScoreMethod method, int32_t score);
    SteamAPICall_t Download(SteamLeaderboard_t board, ELeaderboardDataRequest request, int first, int last);
    bool DownloadedRow(SteamLeaderboardEntries_t rows, int index, LeaderboardEntry_t& row) const;
    const SBoard* Board(SteamLeaderboard_t board) const;

    // --- Hook, control and record ---
    void SetHook(SteamAPIWarningMessageHook_t hook);
    void Record(std::string call) { m_calls.push_back(std::move(call)); }
    bool FailCall(const char* call);
    SControl& Control() { return m_control; }
    void ResetControl();
    std::vector<std::string>& Calls() { return m_calls; }
    int Pumps() const { return m_pumps; }
    int m_overlayPosition = -1;
    std::string Folder() const { return m_folder; }
    void Queue(int callbackId, SteamAPICall_t call, const void* data, size_t size);
    template <class TData>
    void QueueCallback(const TData& data)
    {
        Queue(TData::CallbackId, 0, &data, sizeof(data));
    }
    template <class TData>
    SteamAPICall_t QueueCallResult(const TData& data)
    {
        const SteamAPICall_t call = m_nextCall++;
        Queue(TData::CallbackId, call, &data, sizeof(data));
        return call;
    }
    int ResultCode(int callbackId, int normal) const
    {
        const auto found = m_control.m_resultCodes.find(callbackId);
        return found == m_control.m_resultCodes.end() ? normal : found->second;
    }
    uint64_t AnswerGameId() const
    {
        return m_control.m_answerGameIdSet ? m_control.m_answerGameId : (m_control.m_appId & 0xFFFFFFu);
    }

private:
    enum class EReadResult
    {
        Missing,
        Read,
        Refused
    };
    EReadResult ReadFile(const std::string& name, std::string& text) const;
    bool WriteFile(const std::string& name, const std::string& text) const;
    // Reads the file with read; a file that does not read is moved aside,
    // reported and taken as empty.
    template <class TValue, class TRead>
    void Load(const std::string& name, TValue& value, TRead read);
    void Report(const std::string& text);
    std::vector<SRankedRow> Ranked(const SBoard& board) const;

    SControl m_control;
    bool m_running = false;
    bool m_statsLoaded = false;
    std::string m_folder;
    SUser m_user;
    TStats m_stats;
    TAchievements m_achievements;
    std::vector<SBoard> m_boards;
    std::map<SteamLeaderboardEntries_t, std::vector<SRankedRow>> m_downloads;
    std::map<uint64_t, std::string> m_personaNames; // from the rows read
    std::vector<SQueued> m_queue;
    std::vector<std::pair<CCallbackBase*, int>> m_callbacks;
    std::map<SteamAPICall_t, CCallbackBase*> m_callResults;
    SteamAPICall_t m_nextCall = 1;
    SteamLeaderboardEntries_t m_nextRows = 1;
    SteamAPIWarningMessageHook_t m_hook = nullptr;
    std::vector<std::string> m_pendingReports; // until a hook is set
    std::vector<std::string> m_calls;
    int m_pumps = 0;
};

// --- Files ---

CUserServiceLayer::EReadResult CUserServiceLayer::ReadFile(const std::string& name, std::string& text) const
{
    std::error_code error;
    const std::filesystem::path path = m_folder + name;
    if (!std::filesystem::exists(path, error))
        return EReadResult::Missing;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > MaxFileBytes)
        return EReadResult::Refused;
    std::ifstream stream(path, std::ios::binary);
    text.assign(size_t(size), '\0');
    if (!stream || !stream.read(text.data(), std::streamsize(size)))
        return EReadResult::Refused;
    return EReadResult::Read;
}

bool CUserServiceLayer::WriteFile(const std::string& name, const std::string& text) const
{
    const std::string target = m_folder + name;
    const std::string temporary = target + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream || !stream.write(text.data(), std::streamsize(text.size())) || !stream.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
    return !error;
}

template <class TValue, class TRead>
void CUserServiceLayer::Load(const std::string& name, TValue& value, TRead read)
{
    value = TValue();
    std::string text;
    const EReadResult result = ReadFile(name, text);
    if (result == EReadResult::Missing || (result == EReadResult::Read && read(text, value)))
        return;
    std::error_code error;
    std::filesystem::rename(m_folder + name, m_folder + name + ".damaged", error);
    Report("User service: the file \"" + name + "\" could not be read; it was moved to \"" + name +
           ".damaged\" and starts empty\n");
    value = TValue();
}

void CUserServiceLayer::Report(const std::string& text)
{
    if (m_hook)
        m_hook(0, text.c_str());
    else
        m_pendingReports.push_back(text);
}

void CUserServiceLayer::SetHook(SteamAPIWarningMessageHook_t hook)
{
    m_hook = hook;
    if (!hook)
        return;
    std::vector<std::string> pending;
    pending.swap(m_pendingReports);
    for (const std::string& text : pending)
        hook(0, text.c_str());
}

// --- Start, stop, pump ---

bool CUserServiceLayer::Start()
{
    if (m_running)
        return true;
    if (m_control.m_failStart)
        return false;
    char prefPath[1024];
    QZSys::GetPrefPath(prefPath, sizeof(prefPath));
    if (prefPath[0] == 0)
        return false;
    m_folder = std::string(QZSys::CleanFilesystemPath(prefPath).c_str()) + "userservice/";
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error || !std::filesystem::is_directory(m_folder, error))
        return false;

    Load("user.cfg", m_user, [](const std::string& text, SUser& user) { return ReadUser(text, user); });
    std::string text;
    if (ReadFile("user.cfg", text) == EReadResult::Missing)
    {
        if (const char* login = std::getenv("USER"); login && IsValidName(login))
            m_user.m_name = login;
        m_user.m_language = LanguageFromEnvironment();
        WriteFile("user.cfg", WriteUser(m_user));
    }
    m_running = true;
    m_statsLoaded = false;
    if (LoggedOn())
        QueueCallback(SteamServersConnected_t{});
    return true;
}

void CUserServiceLayer::Stop()
{
    m_running = false;
    m_statsLoaded = false;
    m_stats.clear();
    m_achievements.clear();
    m_boards.clear();
    m_downloads.clear();
    m_personaNames.clear();
    m_queue.clear();
}

void CUserServiceLayer::UnregisterCallback(CCallbackBase* object, int id)
{
    const auto found = std::find(m_callbacks.begin(), m_callbacks.end(), std::make_pair(object, id));
    if (found != m_callbacks.end())
        m_callbacks.erase(found);
}

void CUserServiceLayer::UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call)
{
    const auto found = m_callResults.find(call);
    if (found != m_callResults.end() && found->second == object)
        m_callResults.erase(found);
}

void CUserServiceLayer::Queue(int callbackId, SteamAPICall_t call, const void* data, size_t size)
{
    if (!m_running)
        return;
    auto drop = m_control.m_drops.find(callbackId);
    if (drop != m_control.m_drops.end() && drop->second != 0)
    {
        if (drop->second > 0)
            --drop->second;
        return;
    }
    SQueued queued;
    queued.m_callbackId = callbackId;
    queued.m_call = call;
    queued.m_data.assign(size, 0);
    queued.m_ioFailure = call != 0 && m_control.m_ioFailures.count(callbackId) != 0;
    if (!queued.m_ioFailure)
        std::memcpy(queued.m_data.data(), data, size);
    const auto delay = m_control.m_delays.find(callbackId);
    queued.m_wait = delay == m_control.m_delays.end() ? 0 : delay->second;
    m_queue.push_back(std::move(queued));
}

void CUserServiceLayer::RunCallbacks()
{
    if (!m_running)
        return;
    ++m_pumps;
    // What handlers queue now waits for the next pump.
    std::vector<SQueued> batch;
    batch.swap(m_queue);
    std::vector<SQueued> waiting;
    for (SQueued& queued : batch)
    {
        if (!m_running)
            break;
        if (queued.m_wait > 0)
        {
            --queued.m_wait;
            waiting.push_back(std::move(queued));
            continue;
        }
        if (queued.m_call != 0)
        {
            const auto found = m_callResults.find(queued.m_call);
            if (found == m_callResults.end())
                continue;
            CCallbackBase* object = found->second;
            m_callResults.erase(found);
            object->Run(queued.m_data.data(), queued.m_ioFailure);
            continue;
        }
        // A handler may unregister others: each is asked again before its turn.
        std::vector<CCallbackBase*> receivers;
        for (const auto& [object, id] : m_callbacks)
        {
            if (id == queued.m_callbackId)
                receivers.push_back(object);
        }
        for (CCallbackBase* object : receivers)
        {
            const auto still =
                std::find(m_callbacks.begin(), m_callbacks.end(), std::make_pair(object, queued.m_callbackId));
            if (still != m_callbacks.end())
                object->Run(queued.m_data.data(), false);
        }
    }
    if (m_running)
        waiting.insert(waiting.end(), std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
    else
        waiting.clear();
    m_queue.swap(waiting);
}

bool CUserServiceLayer::FailCall(const char* call)
{
    auto found = m_control.m_failedCalls.find(call);
    if (found == m_control.m_failedCalls.end() || found->second == 0)
        return false;
    if (found->second > 0)
        --found->second;
    return true;
}

void CUserServiceLayer::ResetControl()
{
    Stop();
    m_control = SControl();
    m_calls.clear();
    m_pumps = 0;
    m_overlayPosition = -1;
    m_hook = nullptr;
    m_pendingReports.clear();
}

// --- User, friends, images ---

const char* CUserServiceLayer::PersonaName(uint64_t id) const
{
    if (!m_running)
        return "";
    if (id == m_user.m_id)
        return m_user.m_name.c_str();
    const auto found = m_personaNames.find(id);
    return found == m_personaNames.end() ? "" : found->second.c_str();
}

int CUserServiceLayer::Avatar(uint64_t id) const
{
    if (!m_running || id == 0 || id > 0x7FFFFFFFu)
        return 0;
    std::error_code error;
    return std::filesystem::is_regular_file(m_folder + "avatars/" + std::to_string(id) + ".png", error) ? int(id) : 0;
}

bool CUserServiceLayer::DecodeImage(int image, std::vector<uint8_t>& pixels, unsigned& width, unsigned& height) const
{
    if (!m_running || image <= 0)
        return false;
    std::string bytes;
    if (ReadFile("avatars/" + std::to_string(image) + ".png", bytes) != EReadResult::Read)
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The header's size is checked before anything is decoded.
    unsigned w = 0, h = 0;
    LodePNGState state;
    lodepng_state_init(&state);
    const unsigned inspected = lodepng_inspect(&w, &h, &state, data, bytes.size());
    lodepng_state_cleanup(&state);
    if (inspected != 0 || w == 0 || h == 0 || w > MaxImageSide || h > MaxImageSide)
        return false;
    std::vector<unsigned char> decoded;
    if (lodepng::decode(decoded, w, h, data, bytes.size()) != 0 || decoded.size() != size_t(w) * h * 4)
        return false;
    pixels = std::move(decoded);
    width = w;
    height = h;
    return true;
}

// --- Statistics and achievements ---

bool CUserServiceLayer::RequestStats()
{
    if (!LoggedOn() || FailCall("RequestCurrentStats"))
        return false;
    Record("RequestCurrentStats");
    Load("stats.txt", m_stats, [](const std::string& text, TStats& stats) { return ReadStats(text, stats); });
    Load("achievements.txt", m_achievements,
         [](const std::string& text, TAchievements& achievements) { return ReadAchievements(text, achievements); });
    m_statsLoaded = true;
    UserStatsReceived_t received;
    received.m_gameId = AnswerGameId();
    received.m_result = ResultCode(UserStatsReceived_t::CallbackId, 1);
    QueueCallback(received);
    return true;
}

bool CUserServiceLayer::StoreStats()
{
    if (!StatsReady() || FailCall("StoreStats"))
        return false;
    Record("StoreStats");
    const bool written =
        WriteFile("stats.txt", WriteStats(m_stats)) && WriteFile("achievements.txt", WriteAchievements(m_achievements));
    UserStatsStored_t stored;
    stored.m_gameId = AnswerGameId();
    stored.m_result = ResultCode(UserStatsStored_t::CallbackId, written ? 1 : 2);
    QueueCallback(stored);
    return true;
}

// --- Leaderboards ---

const SBoard* CUserServiceLayer::Board(SteamLeaderboard_t board) const
{
    return m_running && board >= 1 && board <= m_boards.size() ? &m_boards[board - 1] : nullptr;
}

std::vector<SRankedRow> CUserServiceLayer::Ranked(const SBoard& board) const
{
    std::vector<SRankedRow> ranked;
    for (const SBoardRow& row : board.m_rows)
        ranked.push_back({0, row});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const SRankedRow& a, const SRankedRow& b)
                     {
                         return a.m_row.m_score != b.m_row.m_score ? a.m_row.m_score > b.m_row.m_score
                                                                   : a.m_row.m_userId < b.m_row.m_userId;
                     });
    for (size_t i = 0; i < ranked.size(); ++i)
        ranked[i].m_rank = int32_t(i + 1);
    return ranked;
}

SteamAPICall_t CUserServiceLayer::FindBoard(const char* name)
{
    if (!LoggedOn() || !name || !IsValidName(name) || FailCall("FindLeaderboard"))
        return 0;
    Record(std::string("FindLeaderboard ") + name);
    LeaderboardFindResult_t result;
    result.m_found = uint8_t(ResultCode(LeaderboardFindResult_t::CallbackId, 1) != 0);
    if (result.m_found)
    {
        auto found = std::find_if(m_boards.begin(), m_boards.end(),
                                  [name](const SBoard& board) { return board.m_name == name; });
        if (found == m_boards.end())
        {
            SBoard board;
            board.m_name = name;
            Load(BoardFileName(name), board.m_rows,
                 [](const std::string& text, TBoardRows& rows) { return ReadBoard(text, rows); });
            for (const SBoardRow& row : board.m_rows)
                m_personaNames[row.m_userId] = row.m_name;
            m_boards.push_back(std::move(board));
            found = m_boards.end() - 1;
        }
        result.m_board = SteamLeaderboard_t(found - m_boards.begin()) + 1;
    }
    return QueueCallResult(result);
}

SteamAPICall_t CUserServiceLayer::Upload(SteamLeaderboard_t handle, ELeaderboardUploadScoreMethod method, int32_t score)
{
    const SBoard* held = Board(handle);
    if (!held || !LoggedOn() || (method != LeaderboardUploadKeepBest && method != LeaderboardUploadReplace) ||
        FailCall("UploadLeaderboardScore"))
        return 0;
    Record("UploadLeaderboardScore " + held->m_name + " " + std::to_string(int(method)) + " " + std::to_string(score));
    SBoard& board = m_boards[handle - 1];
    auto row = std::find_if(board.m_rows.begin(), board.m_rows.end(),
                            [this](const SBoardRow& r) { return r.m_userId == m_user.m_id; });
    if (row == board.m_rows.end())
        board.m_rows.push_back({m_user.m_id, score, m_user.m_name});
    else if (method == LeaderboardUploadReplace || score > row->m_score)
        row->m_score = score;
    const bool written = WriteFile(BoardFileName(board.m_name), WriteBoard(board.m_rows));
    LeaderboardScoreUploaded_t uploaded;
    uploaded.m_success = uint8_t(ResultCode(LeaderboardScoreUploaded_t::CallbackId, written ? 1 : 0) != 0);
    uploaded.m_board = handle;
    uploaded.m_score = score;
    return QueueCallResult(uploaded);
}

SteamAPICall_t CUserServiceLayer::Download(SteamLeaderboard_t handle, ELeaderboardDataRequest request, int first,
                                           int last)
{
    const SBoard* board = Board(handle);
    if (!board || FailCall("DownloadLeaderboardEntries"))
        return 0;
    Record("DownloadLeaderboardEntries " + board->m_name + " " + std::to_string(int(request)) + " " +
           std::to_string(first) + " " + std::to_string(last));
    const std::vector<SRankedRow> ranked = Ranked(*board);
    int userRank = 0;
    for (const SRankedRow& row : ranked)
    {
        if (row.m_row.m_userId == m_user.m_id)
            userRank = row.m_rank;
    }
    std::vector<SRankedRow> rows;
    for (const SRankedRow& row : ranked)
    {
        // Ranks as 64-bit sums: the range comes from the caller unchecked.
        const int64_t rank = row.m_rank;
        bool take = false;
        if (request == LeaderboardRequestGlobal)
            take = rank >= first && rank <= last;
        else if (request == LeaderboardRequestAroundUser)
            take = userRank != 0 && rank >= int64_t(userRank) + first && rank <= int64_t(userRank) + last;
        else if (request == LeaderboardRequestFriends)
            take = row.m_row.m_userId == m_user.m_id;
        if (take)
            rows.push_back(row);
    }
    LeaderboardScoresDownloaded_t downloaded;
    downloaded.m_board = handle;
    downloaded.m_rows = m_nextRows++;
    downloaded.m_rowCount = int32_t(rows.size());
    m_downloads[downloaded.m_rows] = std::move(rows);
    return QueueCallResult(downloaded);
}

bool CUserServiceLayer::DownloadedRow(SteamLeaderboardEntries_t rows, int index, LeaderboardEntry_t& row) const
{
    const auto found = m_downloads.find(rows);
    if (!m_running || found == m_downloads.end() || index < 0 || size_t(index) >= found->second.size() ||
        m_control.m_unreadableRows.count(index) != 0)
        return false;
    const SRankedRow& ranked = found->second[size_t(index)];
    row.m_steamId = ranked.m_row.m_userId;
    row.m_globalRank = ranked.m_rank;
    row.m_score = ranked.m_row.m_score;
    return true;
}

CUserServiceLayer& Layer() { return CUserServiceLayer::Get(); }

std::string FormatFloat(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

// The record of a statistic in the running service; null before the
// values were requested or for a name the files cannot hold.
SStat* WritableStat(const char* name)
{
    if (!Layer().StatsReady() || !name || !IsValidName(name))
        return nullptr;
    return &Layer().Stats()[name];
}

template <class TValue>
bool GetStatValue(const char* name, TValue* value, bool isFloat)
{
    if (!Layer().StatsReady() || !name || !value || !Layer().Readable(name))
        return false;
    const auto found = Layer().Stats().find(name);
    if (found == Layer().Stats().end())
    {
        *value = 0; // never stored: the service holds every statistic at 0
        return true;
    }
    if (found->second.m_isFloat != isFloat)
        return false;
    *value = isFloat ? TValue(found->second.m_float) : TValue(found->second.m_int);
    return true;
}

bool SetAchievementFlag(const char* name, bool unlocked)
{
    if (!Layer().StatsReady() || !name || !IsValidName(name))
        return false;
    Layer().Record(std::string(unlocked ? "SetAchievement " : "ClearAchievement ") + name);
    Layer().Achievements()[name] = unlocked;
    return true;
}
} // namespace

// --- The calls ---

bool SteamAPI_Init() { return Layer().Start(); }

void SteamAPI_Shutdown() { Layer().Stop(); }

void SteamAPI_RunCallbacks() { Layer().RunCallbacks(); }

void SteamAPI_RegisterCallback(CCallbackBase* object, int callbackId) { Layer().RegisterCallback(object, callbackId); }

void SteamAPI_UnregisterCallback(CCallbackBase* object, int callbackId)
{
    Layer().UnregisterCallback(object, callbackId);
}

void SteamAPI_RegisterCallResult(CCallbackBase* object, SteamAPICall_t call)
{
    Layer().RegisterCallResult(object, call);
}

void SteamAPI_UnregisterCallResult(CCallbackBase* object, SteamAPICall_t call)
{
    Layer().UnregisterCallResult(object, call);
}

bool ISteamUser::BLoggedOn() { return Layer().LoggedOn(); }

bool ISteamUserStats::RequestCurrentStats() { return Layer().RequestStats(); }

bool ISteamUserStats::GetStat(const char* name, int32_t* value) { return GetStatValue(name, value, false); }

bool ISteamUserStats::GetStat(const char* name, float* value) { return GetStatValue(name, value, true); }

bool ISteamUserStats::SetStat(const char* name, int32_t value)
{
    SStat* stat = WritableStat(name);
    if (!stat)
        return false;
    Layer().Record(std::string("SetStat ") + name + " " + std::to_string(value));
    *stat = SStat{false, value, 0.0f};
    return true;
}

bool ISteamUserStats::SetStat(const char* name, float value)
{
    SStat* stat = WritableStat(name);
    if (!stat || !std::isfinite(value))
        return false;
    Layer().Record(std::string("SetStat ") + name + " " + FormatFloat(value));
    *stat = SStat{true, 0, value};
    return true;
}

bool ISteamUserStats::UpdateAvgRateStat(const char* name, float count, double duration)
{
    SStat* stat = WritableStat(name);
    if (!stat || !(duration > 0.0) || !std::isfinite(count) || !std::isfinite(duration))
        return false;
    Layer().Record(std::string("UpdateAvgRateStat ") + name + " " + FormatFloat(count) + " " + FormatFloat(duration));
    *stat = SStat{true, 0, float(count / duration)};
    return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* unlocked)
{
    if (!Layer().StatsReady() || !name || !unlocked || !Layer().Readable(name))
        return false;
    const auto found = Layer().Achievements().find(name);
    *unlocked = found != Layer().Achievements().end() && found->second;
    return true;
}

bool ISteamUserStats::SetAchievement(const char* name) { return SetAchievementFlag(name, true); }

bool ISteamUserStats::ClearAchievement(const char* name) { return SetAchievementFlag(name, false); }

bool ISteamUserStats::StoreStats() { return Layer().StoreStats(); }

SteamAPICall_t ISteamUserStats::FindLeaderboard(const char* name) { return Layer().FindBoard(name); }

SteamAPICall_t ISteamUserStats::UploadLeaderboardScore(SteamLeaderboard_t board, ELeaderboardUploadScoreMethod method,
                                                       int32_t score, const int32_t*, int)
{
    return Layer().Upload(board, method, score);
}

SteamAPICall_t ISteamUserStats::DownloadLeaderboardEntries(SteamLeaderboard_t board, ELeaderboardDataRequest request,
                                                           int first, int last)
{
    return Layer().Download(board, request, first, last);
}

bool ISteamUserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t rows, int index, LeaderboardEntry_t* row,
                                                    int32_t*, int)
{
    return row && Layer().DownloadedRow(rows, index, *row);
}

const char* ISteamUserStats::GetLeaderboardName(SteamLeaderboard_t board)
{
    const SBoard* held = Layer().Board(board);
    return held ? held->m_name.c_str() : "";
}

int ISteamUserStats::GetLeaderboardEntryCount(SteamLeaderboard_t board)
{
    const SBoard* held = Layer().Board(board);
    return held ? int(held->m_rows.size()) : 0;
}

const char* ISteamFriends::GetPersonaName() { return Layer().Running() ? Layer().User().m_name.c_str() : ""; }

const char* ISteamFriends::GetFriendPersonaName(uint64_t steamId) { return Layer().PersonaName(steamId); }

int ISteamFriends::GetFriendAvatar(uint64_t steamId) { return Layer().Avatar(steamId); }

uint32_t ISteamUtils::GetAppID() { return Layer().Running() ? Layer().AppId() : 0; }

void ISteamUtils::SetOverlayNotificationPosition(int position)
{
    if (Layer().Running())
        Layer().m_overlayPosition = position;
}

bool ISteamUtils::GetImageSize(int image, uint32_t* width, uint32_t* height)
{
    std::vector<uint8_t> pixels;
    unsigned w = 0, h = 0;
    if (!width || !height || !Layer().DecodeImage(image, pixels, w, h))
        return false;
    *width = w;
    *height = h;
    return true;
}

bool ISteamUtils::GetImageRGBA(int image, uint8_t* buffer, int size)
{
    std::vector<uint8_t> pixels;
    unsigned w = 0, h = 0;
    if (!buffer || size < 0 || !Layer().DecodeImage(image, pixels, w, h) || pixels.size() != size_t(size))
        return false;
    std::memcpy(buffer, pixels.data(), pixels.size());
    return true;
}

const char* ISteamApps::GetCurrentGameLanguage() { return Layer().Running() ? Layer().User().m_language.c_str() : ""; }

void ISteamClient::SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) { Layer().SetHook(hook); }

ISteamUser* SteamUser()
{
    static ISteamUser user;
    return &user;
}

ISteamUserStats* SteamUserStats()
{
    static ISteamUserStats stats;
    return &stats;
}

ISteamFriends* SteamFriends()
{
    static ISteamFriends friends;
    return &friends;
}

ISteamUtils* SteamUtils()
{
    static ISteamUtils utils;
    return &utils;
}

ISteamApps* SteamApps()
{
    static ISteamApps apps;
    return &apps;
}

ISteamClient* SteamClient()
{
    static ISteamClient client;
    return &client;
}

// --- Test control ---

namespace UserServiceControl
{
void Reset() { Layer().ResetControl(); }

void FailStart(bool fail) { Layer().Control().m_failStart = fail; }

void SetAppId(uint32_t id) { Layer().Control().m_appId = id; }

void DelayAnswers(int callbackId, int frames) { Layer().Control().m_delays[callbackId] = frames; }

void DropAnswers(int callbackId, int count) { Layer().Control().m_drops[callbackId] = count; }

void SetResultCode(int callbackId, int code) { Layer().Control().m_resultCodes[callbackId] = code; }

void SetIOFailure(int callbackId, bool failure)
{
    if (failure)
        Layer().Control().m_ioFailures.insert(callbackId);
    else
        Layer().Control().m_ioFailures.erase(callbackId);
}

void FailCalls(const std::string& call, int count) { Layer().Control().m_failedCalls[call] = count; }

void SetUnreadable(const std::string& name) { Layer().Control().m_unreadable.insert(name); }

void SetUnreadableRow(int index) { Layer().Control().m_unreadableRows.insert(index); }

void SetLoggedOn(bool loggedOn) { Layer().Control().m_loggedOn = loggedOn ? 1 : 0; }

void SetAnswerGameId(uint64_t gameId)
{
    Layer().Control().m_answerGameIdSet = true;
    Layer().Control().m_answerGameId = gameId;
}

void RaiseEvent(int callbackId, int code)
{
    switch (callbackId)
    {
        case SteamServersConnected_t::CallbackId: Layer().QueueCallback(SteamServersConnected_t{}); break;
        case SteamServerConnectFailure_t::CallbackId: Layer().QueueCallback(SteamServerConnectFailure_t{code}); break;
        case SteamServersDisconnected_t::CallbackId: Layer().QueueCallback(SteamServersDisconnected_t{code}); break;
        case GameOverlayActivated_t::CallbackId: Layer().QueueCallback(GameOverlayActivated_t{uint8_t(code)}); break;
        default: break;
    }
}

const std::vector<std::string>& Calls() { return Layer().Calls(); }

void ClearCalls() { Layer().Calls().clear(); }

int CountCalls(const std::string& prefix)
{
    int count = 0;
    for (const std::string& call : Layer().Calls())
        count += call.compare(0, prefix.size(), prefix) == 0;
    return count;
}

int PumpCount() { return Layer().Pumps(); }

int OverlayPosition() { return Layer().m_overlayPosition; }

std::string Folder() { return Layer().Folder(); }
} // namespace UserServiceControl

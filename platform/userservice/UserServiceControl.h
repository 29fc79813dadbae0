#pragma once
// Test control of our user service layer: answers delayed by pumps, dropped,
// failed with a result code or the I/O-failure flag, calls that fail, values
// and rows the service cannot give, a start that fails, a user logged off,
// events raised, and a record of the calls that reach the service. Used only
// by tests; main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace UserServiceControl
{
// Stops the service without writing and forgets every setting below, the
// queued answers and the record (registrations stay).
void Reset();

void FailStart(bool fail);
void SetAppId(uint32_t id);
// Answers of the callback id queued from now on wait frames more pumps.
void DelayAnswers(int callbackId, int frames);
// The next count answers of the callback id are never delivered (-1: all).
void DropAnswers(int callbackId, int count);
// The result code of the answers of the callback id: UserStatsReceived_t and
// UserStatsStored_t take it as result, LeaderboardFindResult_t as its found
// flag, LeaderboardScoreUploaded_t as its success flag.
void SetResultCode(int callbackId, int code);
void SetIOFailure(int callbackId, bool failure);
// The next count calls of the name ("RequestCurrentStats", "StoreStats",
// "FindLeaderboard", "DownloadLeaderboardEntries", ...) fail: false, or a
// call handle of 0.
void FailCalls(const std::string& call, int count);
// GetStat and GetAchievement of the name answer false.
void SetUnreadable(const std::string& name);
// GetDownloadedLeaderboardEntry of the row index answers false.
void SetUnreadableRow(int index);
// The user is logged on or off from now on (the user file is not changed).
void SetLoggedOn(bool loggedOn);
// The game id the statistics answers carry from now on (normally the
// application id masked with 0xFFFFFF).
void SetAnswerGameId(uint64_t gameId);
// Queues an event: SteamServersConnected_t, SteamServerConnectFailure_t and
// SteamServersDisconnected_t (with code as result), GameOverlayActivated_t
// (code as its flag).
void RaiseEvent(int callbackId, int code);

// The calls that reached the running service, one text each, such as
// "SetStat kills 3", "StoreStats", "FindLeaderboard Arena".
const std::vector<std::string>& Calls();
void ClearCalls();
int CountCalls(const std::string& prefix);
int PumpCount();
// The overlay position last set (-1 none).
int OverlayPosition();
// The layer's folder in system form, with a trailing '/'.
std::string Folder();
} // namespace UserServiceControl

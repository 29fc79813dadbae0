#pragma once
// The files of our user service layer, in the folder "userservice" of the
// user's preference folder. They are outside input: every reader checks its
// bounds and refuses the whole file on the first fault (the layer then moves
// the file aside and starts empty).
//
// - "user.cfg": key-value lines "name = ...", "language = ...", "id = ...",
//   "logged_on = 0|1"; unknown keys are ignored, missing ones keep their
//   defaults.
// - "stats.txt": a first line with the count of entries, then one line per
//   statistic: "i <int32> <name>" or "f <float> <name>".
// - "achievements.txt": the count, then "0 <name>" or "1 <name>" per line.
// - "board_<name>.txt", one per leaderboard (the board's name with every
//   byte other than a letter or a digit turned into '_'): the count, then
//   "<user id> <score> <persona name>" per row.
// - "avatars/<number>.png": the avatar images, number = the user's id.
// Lines end with '\n' (a '\r' before it is dropped); a line holds at most
// MaxLineBytes bytes, a name at most MaxNameBytes bytes and no control
// byte; numbers are decimal and must fill their field; a count is at most
// MaxEntries and must equal the number of lines that follow.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace UserServiceFiles
{
inline constexpr size_t MaxNameBytes = 63;
inline constexpr size_t MaxLineBytes = 4096;
inline constexpr uint32_t MaxEntries = 100000;
// Larger files are refused before they are read.
inline constexpr size_t MaxFileBytes = 16u << 20;
// Avatars larger than this on either side are refused.
inline constexpr uint32_t MaxImageSide = 1024;

struct SUser
{
    std::string m_name = "Player";
    std::string m_language = "english";
    uint64_t m_id = 1;
    bool m_loggedOn = true;
};

struct SStat
{
    bool m_isFloat = false;
    int32_t m_int = 0;
    float m_float = 0.0f;
};

struct SBoardRow
{
    uint64_t m_userId = 0;
    int32_t m_score = 0;
    std::string m_name;
};

using TStats = std::map<std::string, SStat>;
using TAchievements = std::map<std::string, bool>;
using TBoardRows = std::vector<SBoardRow>;

// Each reader fills its output only when the whole text is sound.
bool ReadUser(std::string_view text, SUser& user);
bool ReadStats(std::string_view text, TStats& stats);
bool ReadAchievements(std::string_view text, TAchievements& achievements);
bool ReadBoard(std::string_view text, TBoardRows& rows);

std::string WriteUser(const SUser& user);
std::string WriteStats(const TStats& stats);
std::string WriteAchievements(const TAchievements& achievements);
std::string WriteBoard(const TBoardRows& rows);

// A name the files can hold: 1 to MaxNameBytes bytes (0 to MaxNameBytes
// when empty is allowed), none below 32.
bool IsValidName(std::string_view name, bool allowEmpty = false);
// "board_" + name with every byte other than [A-Za-z0-9] as '_' + ".txt";
// the name is cut at MaxNameBytes bytes first.
std::string BoardFileName(std::string_view boardName);
} // namespace UserServiceFiles

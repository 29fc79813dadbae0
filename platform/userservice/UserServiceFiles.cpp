#include "platform/userservice/UserServiceFiles.h"

#include "core/files/FileDataKeyValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace UserServiceFiles
{
namespace
{
// Cuts text into lines; false when one is longer than MaxLineBytes. A last
// line without its '\n' counts; an empty text has no lines.
bool SplitLines(std::string_view text, std::vector<std::string_view>& lines)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MaxLineBytes)
            return false;
        lines.push_back(line);
        start = end + 1;
    }
    return true;
}

template <class TNumber>
bool ParseInteger(std::string_view text, TNumber& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool ParseFloat(std::string_view text, float& value)
{
    // strtof stops at the end of the copy; the field must be all number.
    if (text.empty() || text.size() > 64)
        return false;
    const std::string copy(text);
    char* stop = nullptr;
    const float parsed = std::strtof(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Splits "a b rest" at its first two blanks; rest may be empty only when
// allowed by the caller's later check.
bool SplitFields(std::string_view line, std::string_view& first, std::string_view& second, std::string_view& rest)
{
    const size_t a = line.find(' ');
    if (a == std::string_view::npos)
        return false;
    const size_t b = line.find(' ', a + 1);
    if (b == std::string_view::npos)
        return false;
    first = line.substr(0, a);
    second = line.substr(a + 1, b - a - 1);
    rest = line.substr(b + 1);
    return true;
}

// The counted files: a count line then exactly that many entry lines, each
// handed to read (which answers false for a fault).
template <class TRead>
bool ReadCounted(std::string_view text, TRead&& read)
{
    std::vector<std::string_view> lines;
    if (!SplitLines(text, lines))
        return false;
    if (lines.empty())
        return true;
    uint32_t count = 0;
    if (!ParseInteger(lines[0], count) || count > MaxEntries || lines.size() - 1 != count)
        return false;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        if (!read(lines[i]))
            return false;
    }
    return true;
}

std::string FormatFloat(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}
} // namespace

bool IsValidName(std::string_view name, bool allowEmpty)
{
    if (name.size() > MaxNameBytes || (name.empty() && !allowEmpty))
        return false;
    for (const char c : name)
    {
        if (static_cast<unsigned char>(c) < 32)
            return false;
    }
    return true;
}

std::string BoardFileName(std::string_view boardName)
{
    std::string name = "board_";
    for (const char c : boardName.substr(0, MaxNameBytes))
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name + ".txt";
}

bool ReadUser(std::string_view text, SUser& user)
{
    std::vector<std::string_view> lines;
    if (text.find('\0') != std::string_view::npos || !SplitLines(text, lines))
        return false;
    CKeyValueData data;
    ParseKeyValueText(std::string(text).c_str(), data);
    SUser read;
    if (const auto* name = data.Find(String("name")))
        read.m_name = name->second.c_str();
    if (const auto* language = data.Find(String("language")))
        read.m_language = language->second.c_str();
    if (!IsValidName(read.m_name) || !IsValidName(read.m_language))
        return false;
    if (const auto* id = data.Find(String("id")))
    {
        if (!ParseInteger(std::string_view(id->second.c_str()), read.m_id))
            return false;
    }
    if (const auto* loggedOn = data.Find(String("logged_on")))
    {
        const std::string_view flag = loggedOn->second.c_str();
        if (flag != "0" && flag != "1")
            return false;
        read.m_loggedOn = flag == "1";
    }
    user = read;
    return true;
}

bool ReadStats(std::string_view text, TStats& stats)
{
    TStats read;
    const bool sound = ReadCounted(text,
                                   [&read](std::string_view line)
                                   {
                                       std::string_view type, value, name;
                                       SStat stat;
                                       if (!SplitFields(line, type, value, name) || !IsValidName(name))
                                           return false;
                                       if (type == "i")
                                       {
                                           if (!ParseInteger(value, stat.m_int))
                                               return false;
                                       }
                                       else if (type == "f")
                                       {
                                           stat.m_isFloat = true;
                                           if (!ParseFloat(value, stat.m_float))
                                               return false;
                                       }
                                       else
                                           return false;
                                       return read.emplace(std::string(name), stat).second;
                                   });
    if (sound)
        stats = std::move(read);
    return sound;
}

bool ReadAchievements(std::string_view text, TAchievements& achievements)
{
    TAchievements read;
    const bool sound =
        ReadCounted(text,
                    [&read](std::string_view line)
                    {
                        if (line.size() < 3 || (line[0] != '0' && line[0] != '1') || line[1] != ' ')
                            return false;
                        const std::string_view name = line.substr(2);
                        return IsValidName(name) && read.emplace(std::string(name), line[0] == '1').second;
                    });
    if (sound)
        achievements = std::move(read);
    return sound;
}

bool ReadBoard(std::string_view text, TBoardRows& rows)
{
    TBoardRows read;
    const bool sound = ReadCounted(text,
                                   [&read](std::string_view line)
                                   {
                                       std::string_view id, score, name;
                                       SBoardRow row;
                                       if (!SplitFields(line, id, score, name) || !IsValidName(name, true) ||
                                           !ParseInteger(id, row.m_userId) || !ParseInteger(score, row.m_score))
                                           return false;
                                       for (const SBoardRow& held : read)
                                       {
                                           if (held.m_userId == row.m_userId)
                                               return false;
                                       }
                                       row.m_name = name;
                                       read.push_back(std::move(row));
                                       return true;
                                   });
    if (sound)
        rows = std::move(read);
    return sound;
}

std::string WriteUser(const SUser& user)
{
    return "name = " + user.m_name + "\nlanguage = " + user.m_language + "\nid = " + std::to_string(user.m_id) +
           "\nlogged_on = " + (user.m_loggedOn ? "1" : "0") + "\n";
}

std::string WriteStats(const TStats& stats)
{
    std::string text = std::to_string(stats.size()) + "\n";
    for (const auto& [name, stat] : stats)
        text +=
            (stat.m_isFloat ? "f " + FormatFloat(stat.m_float) : "i " + std::to_string(stat.m_int)) + " " + name + "\n";
    return text;
}

std::string WriteAchievements(const TAchievements& achievements)
{
    std::string text = std::to_string(achievements.size()) + "\n";
    for (const auto& [name, unlocked] : achievements)
        text += (unlocked ? "1 " : "0 ") + name + "\n";
    return text;
}

std::string WriteBoard(const TBoardRows& rows)
{
    std::string text = std::to_string(rows.size()) + "\n";
    for (const SBoardRow& row : rows)
        text += std::to_string(row.m_userId) + " " + std::to_string(row.m_score) + " " + row.m_name + "\n";
    return text;
}
} // namespace UserServiceFiles

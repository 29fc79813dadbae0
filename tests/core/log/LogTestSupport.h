#pragma once
// Helpers of the log tests: an output that records what reaches it, and a
// fixture that points the user's preference folder into a fresh temporary
// folder (the real one is never written) and reads the log files back.

#include "core/log/Log.h"
#include "core/log/LogOutput.h"

#include "tests/core/system/PrefFolder.h"

#include <gtest/gtest.h>

#include <regex.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Records every message it takes: priority, channel ("" for none) and text.
class CRecordingLog : public CLog
{
public:
    struct SMessage
    {
        eLogSystemPriority m_priority;
        std::string m_channel;
        std::string m_text;
        std::string m_prefix;
    };

    explicit CRecordingLog(unsigned mask = 0xFFFF) { SetMask(mask); }

    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char* prefix) override
    {
        m_messages.push_back({priority, channel ? channel : "", text, prefix});
    }

    // The texts alone, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const SMessage& message : m_messages)
            texts.push_back(message.m_text);
        return texts;
    }

    // The texts of one priority, in order.
    std::vector<std::string> Texts(eLogSystemPriority priority) const
    {
        std::vector<std::string> texts;
        for (const SMessage& message : m_messages)
        {
            if (message.m_priority == priority)
                texts.push_back(message.m_text);
        }
        return texts;
    }

    std::vector<SMessage> m_messages;
};

// A recording output attached to GLogSystem for as long as it lives.
class CScopedRecordingLog : public CRecordingLog
{
public:
    explicit CScopedRecordingLog(unsigned mask = 0xFFFF)
        : CRecordingLog(mask)
    {
        GLogSystem.TraceLog(this);
    }
    ~CScopedRecordingLog() override { GLogSystem.UnTraceLog(this); }
};

// Attaches a recording output to GLogSystem for one test.
class CRecordingLogTest : public ::testing::Test
{
protected:
    void SetUp() override { GLogSystem.TraceLog(&m_recorder); }
    void TearDown() override { GLogSystem.UnTraceLog(&m_recorder); }

    CRecordingLog m_recorder;
};

// A POSIX extended regular expression. The log tests use it instead of
// std::regex, whose templates cost tens of seconds of compile time per file.
class CLogPattern
{
public:
    explicit CLogPattern(const char* pattern) { m_compiled = regcomp(&m_regex, pattern, REG_EXTENDED) == 0; }
    ~CLogPattern()
    {
        if (m_compiled)
            regfree(&m_regex);
    }
    CLogPattern(const CLogPattern&) = delete;
    CLogPattern& operator=(const CLogPattern&) = delete;

    // Finds the first match in text: groups[0] is the match, groups[i] the
    // i-th group ("" when it took no part). False when nothing matches.
    bool Find(const std::string& text, std::vector<std::string>& groups) const
    {
        regmatch_t found[8];
        if (!m_compiled || regexec(&m_regex, text.c_str(), 8, found, 0) != 0)
            return false;
        groups.clear();
        for (size_t i = 0; i <= m_regex.re_nsub && i < 8; ++i)
            groups.push_back(found[i].rm_so < 0 ? std::string()
                                                : text.substr(found[i].rm_so, found[i].rm_eo - found[i].rm_so));
        return true;
    }

private:
    regex_t m_regex;
    bool m_compiled = false;
};

// One line of a log file: the line head taken apart, the rest as text.
struct SLogLine
{
    bool m_headed = false; // false for a line without a head (a blank line)
    unsigned m_frame = 0;
    std::string m_flag;
    std::string m_channel; // "" without a channel
    std::string m_text;
};

// The preference folder fixture with the log files read back.
class CLogFolderTest : public CPrefFolderTest
{
protected:
    // The lines of a log file, heads taken apart.
    std::vector<SLogLine> ReadLog(const std::string& name) const
    {
        static const CLogPattern head(
            R"(^\[([0-9]+)\]\[[0-9]{2}:[0-5][0-9]:[0-5][0-9]\.[0-9]{3}\]\[([A-Z]{3})\](\[([^]]*)\])? (.*)$)");
        std::vector<SLogLine> lines;
        std::istringstream in(PrefText(name));
        for (std::string text; std::getline(in, text);)
        {
            SLogLine line;
            std::vector<std::string> match;
            if (head.Find(text, match))
                line = {true, static_cast<unsigned>(std::stoul(match[1])), match[2], match[4], match[5]};
            else
                line.m_text = text;
            lines.push_back(line);
        }
        return lines;
    }

    // Each line with its frame and time replaced by "<t>", for comparing
    // whole lines.
    std::vector<std::string> ReadLogWithoutTimes(const std::string& name) const
    {
        static const CLogPattern prefix(R"(^\[[0-9]+\]\[[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\])");
        std::vector<std::string> lines;
        std::istringstream in(PrefText(name));
        for (std::string text; std::getline(in, text);)
        {
            std::vector<std::string> match;
            if (prefix.Find(text, match))
                text = "<t>" + text.substr(match[0].size());
            lines.push_back(text);
        }
        return lines;
    }
};

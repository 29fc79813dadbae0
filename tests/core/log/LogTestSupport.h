#pragma once
// Helpers of the log tests: an output that records what reaches it, and a
// fixture that points the user's preference folder into a fresh temporary
// folder (the real one is never written) and reads the log files back.

#include "core/log/Log.h"
#include "core/log/LogOutput.h"

#include "tests/core/system/PrefFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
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

    std::vector<SMessage> m_messages;
};

// Attaches a recording output to GLogSystem for one test.
class CRecordingLogTest : public ::testing::Test
{
protected:
    void SetUp() override { GLogSystem.TraceLog(&m_recorder); }
    void TearDown() override { GLogSystem.UnTraceLog(&m_recorder); }

    CRecordingLog m_recorder;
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
        static const std::regex head(R"(^\[(\d+)\]\[\d\d:[0-5]\d:[0-5]\d\.\d\d\d\]\[([A-Z]{3})\](?:\[([^\]]*)\])? (.*)$)");
        std::vector<SLogLine> lines;
        std::istringstream in(PrefText(name));
        for (std::string text; std::getline(in, text);)
        {
            SLogLine line;
            std::smatch match;
            if (std::regex_match(text, match, head))
                line = {true, static_cast<unsigned>(std::stoul(match[1])), match[2], match[3], match[4]};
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
        static const std::regex prefix(R"(^\[\d+\]\[\d\d:\d\d:\d\d\.\d\d\d\])");
        std::vector<std::string> lines;
        std::istringstream in(PrefText(name));
        for (std::string text; std::getline(in, text);)
            lines.push_back(std::regex_replace(text, prefix, "<t>", std::regex_constants::format_first_only));
        return lines;
    }
};

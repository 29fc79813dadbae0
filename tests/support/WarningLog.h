#pragma once
// CWarningLog: keeps the text of every line logged while it lives at the
// priorities of its mask (warnings unless told otherwise; it attaches itself
// to GLogSystem as an output), and each line again in m_logged with its
// priority and its channel (none when logged without one). Make and drop it
// on the main thread while nothing else logs.

#include "core/log/Log.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

class CWarningLog : public CLog
{
public:
    struct SLine
    {
        eLogSystemPriority m_priority;
        std::string m_text;
        std::optional<std::string> m_channel = std::nullopt;
        bool operator==(const SLine&) const = default;
        friend void PrintTo(const SLine& line, std::ostream* os)
        {
            *os << int(line.m_priority) << ' ' << (line.m_channel ? *line.m_channel : "(no channel)") << ": "
                << line.m_text;
        }
    };

    explicit CWarningLog(unsigned mask = LOG_WARNING)
    {
        SetMask(mask);
        GLogSystem.TraceLog(this);
    }
    ~CWarningLog() override { GLogSystem.UnTraceLog(this); }
    void Write(const char* channel, eLogSystemPriority priority, const char* text, const char*) override
    {
        m_lines.push_back(text);
        m_logged.push_back({priority, text, channel ? std::optional<std::string>(channel) : std::nullopt});
    }

    // How many lines hold part.
    int Count(const std::string& part) const
    {
        int count = 0;
        for (const std::string& line : m_lines)
            count += line.find(part) != std::string::npos;
        return count;
    }
    bool Has(const std::string& part) const { return Count(part) > 0; }
    // Whether a line is exactly line.
    bool HasLine(const std::string& line) const
    {
        for (const std::string& logged : m_lines)
        {
            if (logged == line)
                return true;
        }
        return false;
    }

    std::vector<std::string> m_lines;
    std::vector<SLine> m_logged;
};

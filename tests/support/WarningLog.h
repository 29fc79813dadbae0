#pragma once
// CWarningLog: keeps the text of every line logged while it lives at the
// priorities of its mask (warnings unless told otherwise; it attaches itself
// to GLogSystem as an output). Make and drop it on the main thread while
// nothing else logs.

#include "core/log/Log.h"

#include <string>
#include <vector>

class CWarningLog : public CLog
{
public:
    explicit CWarningLog(unsigned mask = LOG_WARNING)
    {
        SetMask(mask);
        GLogSystem.TraceLog(this);
    }
    ~CWarningLog() override { GLogSystem.UnTraceLog(this); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_lines.push_back(text); }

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
};

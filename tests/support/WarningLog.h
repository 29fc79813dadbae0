#pragma once
// CWarningLog: keeps the text of every warning logged while it lives (it
// attaches itself to GLogSystem as an output taking warnings only). Make and
// drop it on the main thread while nothing else logs.

#include "core/log/Log.h"

#include <string>
#include <vector>

class CWarningLog : public CLog
{
public:
    CWarningLog()
    {
        SetMask(LOG_WARNING);
        GLogSystem.TraceLog(this);
    }
    ~CWarningLog() override { GLogSystem.UnTraceLog(this); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_lines.push_back(text); }

    std::vector<std::string> m_lines;
};

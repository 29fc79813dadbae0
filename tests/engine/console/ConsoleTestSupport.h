#pragma once
// Helpers for console tests: running a command line and reading its answer,
// and the words of parsed lines as standard strings.

#include "engine/console/Commands.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

struct SCommandAnswer
{
    bool ok;
    std::string text;

    bool operator==(const SCommandAnswer&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SCommandAnswer& answer)
{
    return out << (answer.ok ? "ok" : "failed") << " \"" << answer.text << "\"";
}

// Runs every command of the line through GCommands into one record.
inline SCommandAnswer RunLine(const char* line, CCommands::ECommandCall mode = CCommands::eCommandCallExecute)
{
    CCommands::CCommandCallReturn result;
    const bool ok = GCommands.Execute(mode, String(line), result);
    return {ok, result.m_text.c_str()};
}

using ParsedWords = std::map<int, std::vector<std::string>>;

inline ParsedWords Parse(const std::string& line)
{
    CCommands::CParsedLine commands;
    CCommands::ParseParameters(String(line.c_str()), commands);
    ParsedWords words;
    for (CCommands::CParsedLine::const_iterator it(commands); !it.IsEnd(); ++it)
    {
        std::vector<std::string>& command = words[it->first];
        for (const String& word : it->second)
            command.emplace_back(word.c_str(), static_cast<size_t>(word.Length()));
    }
    return words;
}

#pragma once
// Snapshots of the process-wide state that tests change and must give back:
// the environment variables and the current folder. Take() notes the state,
// Restore() puts it back; Restore changes only what differs.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

class CEnvironmentSnapshot
{
public:
    void Take() { m_variables = Current(); }

    void Restore() const
    {
        const std::map<std::string, std::string> now = Current();
        for (const auto& [name, value] : now)
        {
            if (!m_variables.count(name))
                unsetenv(name.c_str());
        }
        for (const auto& [name, value] : m_variables)
        {
            const auto found = now.find(name);
            if (found == now.end() || found->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    static std::map<std::string, std::string> Current()
    {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; entry && *entry; ++entry)
        {
            const char* equals = std::strchr(*entry, '=');
            if (equals)
                variables[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
        }
        return variables;
    }

    std::map<std::string, std::string> m_variables;
};

class CCurrentFolderSnapshot
{
public:
    void Take()
    {
        std::vector<char> buffer(4096);
        m_folder = getcwd(buffer.data(), buffer.size()) ? buffer.data() : "";
    }

    // False when the folder could not be entered again.
    bool Restore() const
    {
        std::vector<char> buffer(4096);
        if (m_folder.empty() || (getcwd(buffer.data(), buffer.size()) && m_folder == buffer.data()))
            return true;
        return chdir(m_folder.c_str()) == 0;
    }

private:
    std::string m_folder;
};

#pragma once
// Snapshots of the process-wide state that tests change and must give back:
// the environment variables and the current folder. Take() notes the state,
// Restore() puts it back; Restore changes only what differs.
// TProcessStateTest is the fixture that notes both before each test and puts
// them back after it; TGlobalStateTest (GlobalStateTest.h) adds the console
// variables for the tests that link them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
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
        m_path = getcwd(buffer.data(), buffer.size()) ? buffer.data() : "";
    }

    // False when the folder could not be entered again.
    bool Restore() const
    {
        std::vector<char> buffer(4096);
        if (m_path.empty() || (getcwd(buffer.data(), buffer.size()) && m_path == buffer.data()))
            return true;
        return chdir(m_path.c_str()) == 0;
    }

private:
    std::string m_path;
};

// The hooks through which a derived fixture notes and puts back state of its
// own. A fixture stacked on another process-state fixture (a UI fixture over
// the menu manager's) shares the hooks of the one below.
template <class TBase>
class TProcessStateHooks : public TBase
{
protected:
    // Further state of a derived fixture, noted and put back with the rest.
    virtual void TakeMore() {}
    virtual void RestoreMore() {}
};
template <class TBase>
using TProcessStateBase = std::conditional_t < requires
{
    TBase::IsProcessStateFixture;
}
, TBase, TProcessStateHooks < TBase >> ;

// TBase is the fixture it extends (::testing::Test by default); a derived
// fixture that overrides SetUp or TearDown calls these first / last. A test
// that calls SetUp again without TearDown (to start over) keeps the first
// notes; TearDown restores them and the next SetUp notes afresh.
template <class TBase = ::testing::Test>
class TProcessStateTest : public TProcessStateBase<TBase>
{
public:
    static constexpr bool IsProcessStateFixture = true;

protected:
    void SetUp() override
    {
        if (!m_taken)
        {
            m_savedEnvironment.Take();
            m_savedCurrentFolder.Take();
            this->TakeMore();
            m_taken = true;
        }
        TBase::SetUp();
    }

    void TearDown() override
    {
        TBase::TearDown();
        this->RestoreMore();
        m_savedEnvironment.Restore();
        EXPECT_TRUE(m_savedCurrentFolder.Restore()) << "the current folder cannot be entered again";
        m_taken = false;
    }

private:
    CEnvironmentSnapshot m_savedEnvironment;
    CCurrentFolderSnapshot m_savedCurrentFolder;
    bool m_taken = false;
};

using CProcessStateTest = TProcessStateTest<>;

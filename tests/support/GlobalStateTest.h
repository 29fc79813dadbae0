#pragma once
// TGlobalStateTest: the fixture of every test that changes process-wide
// state. It notes the state before the test and puts it back after it, so
// that no test sees what another left behind, whatever their order:
// - every writable console variable (those the registry lists): its value
//   and default, and its entry in GVars (a test's own variable of the same
//   name replaces it there, and leaves the name empty when it goes). The
//   registry lists no read-only variable (nor restores one to its default):
//   a test that forces one puts it back itself;
// - the environment variables and the current folder.
// TSystemClocksTest (SystemClocksTest.h) adds GSystem's clocks for the tests
// that link the shell.
// Restoring a value runs the variable's observers, which may set other
// variables; the restore repeats until every value is back.
//
// TBase is the fixture it extends (::testing::Test by default); a derived
// fixture that overrides SetUp or TearDown calls these first / last (see
// TProcessStateTest).

#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The writable console variables as they stand.
class CConsoleVarsSnapshot
{
public:
    void Take()
    {
        m_vars.clear();
        unsigned count = 0;
        String common;
        const String* names = GVars.FindVarsByPrefix(StringEmpty, count, common);
        // A full list may leave variables out.
        EXPECT_LT(count, CVars::MaxFoundNames) << "the console variables no longer fit one listing";
        for (unsigned i = 0; i < count; ++i)
        {
            CVar* variable = GVars.FindVar(names[i]);
            m_vars.push_back({variable, variable->GetValue(), variable->GetDefault()});
        }
    }

    // The names of the variables that could not be set back; empty when all were.
    std::vector<std::string> Restore() const
    {
        for (const SVar& saved : m_vars)
        {
            if (GVars.FindVar(saved.variable->GetName()) != saved.variable)
                GVars.Register(saved.variable);
            if (saved.variable->GetDefault() != saved.defaultText)
                saved.variable->SetDefaultValue(saved.defaultText);
        }
        constexpr int MaxRounds = 8;
        for (int round = 0; round < MaxRounds; ++round)
        {
            bool changed = false;
            for (const SVar& saved : m_vars)
            {
                if (saved.variable->GetValue() == saved.value)
                    continue;
                saved.variable->ForceSet(saved.value);
                changed = true;
            }
            if (!changed)
                break;
        }
        std::vector<std::string> unsettled;
        for (const SVar& saved : m_vars)
        {
            if (saved.variable->GetValue() != saved.value)
                unsettled.emplace_back(saved.variable->GetName().c_str());
        }
        return unsettled;
    }

private:
    struct SVar
    {
        CVar* variable;
        String value;
        String defaultText;
    };
    std::vector<SVar> m_vars;
};

template <class TBase = ::testing::Test>
class TGlobalStateTest : public TProcessStateTest<TBase>
{
protected:
    void TakeMore() override { m_consoleVars.Take(); }
    void RestoreMore() override
    {
        const std::vector<std::string> unsettled = m_consoleVars.Restore();
        EXPECT_TRUE(unsettled.empty()) << "console variables that keep changing back: "
                                       << ::testing::PrintToString(unsettled);
    }

private:
    CConsoleVarsSnapshot m_consoleVars;
};

using CGlobalStateTest = TGlobalStateTest<>;

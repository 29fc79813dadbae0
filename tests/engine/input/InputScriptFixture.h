#pragma once
// The input client over a script VM whose world object's player (qm_User)
// records every call it gets in ::log ("PCFire 1;ButtonDown 12;...") and
// answers from root-table switches (::allowJump, ::allowMove, ::take, ...).
// The system is past start-up with nothing paused, blocked or loading; every
// test starts with no binding, no key or button held and the cursor free.
// "probe <text>" is a command that records its argument in Probes(). A world
// is published, as it is whenever the game runs.

#include "engine/input/Client.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestGameMenus.h"
#include "tests/support/TestWorld.h"

#include <string>

class InputScriptTest : public ScriptHostTest
{
public:
    static std::string s_probes;

protected:
    CTestWorld m_world;
    CTestGameMenus m_menus;

    void SetUp() override;
    void TearDown() override;

    // The player's call log since the last call, then empties it.
    std::string TakeLog();
    // The arguments "probe" got since the last call, joined with ";", then empties them.
    static std::string TakeProbes();
    void Set(const char* name, bool value);
    static int Code(const char* name) { return GClient.FindKeyCode(String(name)); }
    static void Press(const char* key, int source = 4) { GClient.KeyEvent(Code(key), true, source); }
    static void Release(const char* key, int source = 4) { GClient.KeyEvent(Code(key), false, source); }
    static void ResetClient();
};

// The shell's script world: with it installed, the script machine opens with
// the world's script classes and enumerations (trigger zones).
#include "engine/shell/ShellWorldHost.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

TEST(ShellScriptWorld, TheMachineOpensWithTheTriggerZoneClassesAndEnumerations)
{
    IScriptWorld* previousWorld = &ScriptWorld();
    GScriptWorld.Install(ShellScriptWorld());
    CSquirrelAllocator* previous = OpenScriptHost();
    {
        sq_pushroottable(SquirrelVM::_VM);
        const CScriptObject root = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        sq_pushconsttable(SquirrelVM::_VM);
        const CScriptObject constants = CScriptObject::CopyFromStack(-1);
        sq_poptop(SquirrelVM::_VM);
        EXPECT_FALSE(root.GetSubElement("CTriggerZone").IsNull());
        EXPECT_FALSE(root.GetSubElement("CMoveableTriggerZone").IsNull());
        EXPECT_FALSE(root.GetSubElement("CCustomAnimationCache").IsNull());
        EXPECT_FALSE(root.GetSubElement("CBlendTreeFactory").IsNull());
        EXPECT_EQ(constants.GetSubElement("EBlendTreeClasses").GetSubElement("CUTSCENE").GetInt(), 2064);
        EXPECT_EQ(constants.GetSubElement("ETriggerType").GetSubElement("MOVEABLE").GetInt(), 1);
        EXPECT_EQ(constants.GetSubElement("ETriggerFlags").GetSubElement("PLAYER_ONLY").GetInt(), 2);
        EXPECT_EQ(constants.GetSubElement("ETriggerEvents").GetSubElement("LEFT").GetInt(), 1);
    }
    CloseScriptHost(previous);
    GScriptWorld.Install(*previousWorld);
}

// The constants and enumerations in the VM's constant table after start-up,
// as compiled scripts read them.
#include "squirrel/bind/SquirrelBind.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/SquirrelVM.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <gtest/gtest.h>

namespace
{
using ScriptConstantsTest = ScriptRootTableTest;

// Rows go through the script compiler, so a dotted name such as ETriggerType.FLYER also proves
// that its enumeration can be indexed from a script. Type and value are checked apart, because a
// constant with the right number can still come out as the wrong script type.
TEST_F(ScriptConstantsTest, ScriptsReadTheNativeValues)
{
    struct SCase
    {
        const char* m_expression;
        SQObjectType m_type;
        // One column serves integers, floats and bools; false is written as 0.
        double m_value;
    };
    const SCase cases[] = {
        {"TRANSFORM_INVALID_ID", OT_INTEGER, -1},
        {"ANIMATION_INVALID", OT_INTEGER, -1},
        {"INVALID_ID", OT_INTEGER, -1},
        {"ENTITY_INVALID_ID", OT_INTEGER, 0},
        {"IS_EDITOR_SUPPORTED", OT_BOOL, 0},
        {"AGENT_MAX_VISIBILITY_RANGE", OT_FLOAT, 150},
        {"DEBUG", OT_INTEGER, 0},
        {"EPhysicsLayer.All_LevelGeometryAndCreatures", OT_INTEGER, 1141189150},
        {"EPhysicsLayer.EPL_Player", OT_INTEGER, 256},
        {"ETriggerFlags.DEFAULT", OT_INTEGER, 1},
        {"ETriggerFlags.DISABLED", OT_INTEGER, 0},
        {"ETriggerType.DEFAULT", OT_INTEGER, 0},
        {"VOPriority.HIG", OT_INTEGER, 2},
        {"ELinetestFlags.NO_STARTPOINT_Z", OT_INTEGER, 262144},
        {"ESteeringConstants.BLENDED_TURNS_MIN_ANGLE", OT_INTEGER, 12},
        {"EAgentBehaviorType.FLYER", OT_INTEGER, 257},
        {"EBlendTreeClasses.FLYER", OT_INTEGER, 5},
        {"ETriggerType.FLYER", OT_INTEGER, 3},
        {"EAgentEvents.LIGHTNING_VISIBILITY_CHANGED", OT_INTEGER, 17},
        {"EAnimationEvents.CUSTOM", OT_INTEGER, 9},
        {"EFadeSource.FADE_SOURCE_SCREEN_FADE", OT_INTEGER, 3},
        {"CONST_VERSION_RUNTIME", OT_INTEGER, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_expression);
        const CScriptObject value = ScriptValue(c.m_expression);
        // A wrong type ends the test here, since comparing the value would mean little without it.
        ASSERT_EQ(value.GetSqType(), c.m_type);
        // Both sides are floats. 1141189150 has no exact float and becomes 1141189120, so the
        // expected value has to be narrowed too.
        EXPECT_EQ(value.GetFloat(), static_cast<float>(c.m_value));
    }
    EXPECT_STREQ(ScriptValue("TEXTURE_EXT").GetString(), "*.jpg;*.tga;*.png;*.dds;*.anim;");
    sq_pushconsttable(SquirrelVM::_VM);
    // The copy is taken before the pop, which leaves the VM's stack as it was.
    const CScriptObject constants = CScriptObject::CopyFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    EXPECT_TRUE(constants.GetSubElement("CONST_VERSION_FILE").IsNull()) << "only the file carries its version";
    EXPECT_TRUE(constants.GetSubElement("CONST_VERSION_RUNTIME").IsNull()) << "that is in the root table only";
}

TEST_F(ScriptConstantsTest, ARepeatedExportGivesEachEnumerationANewTable)
{
    sq_pushconsttable(SquirrelVM::_VM);
    const CScriptObject constants = CScriptObject::CopyFromStack(-1);
    sq_poptop(SquirrelVM::_VM);
    // Taken before the second export, to be set against the table found under the same name
    // afterwards. Both lookups use one handle, which shows that the export writes into the
    // constant table already there.
    const CScriptObject before = constants.GetSubElement("VOPriority");
    ASSERT_TRUE(SquirrelBind::ExportCPPConstants(false, false));
    const CScriptObject after = constants.GetSubElement("VOPriority");
    EXPECT_FALSE(before == after);
    // The table is new but its content is not: HIG reads 2, as after start-up.
    EXPECT_EQ(after.GetInt("HIG"), 2);
}
} // namespace

// The pre-registered script string constants: their list, their strings
// after initialisation, and their use as keys and method names.
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <cstring>
#include <set>
#include <string>

namespace
{

using ScriptStringTest = ScriptHostTest;

TEST_F(ScriptStringTest, EveryConstantIsRegisteredOnceWithItsText)
{
    // The set drops repeated texts while the counter does not, so 525 in both shows that no two
    // records carry the same text.
    std::set<std::string> texts;
    int count = 0;
    for (const SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next, ++count)
    {
        texts.insert(record->m_text);
        EXPECT_STREQ(record->m_object->GetString(), record->m_text);
    }
    EXPECT_EQ(count, 525);
    EXPECT_EQ(texts.size(), 525u);
    // The list starts at the last one constructed.
    EXPECT_STREQ(SqStringIntializer::s_last->m_text, "GetAchievementTier");
    EXPECT_STREQ(GSQStr_PCTavi.AsScriptObject().GetString(), "PCTavi");
    EXPECT_STREQ(GSQStr_W.AsScriptObject().GetString(), "W");
    EXPECT_STREQ(GSQStr___SqTypes.AsScriptObject().GetString(), "__SqTypes");
}

TEST_F(ScriptStringTest, ConstantsHoldTheScriptsOwnInternedStrings)
{
    // Built at run time, so equality with the constant in both directions shows that equal texts
    // compare equal, while the lower-case "update" stays different.
    const CScriptObject update("Update");
    EXPECT_TRUE(GSQStr_Update == update);
    EXPECT_TRUE(update == GSQStr_Update);
    EXPECT_FALSE(GSQStr_Update == CScriptObject("update"));
    ASSERT_TRUE(RunScript("keyed <- { Update = 3 };"));
    EXPECT_EQ(Root("keyed").GetInt(GSQStr_Update), 3);

    InitializeSquirrelStrings(); // again: the same strings, no reference lost or leaked
    EXPECT_TRUE(GSQStr_Update == update);
}

TEST_F(ScriptStringTest, NullBeforeInitialisationFindsNothing)
{
    // Nulling every registered object through the list recreates the state that the constants have
    // before InitializeSquirrelStrings() fills them.
    for (SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
        record->m_object->SetNull();
    EXPECT_TRUE(GSQStr_Update.IsNull());
    ASSERT_TRUE(RunScript("keyed <- { Update = 3, function Get() { return 1; } };"));
    // A null key matches no slot, so the read gives 0 and not the 3 stored under Update.
    EXPECT_EQ(Root("keyed").GetInt(GSQStr_Update), 0);
    // Calling by a null name gives a null result and counts one failure, yet it must leave the
    // script stack empty.
    EXPECT_TRUE(CScriptCallObject(Root("keyed")).CallMethod(GSQStr_Get).ReturnValue().IsNull());
    EXPECT_EQ(CallFailures(), 1);
    EXPECT_EQ(Top(), 0);
}

TEST_F(ScriptStringTest, RunTimeStringsLiveWithTheirOwner)
{
    // Declared outside the inner block so that it outlives `made`; the text must then survive
    // through the copy alone.
    CScriptString copy;
    {
        const CScriptString made("made_at_run_time");
        copy = made;
    }
    EXPECT_STREQ(copy.AsScriptObject().GetString(), "made_at_run_time");
}

} // namespace

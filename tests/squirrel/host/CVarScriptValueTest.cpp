// A console variable's value as a script string, the form the script API
// hands to scripts.
#include "engine/console/CVar.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

namespace
{

using CVarScriptValueTest = ScriptHostTest;

TEST_F(CVarScriptValueTest, ValueTextBecomesAScriptString)
{
    CVar variable(String("t_script_value"), String("2.50"), 0, CVar::CVarInformation("", CVar::eTypeFloat));
    const struct
    {
        const char* set;
        const char* expected;
    } cases[] = {{nullptr, "2.5"}, {"abc", "0"}, {"7", "7"}};
    for (const auto& c : cases)
    {
        if (c.set)
            variable.ForceSet(c.set);
        const CScriptObject value = variable.GetPChar();
        ASSERT_TRUE(value.IsString()) << c.expected;
        EXPECT_STREQ(value.GetString(), variable.GetValue().c_str());
        EXPECT_STREQ(value.GetString(), c.expected);
    }
}

} // namespace

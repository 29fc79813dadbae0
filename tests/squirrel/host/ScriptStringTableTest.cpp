// The script string constants against their list: each holds its own text
// once the VM exists, and the list is walked from the last built to the first.
#include "squirrel/host/ScriptStrings.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <cstring>
#include <iterator>

namespace
{

struct SExpectedScriptString
{
    const CScriptString* constant;
    const char* text;
};

const SExpectedScriptString kExpected[] = {
#include "tests/squirrel/host/ExpectedScriptStrings.inc"
};

using ScriptStringTableTest = ScriptHostTest;

TEST_F(ScriptStringTableTest, EveryConstantHoldsItsListedText)
{
    ASSERT_EQ(std::size(kExpected), 525u);
    for (const SExpectedScriptString& expected : kExpected)
    {
        SCOPED_TRACE(expected.text);
        const char* held = expected.constant->AsScriptObject().GetString();
        ASSERT_NE(held, nullptr);
        EXPECT_STREQ(held, expected.text);
        EXPECT_TRUE(*expected.constant == CScriptObject(expected.text));
    }
}

TEST_F(ScriptStringTableTest, ListRunsFromTheLastBuiltToTheFirst)
{
    size_t index = std::size(kExpected);
    for (const SqStringIntializer* record = SqStringIntializer::s_last; record; record = record->m_next)
    {
        ASSERT_GT(index, 0u);
        --index;
        EXPECT_EQ(record->m_object, &kExpected[index].constant->AsScriptObject()) << kExpected[index].text;
        EXPECT_STREQ(record->m_text, kExpected[index].text);
    }
    EXPECT_EQ(index, 0u);
}

} // namespace
